// A run's JSON result, log and record; --verifica, which writes nothing.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"

using namespace korva::teste::semjanela;

// A run with --resumo-json and --log: the result follows its schema and tells what changed, the
// log goes where it was asked, the record is written, readable by owner and group only; the
// same run again changes nothing and says so; a failing run still writes its result.
TEST_F(InstalacaoSemJanelaTest, ResultadoRegistroELogDeUmaExecucao) {
    const QStringList instalacao{
        "--silencioso", "--sistema",      "JOQ",      "--unidade",  "D", "--servidor", "localhost",
        "--banco",      banco->caminho(), "--modulo", "ESTOQUE.EXE"};
    const QString resultado = raiz.arquivo("resultado.json");
    const QString log = raiz.arquivo("logs/korva.log");
    QDir().mkpath(raiz.arquivo("logs"));
    const Execucao primeira =
        Executa(instalacao + QStringList{"--resumo-json", resultado, "--log", log});
    ASSERT_EQ(primeira.codigo, 0) << primeira.erros.toStdString();
    EXPECT_EQ(ValidaEsquema("resumo.schema.json", resultado), QString());
    QFile arquivoResultado(resultado);
    ASSERT_TRUE(arquivoResultado.open(QIODevice::ReadOnly));
    const QJsonObject r = ObjetoJson(arquivoResultado.readAll());
    EXPECT_EQ(r["modo"].toString(), "instalacao");
    EXPECT_TRUE(r["alterado"].toBool());
    EXPECT_EQ(r["codigo_saida"].toInt(), 0);
    EXPECT_EQ(r["log"].toString(), log);
    EXPECT_EQ(r["escolhas"].toObject()["sistema"].toString(), "JOQ");
    EXPECT_EQ(r["mensagem"].toString(), "Instalação concluída.");
    EXPECT_TRUE(QFile(log).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/JOQ/LOG/KORVA_INSTALL.log")))
        << "--log replaces the system folder's log";

    const QString registro = host('D', "KORVA/JOQ/KORVA_INSTALACAO.json");
    ASSERT_TRUE(QFileInfo::exists(registro));
    EXPECT_EQ(QFileInfo(registro).permissions() & 0x0777, QFileDevice::Permissions(0x0640) & 0x0777)
        << std::hex << int(QFileInfo(registro).permissions());
    EXPECT_EQ(ValidaEsquema("instalacao.schema.json", registro), QString());
    // Every file the record lists holds what the record says.
    QFile arquivoRegistro(registro);
    ASSERT_TRUE(arquivoRegistro.open(QIODevice::ReadOnly));
    const QJsonObject lido = ObjetoJson(arquivoRegistro.readAll());
    for (const QJsonValue &v : lido["arquivos"].toArray()) {
        const QJsonObject a = v.toObject();
        const QString registrado = a["caminho"].toString();
        const QString caminho = registrado.startsWith('/')
                                    ? registrado // beside the program, outside the drives
                                    : host('D', registrado.mid(3).replace('\\', '/'));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(a["tamanho"].toInteger(), bytes.size());
        EXPECT_EQ(a["sha256"].toString(),
                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    const Execucao segunda = Executa(instalacao + QStringList{"--resumo-json", "-"});
    ASSERT_EQ(segunda.codigo, 0) << segunda.erros.toStdString();
    EXPECT_FALSE(ObjetoJson(segunda.saida)["alterado"].toBool()) << segunda.saida.toStdString();

    const Execucao falha =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "NADA.EXE", "--resumo-json", "-"});
    EXPECT_EQ(falha.codigo, 6);
    const QJsonObject f = ObjetoJson(falha.saida);
    EXPECT_EQ(f["codigo_saida"].toInt(), 6) << falha.saida.toStdString();
    EXPECT_TRUE(f["mensagem"].toString().contains("código 6")) << falha.saida.toStdString();

    // The wizard's run: the choices as confirmed page by page, the record of its drive.
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"ESTOQUE.EXE"});
        form.close();
    });
    const QString doAssistente = raiz.arquivo("assistente.json");
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--resumo-json", doAssistente}), 0);
    EXPECT_EQ(ValidaEsquema("resumo.schema.json", doAssistente), QString());
    QFile arquivoAssistente(doAssistente);
    ASSERT_TRUE(arquivoAssistente.open(QIODevice::ReadOnly));
    const QJsonObject a = ObjetoJson(arquivoAssistente.readAll());
    EXPECT_TRUE(a["alterado"].toBool());
    EXPECT_EQ(a["escolhas"]["unidade"].toString(), "C");
    EXPECT_EQ(a["escolhas"]["modulos"].toArray(), QJsonArray{"ESTOQUE.EXE"});
    EXPECT_TRUE(QFileInfo::exists(host('C', "KORVA/JOQ/KORVA_INSTALACAO.json")));
}

// --verifica writes nothing in the drive tree: on a good set-up it passes (exit 0, the modules a
// real run would extract in the result); on each bad one it exits with the code of the step that
// would fail and says why. The tree is the same, byte for byte, before and after every run.
TEST_F(InstalacaoSemJanelaTest, VerificaSemGravarNada) {
    // An installation already there, so that the tree holds files as well as folders.
    ASSERT_EQ(Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                       "localhost", "--banco", banco->caminho()})
                  .codigo,
              0);
    const QString semTabelas = banco->semTabelas();
    const QString portaFechada = QString("localhost/%1").arg(korva::teste::PortaFechada());
    // Folders where the runtime's and the connection's files would go.
    QDir().mkpath(host('D', "KORVA/TONDERA/dbxconnections.ini"));
    QDir().mkpath(host('D', "KORVA/FALCIRA/KORVA_CLIENTE.INI"));
    QDir().mkpath(raiz.arquivo("cripto"));
    raiz.grava("cripto/firebird.conf", "WireCrypt = Disabled\n");
    const QString base = "--verifica --sistema JOQ --unidade D --resumo-json - --servidor ";
    const struct {
        const char *caso;
        QString opcoes;
        QByteArray ambiente; // NAME=value for this run
        int codigo;
        const char *motivo;
    } casos[] = {
        {"tudo certo",
         base + "localhost --banco " + banco->caminho() + " --modulo ESTOQUE.EXE",
         {},
         0,
         "Verificação concluída: a instalação pedida seria concluída."},
        {"unidade fora da tabela",
         "--verifica --unidade X --servidor localhost --banco b",
         {},
         2,
         "A unidade X: não está na tabela de unidades desta estação"},
        {"servidor desligado",
         base + portaFechada + " --banco " + banco->caminho(),
         {},
         5,
         "Falharia: Alcançar o servidor localhost na porta"},
        {"senha errada", base + "localhost --banco " + banco->caminho(), "KORVA_DB_SENHA=errada", 5,
         "Falharia: Entrar no banco de dados localhost:"},
        {"criptografia incompatível", base + "localhost --banco " + banco->caminho(),
         "FIREBIRD=" + raiz.arquivo("cripto").toUtf8(), 5,
         "Falharia: Combinar os níveis de criptografia da conexão"},
        {"pasta no lugar de um arquivo do sistema",
         "--verifica --sistema Tondera --firebird 1.5 --unidade D --resumo-json -",
         {},
         4,
         "Falharia: Descompactar antigo.zip em D:\\KORVA\\TONDERA - D:\\KORVA\\TONDERA\\"
         "dbxconnections.ini é uma pasta"},
        {"pasta no lugar do arquivo de conexão",
         "--verifica --sistema Falcira --unidade D --resumo-json - --servidor localhost --banco " +
             banco->caminho(),
         {},
         5,
         "Falharia: Gravar o arquivo D:\\KORVA\\FALCIRA\\KORVA_CLIENTE.INI"},
        {"banco sem tabelas de módulos",
         base + "localhost --banco " + semTabelas + " --todos-modulos",
         {},
         6,
         "o banco de dados não tem as tabelas de módulos UC_MODULOS e UC_VERSAO"},
        {"módulo desconhecido",
         base + "localhost --banco " + banco->caminho() + " --modulo NADA.EXE",
         {},
         6,
         "o módulo NADA.EXE não está no banco de dados"},
        {"pasta somente leitura",
         "--verifica --sistema Falcira --unidade C --resumo-json - --servidor localhost "
         "--banco " +
             banco->caminho(),
         {},
         3,
         "Falharia: Criar a pasta C:\\KORVA"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A drive folder the user cannot write: as root, the program runs as nobody (the
        // test's folder must then be open to it).
        const bool somenteLeitura = c.codigo == 3;
        if (somenteLeitura) {
            QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7711));
            QFile::setPermissions(host('C'), QFileDevice::Permissions(0x5555));
        }
        const QByteArray nome = c.ambiente.split('=').value(0);
        const std::optional<QByteArray> anterior =
            qEnvironmentVariableIsSet(nome.constData())
                ? std::optional<QByteArray>(qgetenv(nome.constData()))
                : std::nullopt;
        if (!c.ambiente.isEmpty())
            qputenv(nome.constData(), c.ambiente.mid(nome.size() + 1));
        const auto antesC = Listagem(host('C')), antesD = Listagem(host('D'));
        const Execucao e = Executa(c.opcoes.split(' '), somenteLeitura);
        if (!c.ambiente.isEmpty() && anterior)
            qputenv(nome.constData(), *anterior);
        else if (!c.ambiente.isEmpty())
            qunsetenv(nome.constData());
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.motivo))) << e.erros.toStdString();
        EXPECT_EQ(Listagem(host('C')), antesC);
        EXPECT_EQ(Listagem(host('D')), antesD);
        if (somenteLeitura) {
            QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7700));
            QFile::setPermissions(host('C'), QFileDevice::Permissions(0x7755));
        }
        if (c.codigo == 2)
            continue; // the command line itself was refused
        const QJsonObject r = ObjetoJson(e.saida);
        EXPECT_EQ(r["modo"].toString(), "verificacao") << e.saida.toStdString();
        EXPECT_EQ(r["codigo_saida"].toInt(), c.codigo);
        EXPECT_FALSE(r["alterado"].toBool());
        raiz.grava("verificacao.json", e.saida);
        EXPECT_EQ(ValidaEsquema("resumo.schema.json", raiz.arquivo("verificacao.json")), QString());
        if (c.codigo == 0) {
            ASSERT_EQ(r["modulos"].toArray().size(), 1);
            EXPECT_EQ(r["modulos"][0]["programa"].toString(), "ESTOQUE.EXE");
            EXPECT_EQ(r["modulos"][0]["versao"].toString(), "2.3.0.0");
            EXPECT_TRUE(e.erros.contains("Biblioteca cliente do Firebird: /"))
                << e.erros.toStdString();
            for (const QJsonValue &o : r["operacoes"].toArray())
                EXPECT_EQ(o["resultado"].toString(), "verificada")
                    << o["descricao"].toString().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(raiz.arquivo("home/.state/korva/KORVA_INSTALL.log")))
        << "the preflight's log goes to the user's state folder";
}

// A check writes nothing, so it never undoes a killed run: it reports another run that holds
// the system folder (exit 8, the installation's message), and says in the log and in its result
// that the next run will undo the killed run first, whose journal it leaves as it was.
TEST_F(InstalacaoSemJanelaTest, VerificacaoNaoMexeNoDiario) {
    const QStringList instalacao{"--sistema",  "Falcira",   "--unidade", "D",
                                 "--servidor", "localhost", "--banco",   banco->caminho()};
    ASSERT_EQ(Executa(QStringList{"--silencioso"} + instalacao).codigo, 0);
    const QStringList verifica = QStringList{"--verifica", "--resumo-json", "-"} + instalacao;
    const QString caminho = host('D', "KORVA/FALCIRA/KORVA_INSTALACAO.diario");

    EXPECT_EQ(ObjetoJson(ExecutaComPastaTravada({verifica}).value(0).saida)["codigo_saida"].toInt(),
              8);

    // The journal of a run killed while it wrote a file that was not there.
    const QByteArray interrompido =
        "O\t1\tGravar%20D%3A%5CKORVA%5CFALCIRA%5CNOVO.TXT\nN\tS\tNOVO.TXT\n";
    raiz.grava("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario", interrompido);
    raiz.grava("d/KORVA/FALCIRA/NOVO.TXT", "meio gravado");
    const Execucao verificada = Executa(verifica);
    EXPECT_EQ(verificada.codigo, 0) << verificada.erros.toStdString();
    const QString aviso = "a próxima execução do instalador desfará primeiro o que ela deixou";
    EXPECT_TRUE(verificada.erros.contains(aviso)) << verificada.erros.toStdString();
    bool noResultado = false;
    for (const QJsonValue &o : ObjetoJson(verificada.saida)["operacoes"].toArray())
        noResultado = noResultado || (o["descricao"].toString() ==
                                          "Desfazer a execução interrompida registrada em "
                                          "D:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.diario" &&
                                      o["motivo"].toString().contains(aviso));
    EXPECT_TRUE(noResultado) << verificada.saida.toStdString();
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario"), interrompido);
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/NOVO.TXT"), "meio gravado");

    // The next run that writes undoes it.
    const Execucao reparo = Executa({"--repara", "--sistema", "Falcira", "--unidade", "D"});
    EXPECT_EQ(reparo.codigo, 0) << reparo.erros.toStdString();
    EXPECT_TRUE(reparo.erros.contains("Desfazendo a execução interrompida"))
        << reparo.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/FALCIRA/NOVO.TXT")));
    EXPECT_FALSE(QFileInfo::exists(caminho));
}

// The preflight sets the recorded files against the disk and lists those a repair would write
// again (missing, other bytes, a FIFO in a file's place, read without waiting for a writer), not
// an edited configuration file; it writes nothing, and after the repair the list is empty.
TEST_F(InstalacaoSemJanelaTest, VerificacaoListaOsArquivosQueDiferemDoRegistro) {
    const QStringList escolhas{"--sistema",  "Falcira",     "--unidade",     "D",
                               "--servidor", "localhost",   "--banco",       banco->caminho(),
                               "--modulo",   "ESTOQUE.EXE", "--resumo-json", "-"};
    ASSERT_EQ(Executa(QStringList{"--silencioso"} + escolhas).codigo, 0);
    const auto divergentes = [&] {
        const Execucao e = Executa(QStringList{"--verifica"} + escolhas);
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
        raiz.grava("verificacao.json", e.saida);
        EXPECT_EQ(ValidaEsquema("resumo.schema.json", raiz.arquivo("verificacao.json")), QString());
        QMap<QString, QString> lista;
        for (const QJsonValue &d : ObjetoJson(e.saida)["arquivos_divergentes"].toArray())
            lista.insert(d["caminho"].toString(), d["motivo"].toString());
        return lista;
    };
    EXPECT_TRUE(divergentes().isEmpty());

    const QString sistema = host('D', "KORVA/FALCIRA");
    ASSERT_TRUE(QFile::remove(sistema + "/ESTOQUE.EXE"));
    QFile biblioteca(sistema + "/libKorvaMM.so");
    ASSERT_TRUE(biblioteca.open(QIODevice::Append));
    biblioteca.write("x");
    biblioteca.close();
    QFile conexao(sistema + "/KORVA_CLIENTE.INI");
    ASSERT_TRUE(conexao.open(QIODevice::Append));
    conexao.write("; editado pelo administrador\r\n");
    conexao.close();
    const auto antes = Listagem(host('D'));
    EXPECT_EQ(divergentes(),
              (QMap<QString, QString>{{"D:\\KORVA\\FALCIRA\\ESTOQUE.EXE", "ausente"},
                                      {"D:\\KORVA\\FALCIRA\\libKorvaMM.so", "alterado"}}));
    EXPECT_EQ(Listagem(host('D')), antes);

    ASSERT_TRUE(QFile::remove(sistema + "/LEIAME.TXT"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sistema + "/LEIAME.TXT").constData(), 0644), 0);
    EXPECT_EQ(divergentes().value("D:\\KORVA\\FALCIRA\\LEIAME.TXT"),
              "alterado: não é um arquivo comum");
    ASSERT_TRUE(QFile::remove(sistema + "/LEIAME.TXT"));

    const Execucao reparo = Executa(QStringList{"--repara"} + escolhas);
    EXPECT_EQ(reparo.codigo, 0) << reparo.erros.toStdString();
    EXPECT_TRUE(divergentes().isEmpty());
}

// A result file that could not be written is refused before anything changes (code 2).
TEST_F(InstalacaoSemJanelaTest, ResultadoQueNaoPodeSerGravadoERecusadoAntes) {
    raiz.grava("um-arquivo", "x");
    QDir().mkpath(raiz.arquivo("uma-pasta"));
    for (const QString &destino :
         {raiz.arquivo("um-arquivo/resumo.json"), raiz.arquivo("uma-pasta")}) {
        SCOPED_TRACE(destino.toStdString());
        const auto antes = Listagem(host('D'));
        const Execucao e =
            Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                     "localhost", "--banco", banco->caminho(), "--resumo-json", destino});
        EXPECT_EQ(e.codigo, 2) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains("O resultado da execução (--resumo-json) não pode ser "
                                     "gravado em " +
                                     destino))
            << e.erros.toStdString();
        EXPECT_EQ(Listagem(host('D')), antes);
    }
}

// A bad option without any display is reported without a window (code 2), not a Qt abort.
TEST_F(InstalacaoSemJanelaTest, OpcaoDesconhecidaSemTela) {
    QProcessEnvironment ambiente = Ambiente();
    for (const char *variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(variavel);
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(programa, {"--bogus"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(
        QString::fromLocal8Bit(p.readAllStandardError()).contains("Opção desconhecida: --bogus."));
}
