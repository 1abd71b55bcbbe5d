// The connection page and the module page against the real Firebird server, on a database
// made from database/ for this suite, the wizard driven by clicks and typing.

#include "tests/installer/assistente/AssistenteBanco.h"

using namespace korva;

using namespace assistente_banco;

TEST_F(AssistenteBancoTest, CamposVaziosFicamNaPaginaComFocoSemTocarNoArquivo) {
    // None of the refused clicks below may touch this file, so its bytes are checked after each
    // one.
    InstalaFalcira();
    raiz.grava("d/KORVA/FALCIRA/KORVA_CLIENTE.INI", "[CLIENTE]\r\nNOME_LOGIN=ana\r\n");
    // Each case blanks one field, with spaces counting as blank, and names the field that must get
    // the focus.
    const struct {
        const char *apelido, *servidor, *banco, *campo, *mensagem;
    } casos[] = {
        {"   ", "srv", "C:\\X.FDB", "ZK_TextEdit_ApelidoConexao",
         "Deve ser informado um Apelido para a conexão."},
        {"Loja", "  ", "", "ZK_TextEdit_NomeServidorBD",
         "Deve ser informado o IP ou o nome do Servidor de Banco de Dados."},
        {"Loja", "srv", " ", "ZK_TextEdit_CaminhoBD",
         "Deve ser informado o caminho e o nome do Banco de Dados."},
    };
    for (const auto &c : casos) {
        // Testing and advancing check the fields the same way.
        for (const char *botao : {"BtnTestarConexao", "BtnAvancarConexao"}) {
            SCOPED_TRACE(std::string(c.campo) + " " + botao);
            limpa();
            PreencheConexao(c.servidor, c.banco);
            // Typed after PreencheConexao, replacing its "Loja".
            roteiro->digita("ZK_TextEdit_ApelidoConexao", c.apelido);
            roteiro->clica(botao);
            // A plain MB_OK box titled "UFQ", and no factory dialog.
            EXPECT_EQ(mensagens(), QStringList{QString("UFQ | ") + c.mensagem});
            EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo, unsigned(korva::MB_OK));
            EXPECT_EQ(form->focusWidget(), roteiro->componente(c.campo));
            EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
            EXPECT_EQ(clienteIni(), "[CLIENTE]\r\nNOME_LOGIN=ana\r\n");
            EXPECT_TRUE(dialogos.isEmpty());
        }
    }
}

TEST_F(AssistenteBancoTest, TestarGravaOArquivoComBrancosEConecta) {
    InstalaFalcira();
    // The file already holds another section before the client's login.
    raiz.grava("d/KORVA/FALCIRA/KORVA_CLIENTE.INI", "[PAR\xC2METROS]\r\nAJUDA=http://a\r\n"
                                                    "[CLIENTE]\r\nNOME_LOGIN=ana\r\n");
    roteiro->digita("ZK_TextEdit_ApelidoConexao", " Loja Centro ");
    roteiro->digita("ZK_TextEdit_NomeServidorBD", " localhost ");
    roteiro->digita("ZK_TextEdit_CaminhoBD", banco->arquivo());
    roteiro->clica("BtnTestarConexao");

    // Values are written as typed, blanks kept; the section is written as both [CLIENTE] and
    // [CLIENTE1], keeps NOME_LOGIN from the old [CLIENTE], and the other section is gone.
    const QByteArray secao =
        " Loja Centro \r\nSERVIDOR= localhost \r\nBANCO=" + QFile::encodeName(banco->arquivo()) +
        "\r\nNOME_LOGIN=ana\r\n";
    EXPECT_EQ(clienteIni(), "[CLIENTE]\r\nAPELIDO=" + secao + "[CLIENTE1]\r\nAPELIDO=" + secao);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
    EXPECT_EQ(mensagens(), QStringList{"KORVA | Conexão efetuada com sucesso"});
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo, korva::MB_OK | korva::MB_ICONINFORMATION);
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");

    // A second test closes the open connection first and connects again.
    limpa();
    // The connection from the first click is still open.
    roteiro->clica("BtnTestarConexao");
    EXPECT_EQ(mensagens(), QStringList{"KORVA | Conexão efetuada com sucesso"});

    // Back and forward: the page shows what was written, as the profile interface reads it.
    roteiro->clica("BtnVoltaConfigConexao");
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtSelecaoSistema");
    roteiro->clica("BtnAvancarSistema");
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
    // The page shows the values trimmed, though the file keeps the blanks.
    EXPECT_EQ(roteiro->componente<QLineEdit>("ZK_TextEdit_ApelidoConexao")->text(), "Loja Centro");
    EXPECT_EQ(roteiro->componente<QLineEdit>("ZK_TextEdit_NomeServidorBD")->text(), "localhost");
    EXPECT_EQ(roteiro->componente<QLineEdit>("ZK_TextEdit_CaminhoBD")->text(), banco->arquivo());
}

TEST_F(AssistenteBancoTest, ConexaoRecusadaMostraODialogoDaFabricaEFicaNaPagina) {
    InstalaFalcira();
    // Four ways the server refuses; only the last changes the password, and only for its click.
    const struct {
        const char *nome;
        QString servidor, caminho;
        const char *senha; // the administrator password setting, when not the right one
    } casos[] = {
        {"host desconhecido", "servidor.invalido", banco->arquivo(), nullptr},
        {"porta fechada", QString("localhost/%1").arg(korva::teste::PortaFechada()),
         banco->arquivo(), nullptr},
        {"banco inexistente", "localhost", banco->pasta() + "/NAO-EXISTE.FDB", nullptr},
        {"senha recusada", "localhost", banco->arquivo(), "senha-errada"},
    };
    // Both the value and whether it was set are kept, so the variable is put back exactly as
    // found.
    const QByteArray senha = qgetenv("KORVA_DB_SENHA");
    const bool tinhaSenha = qEnvironmentVariableIsSet("KORVA_DB_SENHA");
    for (const auto &c : casos) {
        for (const char *botao : {"BtnTestarConexao", "BtnAvancarConexao"}) {
            SCOPED_TRACE(std::string(c.nome) + " " + botao);
            limpa();
            // Removed each time, so the check at the end proves this attempt wrote the file.
            QFile::remove(host('D', "KORVA/FALCIRA/KORVA_CLIENTE.INI"));
            PreencheConexao(c.servidor, c.caminho);
            if (c.senha)
                qputenv("KORVA_DB_SENHA", c.senha);
            roteiro->clica(botao);
            // Restored right after the click, before any ASSERT can return early, so a wrong
            // password never reaches later cases or tests.
            if (tinhaSenha)
                qputenv("KORVA_DB_SENHA", senha);
            else
                qunsetenv("KORVA_DB_SENHA");
            // The refusal comes through the factory's dialog, read by GuardaDialogo, never as a
            // message box.
            ASSERT_EQ(dialogos.size(), 1);
            EXPECT_TRUE(dialogos[0].contains("Não foi possível criar uma conexão com o Firebird "
                                             "para o banco de dados em:"))
                << dialogos[0].toStdString();
            EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join('\n').toStdString();
            EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
            EXPECT_TRUE(clienteIni().contains("SERVIDOR=" + c.servidor.toUtf8() + "\r\n"))
                << "the file is written before the attempt";
        }
    }
}

TEST_F(AssistenteBancoTest, DeSelecaoAteUmModuloExtraidoComSeuAtalho) {
    ChegaAosModulos();
    auto *grade = roteiro->componente<QTableView>("DbGrdModulos");
    QStringList linhas;
    // Every cell joined by ";" and the rows sorted, since only their content is checked; the
    // trailing ";" is the empty INSTALADA column.
    for (int l = 0; l < grade->model()->rowCount(); ++l) {
        QStringList colunas;
        for (int c = 0; c < grade->model()->columnCount(); ++c)
            colunas << grade->model()->index(l, c).data().toString();
        linhas << colunas.join(';');
    }
    linhas.sort();
    EXPECT_EQ(linhas,
              (QStringList{"1;Painel de Vendas;PAINEL.EXE;1.0.0.1;",
                           "1;Painel de Vendas;PAINEL.EXE;1.0.0.2;",
                           "2;Relatórios;RELATORIO.EXE;2.0.0.0;", "3;Vazio;VAZIO.EXE;0.0.0.1;"}));
    // After the query's columns, the installed version: none yet.
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"ID", "MODULO", "EXECUTAVEL", "VERSAO", "INSTALADA"}));

    // The rows of module 1 by version.
    const auto linhaDaVersao = [grade](const char *versao) {
        // First row whose VERSAO column, index 3, shows that version.
        return grade->model()->match(grade->model()->index(0, 3), Qt::DisplayRole, versao)[0].row();
    };
    const int painel = linhaDaVersao("1.0.0.1");
    // The folder's files before extraction, for the comparison after it.
    const QStringList antes = arquivosSistema();
    // The confirmed choices name an older row by its version, the newest by the program alone.
    QStringList escolhas;
    // Keeps the module choices of the last Escolhas signal; an unset list counts as empty.
    QObject::connect(form.get(), &TForm1::Escolhas, [&](const RespostasInstalacao &r) {
        escolhas = r.modulos.value_or(QStringList());
    });
    // Watching starts before the click so every painted status of the progress window is caught,
    // consecutive repeats collapsed.
    StatusProcessando status;
    Extrai(painel);
    EXPECT_EQ(escolhas, QStringList{"PAINEL.EXE=1.0.0.1"});
    EXPECT_EQ(status.textos, (QStringList{"Carregando arquivo...", "Preparando para copiar...",
                                          "Descompactando arquivo...", "Criando atalho..."}));
    // The database has no signatures: under the default policy (avisa) a warning box first.
    EXPECT_EQ(mensagens(),
              (QStringList{AvisoSemAssinatura("PAINEL.EXE", "1.0.0.1"), kSucessoExtracao}));
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo, korva::MB_OK | korva::MB_ICONWARNING);
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[1].estilo, korva::MB_OK | korva::MB_ICONINFORMATION);
    // One switch to the hourglass and one back.
    EXPECT_EQ(cursores(), (QList<korva::Cursor>{korva::Cursor::Ampulheta, korva::Cursor::Padrao}));
    EstadoRestaurado();
    // The chosen row's version, though an older one.
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), "painel 1");
    EXPECT_FALSE(form->findChild<TClientDataSet *>("CDSArquivo")->Active())
        << "the archive's rows are released after the extraction";
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/LEIAME.TXT"), "versão 1");
    QStringList esperados = antes + QStringList{"LEIAME.TXT", "PAINEL.EXE"};
    esperados.sort(Qt::CaseInsensitive);
    QStringList depois = arquivosSistema();
    depois.sort(Qt::CaseInsensitive);
    // Only the two extracted files were added; the downloaded archive is gone.
    EXPECT_EQ(depois, esperados) << "the ZIP is deleted, nothing else is left";
    const QString lancador = QString::fromUtf8(raiz.le("casa/Desktop/Painel de Vendas.desktop"));
    EXPECT_TRUE(lancador.contains("Exec=\"" + host('D', "KORVA/FALCIRA/PAINEL.EXE") + "\""))
        << lancador.toStdString();
    EXPECT_TRUE(lancador.contains("Path=" + host('D', "KORVA/FALCIRA/") + "\n"));

    // A second extraction over the first replaces the files and the launcher; the other row of
    // module 1 is the other version.
    raiz.grava("d/KORVA/FALCIRA/PAINEL.EXE", "mexido");
    QFile::remove(area->lancador("Painel de Vendas"));
    limpa();
    Extrai(linhaDaVersao("1.0.0.2"));
    EXPECT_EQ(mensagens(),
              (QStringList{AvisoSemAssinatura("PAINEL.EXE", "1.0.0.2"), kSucessoExtracao}));
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), "painel 2");
    // The signal carries every choice made in this wizard, the newest row named by its program
    // alone.
    EXPECT_EQ(escolhas, (QStringList{"PAINEL.EXE=1.0.0.1", "PAINEL.EXE"}));
    EXPECT_TRUE(QFileInfo::exists(area->lancador("Painel de Vendas")));
    // This extraction's archive is deleted too.
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/FALCIRA/PAINEL.ZIP")));
}

TEST_F(AssistenteBancoTest, ArquivoDanificadoOuVazioFalhaRestaurandoTudo) {
    ChegaAosModulos();
    auto *modelo = roteiro->componente<QTableView>("DbGrdModulos")->model();
    // First row whose EXECUTAVEL column, index 2, shows that program.
    const auto linha = [modelo](const char *executavel) {
        return modelo->match(modelo->index(0, 2), Qt::DisplayRole, executavel)[0].row();
    };

    // RELATORIO's stored bytes are not an archive: the signature warning still comes first, then
    // an error call.
    Extrai(linha("RELATORIO.EXE"));
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_EQ(mensagens()[0], AvisoSemAssinatura("RELATORIO.EXE", "2.0.0.0"));
    EXPECT_TRUE(mensagens()[1].startsWith("ERRO | Não foi possível abrir o arquivo compactado "
                                          "D:\\KORVA\\FALCIRA\\RELATORIO.ZIP"))
        << mensagens()[1].toStdString();
    EstadoRestaurado();
    EXPECT_TRUE(QFileInfo::exists(host('D', "KORVA/FALCIRA/RELATORIO.ZIP")))
        << "the downloaded archive stays";

    limpa();
    // VAZIO's stored archive has no entries, reported as a message box with the reason on its own
    // line, not as an error call.
    Extrai(linha("VAZIO.EXE"));
    EXPECT_EQ(mensagens(), (QStringList{AvisoSemAssinatura("VAZIO.EXE", "0.0.0.1"),
                                        "KORVA | Falha na descompactação do arquivo\r\n"
                                        "O arquivo compactado D:\\KORVA\\FALCIRA\\VAZIO.ZIP está "
                                        "vazio."}))
        << "the reason on the second line";
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[1].estilo, korva::MB_OK | korva::MB_ICONERROR);
    EstadoRestaurado();
    EXPECT_TRUE(QFileInfo::exists(host('D', "KORVA/FALCIRA/VAZIO.ZIP")));
    // Nothing extracted, so no launcher.
    EXPECT_FALSE(QFileInfo::exists(area->lancador("Vazio")));
}

TEST_F(AssistenteBancoTest, PastaSomenteLeituraNaoPerdeOArquivoAnterior) {
    ChegaAosModulos();
    raiz.grava("d/KORVA/FALCIRA/PAINEL.EXE", "bom");
    const QString sistema = host('D', "KORVA/FALCIRA");
    // The folders above are opened to everyone and the system folder made read-and-execute only,
    // in Qt's permission flags, so the unprivileged extraction cannot write there.
    for (const QString &p : {raiz.caminho(), host('D'), host('D', "KORVA")})
        QFile::setPermissions(p, QFileDevice::Permissions(0x7755));
    QFile::setPermissions(sistema, QFileDevice::Permissions(0x5555));
    {
        // Scoped, so privileges come back before the folder's permissions are restored.
        SemPrivilegios semPrivilegios;
        Extrai(0);
    }
    // Write access returns at once, before any assertion can end the test early.
    QFile::setPermissions(sistema, QFileDevice::Permissions(0x7700));
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_TRUE(mensagens()[0].contains("não tem assinatura válida"))
        << mensagens()[0].toStdString();
    // The Windows path of the archive and a Portuguese reason.
    EXPECT_TRUE(mensagens()[1].startsWith("ERRO | Não foi possível "))
        << mensagens()[1].toStdString();
    EXPECT_TRUE(mensagens()[1].contains(" D:\\KORVA\\FALCIRA\\")) << mensagens()[1].toStdString();
    EXPECT_TRUE(mensagens()[1].endsWith(".ZIP: permissão negada.")) << mensagens()[1].toStdString();
    EstadoRestaurado();
    // The earlier program survives the failed extraction.
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), "bom");
}

// A server that accepts and never answers: the progress window is up while the wizard waits for
// the connect time-out, the window keeps handling its events, and the failure is reported.
TEST_F(AssistenteBancoTest, ConexaoSemRespostaMostraOProgressoEMantemAJanelaViva) {
    const ServidorMudo mudo;
    // Port 0 would mean no listening server.
    ASSERT_NE(mudo.porta, 0);
    // The old value is kept so the one-second time-out reaches only the wizard built next.
    const QByteArray tempo = qgetenv("KORVA_DB_TEMPO_CONEXAO");
    qputenv("KORVA_DB_TEMPO_CONEXAO", "1");
    // The connection reads its time-out when it is made: a wizard of its own.
    roteiro.reset();
    form.reset();
    form = std::make_unique<TForm1>();
    roteiro = std::make_unique<RoteiroAssistente>(*form);
    form->show();
    // Put back at once: the new wizard has already read it.
    qputenv("KORVA_DB_TEMPO_CONEXAO", tempo);
    InstalaFalcira();
    PreencheConexao(QString("localhost/%1").arg(mudo.porta), banco->arquivo());

    // Each turn of the event loop while the connection waits looks at the progress window.
    int voltasComProgresso = 0;
    // Starts true; each turn that sees the progress window ANDs in whether the test button is
    // disabled.
    bool paginaBloqueada = true;
    QTimer volta;
    // Interval 0 fires on every pass of the event loop, which happens only if the wizard keeps the
    // loop turning while it waits.
    volta.setInterval(0);
    QObject::connect(&volta, &QTimer::timeout, [&] {
        for (QWidget *janela : QApplication::topLevelWidgets())
            if (qstrcmp(janela->metaObject()->className(), "TfrmProcessando") == 0 &&
                janela->isVisible()) {
                auto *rotulo = janela->findChild<QLabel *>("LblMensagem");
                // Only turns showing the connecting status count.
                if (rotulo && rotulo->text() == "Conectando ao banco de dados...") {
                    ++voltasComProgresso;
                    paginaBloqueada =
                        paginaBloqueada && !roteiro->componente("BtnTestarConexao")->isEnabled();
                }
            }
    });
    volta.start();
    // Returns only after the connection attempt has timed out.
    roteiro->clica("BtnTestarConexao");
    volta.stop();

    // More than one turn proves the loop ran during the wait, not once at the end.
    EXPECT_GT(voltasComProgresso, 1) << "events handled while the server did not answer";
    EXPECT_TRUE(paginaBloqueada) << "no second attempt while one waits";
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].contains("Não foi possível criar uma conexão com o Firebird"))
        << dialogos[0].toStdString();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join('\n').toStdString();
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
    // After the failure the button is usable again and no progress window remains.
    EXPECT_TRUE(roteiro->componente("BtnTestarConexao")->isEnabled());
    for (QWidget *janela : QApplication::topLevelWidgets())
        EXPECT_STRNE(janela->metaObject()->className(), "TfrmProcessando");
}
