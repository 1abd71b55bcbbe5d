// Failures a technician can mend, against the real server: each box keeps its fixed lines, the
// server's text, and ends with one Portuguese line saying what to check; a database without the
// module tables leads back to the connection page.

#include "tests/installer/assistente/AssistenteBanco.h"

using namespace assistente_banco;

// Each case sets the server and path, and in one case a wrong password, then presses the
// connection test. It reads the single dialog as trimmed lines: a fixed first line, an "Erro
// ocorrido:" line, more than four lines in all and the case's hint last, with the wizard still on
// the connection page.
TEST_F(AssistenteBancoTest, FalhasComunsDoServidorDizemOQueVerificar) {
    InstalaFalcira();
    // The port goes into the server field as "localhost/<porta>" and into the expected hint, so
    // both follow whatever number is returned.
    const int porta = korva::teste::PortaFechada();
    const struct {
        const char *nome;
        QString servidor, caminho;
        const char *senha; // the administrator password setting, when not the right one
        QString dica;
    } casos[] = {
        {"senha recusada", "localhost", banco->arquivo(), "senha-errada",
         "Verifique o usuário e a senha do administrador do Firebird, dados nas variáveis "
         "KORVA_DB_USUARIO e KORVA_DB_SENHA."},
        {"banco inexistente", "localhost", banco->pasta() + "/NAO-EXISTE.FDB", nullptr,
         "Verifique se o arquivo " + banco->pasta() +
             "/NAO-EXISTE.FDB existe no servidor localhost e se o Firebird pode abri-lo."},
        {"porta fechada", QString("localhost/%1").arg(porta), banco->arquivo(), nullptr,
         QString("Verifique se o servidor localhost está ligado e acessível e se o Firebird "
                 "atende na porta %1.")
             .arg(porta)},
    };
    const QByteArray senha = qgetenv("KORVA_DB_SENHA");
    // The value and whether it was set are kept apart, because qgetenv gives an empty array for an
    // unset variable, and putting that back would leave it set but empty.
    const bool tinhaSenha = qEnvironmentVariableIsSet("KORVA_DB_SENHA");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        PreencheConexao(c.servidor, c.caminho);
        if (c.senha)
            qputenv("KORVA_DB_SENHA", c.senha);
        roteiro->clica("BtnTestarConexao");
        // Restored right after the click and before any ASSERT. An ASSERT leaves the test body on
        // failure and would otherwise keep the wrong password for the later cases and tests.
        if (tinhaSenha)
            qputenv("KORVA_DB_SENHA", senha);
        else
            qunsetenv("KORVA_DB_SENHA");
        ASSERT_EQ(dialogos.size(), 1);
        QStringList linhas;
        // trimmed drops surrounding blanks and carriage returns, so "\r\n" line ends compare as
        // plain text.
        for (const QString &linha : dialogos[0].split('\n'))
            linhas << linha.trimmed();
        EXPECT_EQ(linhas.value(0),
                  "Não foi possível criar uma conexão com o Firebird para o banco de dados em:");
        EXPECT_TRUE(linhas.contains("Erro ocorrido:")) << dialogos[0].toStdString();
        EXPECT_GT(linhas.size(), 4) << "the server's own text stays: " << dialogos[0].toStdString();
        EXPECT_EQ(linhas.last(), c.dica) << dialogos[0].toStdString();
        EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
    }
}

TEST_F(AssistenteBancoTest, BancoSemAsTabelasDosModulosVoltaAPaginaDeConexao) {
    const BancoTeste semTabelas;
    semTabelas.isql("DROP TABLE UC_VERSAO;\nDROP TABLE UC_MODULOS;\n");
    InstalaFalcira();
    PreencheConexao("localhost", semTabelas.arquivo());
    roteiro->clica("BtnAvancarConexao");
    ASSERT_EQ(dialogos.size(), 1);
    // Unlike the connection failures, this dialog begins with the "Erro ocorrido:" line itself.
    EXPECT_TRUE(dialogos[0].startsWith("Erro ocorrido:")) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("UC_MODULOS")) << "the server's text stays";
    EXPECT_EQ(dialogos[0].split('\n').last().trimmed(),
              "Verifique se " + semTabelas.arquivo() +
                  " é o banco de dados do sistema: faltam nele as tabelas que o instalador lê.");
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao") << "back where the path is mended";
    // The module-failure code holds while the wizard stays open; the successful advance below
    // replaces it with Instalado.
    EXPECT_EQ(form->CodigoSaidaAtual(), CodigoSaida::FalhaModulo);

    // The right database from there: the module page with its rows.
    limpa();
    // Only the path is retyped; the server field still holds "localhost" from the first attempt.
    roteiro->digita("ZK_TextEdit_CaminhoBD", banco->arquivo());
    roteiro->clica("BtnAvancarConexao");
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
    ASSERT_EQ(roteiro->paginaAtual(), "TbShtExtrairModulo");
    EXPECT_EQ(roteiro->componente<QTableView>("DbGrdModulos")->model()->rowCount(), 4);
    EXPECT_EQ(form->CodigoSaidaAtual(), CodigoSaida::Instalado);
}
