// Installations without windows: each edition, the exit codes, the answers recorded and
// replayed, the wizard pre-filled, modules, launchers.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"

using namespace korva::teste::semjanela;

// Each edition without windows on drive D leaves the files of the wizard's run on drive C,
// byte for byte: folders, runtime files, the connection file, the modules and their launchers.
TEST_F(InstalacaoSemJanelaTest, CadaEdicaoDeixaOsArquivosDoAssistente) {
    // The three module programs of the database; the JOQ case passes this list to the wizard and
    // asks for all of them without windows, so both runs should extract the same three.
    const QStringList todos{"FINANCEIRO.EXE", "ESTOQUE.EXE", "FISCAL.EXE"};
    // Each case drives the same choices twice: edicao, firebird, apelido and modulos go to the
    // wizard on drive C, while opcoes are the equivalent command-line options for the run on drive
    // D. The Tondera case pairs firebird 0 with --firebird 1.5 and has no connection and no
    // module.
    const struct {
        const char *sistema;
        const char *pasta;
        int edicao, firebird;
        const char *apelido;
        QStringList modulos;
        QStringList opcoes;
    } casos[] = {
        {"Tondera", "TONDERA", 0, 0, "", {}, {"--firebird", "1.5"}},
        {"Falcira", "FALCIRA", 1, 1, "Falcira", {"ESTOQUE.EXE"}, {"--modulo", "ESTOQUE.EXE"}},
        {"JOQ", "JOQ", 2, 1, " Loja 1 ", todos, {"--todos-modulos", "--apelido", " Loja 1 "}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sistema);
        InstalaComJanela(c.edicao, c.firebird, c.apelido, c.modulos);
        // Connection options are added only when firebird is 1, so the Tondera run gets neither
        // --servidor nor --banco.
        const QStringList conexao =
            c.firebird == 1 ? QStringList{"--servidor", "localhost", "--banco", banco->caminho()}
                            : QStringList();
        const Execucao e =
            Executa(QStringList{"--silencioso", "--sistema", c.sistema, "--unidade", "D"} +
                    conexao + c.opcoes);
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();

        // Arvore maps paths relative to the given folder to their bytes. Comparing the keys first
        // makes a mismatch print both path lists; the map comparison that follows also checks
        // every file's content but reports only true or false.
        const QMap<QString, QByteArray> assistente = Arvore(host('C', "KORVA"));
        const QMap<QString, QByteArray> semJanela = Arvore(host('D', "KORVA"));
        EXPECT_EQ(semJanela.keys(), assistente.keys());
        EXPECT_TRUE(semJanela == assistente);
        // sistema is the key prefix in the tree maps (for example "FALCIRA/"), while pasta is the
        // Windows-style path the log and messages use (for example "D:\KORVA\FALCIRA").
        const QString sistema = QString("%1/").arg(c.pasta);
        const QString pasta = QString("D:\\KORVA\\%1").arg(c.pasta);
        const QByteArray log = Log('D', c.pasta);
        // The log is raw bytes, so each expected line is built with toLatin1 and ends with the
        // log's own LF.
        EXPECT_TRUE(log.contains("Pasta pronta: " + pasta.toLatin1() + "\\LOG\n"));
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\novo.zip\n"));
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\libdbxfb.so\n"));
        EXPECT_FALSE(log.contains('\r')) << "LF line ends";
        // kSenha comes from the fixture's header; neither the log nor stderr may contain it.
        EXPECT_FALSE(log.contains(kSenha.toUtf8())) << "never a password";
        EXPECT_FALSE(e.erros.contains(kSenha));
        // The completion line, with the log's path, has to be the very last thing written to
        // stderr, since endsWith is used and not contains.
        EXPECT_TRUE(e.erros.endsWith(
            QString("Instalação concluída. Registro da instalação: %1\\LOG\\KORVA_INSTALL.log\n")
                .arg(pasta)))
            << e.erros.toStdString();
        // A firebird 0 run has no connection file and no modules; its last message box is answered
        // OK, and the loop moves on without the checks and the removal below.
        if (c.firebird == 0) {
            EXPECT_TRUE(e.erros.contains("[mensagens] Mensagem \"KORVA\": Instalação concluída "
                                         "com sucesso. -> resposta OK"));
            continue;
        }
        // The expected connection file has two sections, CLIENTE and CLIENTE1, each with the same
        // four keys and CRLF line ends. The alias is copied as given, so the JOQ case writes
        // "APELIDO= Loja 1 " with both spaces, and NOME_LOGIN stays empty.
        QByteArray cliente;
        for (const char *secao : {"CLIENTE", "CLIENTE1"})
            cliente += "[" + QByteArray(secao) + "]\r\nAPELIDO=" + c.apelido +
                       "\r\nSERVIDOR=localhost\r\nBANCO=" + banco->caminho().toUtf8() +
                       "\r\nNOME_LOGIN=\r\n";
        EXPECT_EQ(semJanela.value(sistema + "KORVA_CLIENTE.INI"), cliente);
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\KORVA_CLIENTE.INI"));
        // For each chosen module: its launcher script begins with a shell line that echoes the
        // program name (chopped(4) turns ESTOQUE.EXE into ESTOQUE); the log shows both the archive
        // and the program written; and the archive is no longer in the tree, so it was deleted
        // after extraction.
        for (const QString &m : c.modulos) {
            const QString nome = m.chopped(4);
            EXPECT_TRUE(
                semJanela.value(sistema + m).startsWith("#!/bin/sh\necho \"" + nome.toUtf8()))
                << m.toStdString();
            EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\" +
                                     nome.toLatin1() + ".ZIP\n"));
            EXPECT_TRUE(
                log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\" + m.toLatin1() + "\n"));
            EXPECT_FALSE(semJanela.contains(sistema + nome + ".ZIP"));
        }
        // Both firebird-1 cases include ESTOQUE.EXE, so its launcher must exist on the wizard
        // run's desktop (home-janela) and on the silent run's (home).
        for (const char *casa : {"home", "home-janela"})
            EXPECT_TRUE(
                QFileInfo::exists(raiz.arquivo(QString(casa) + "/Desktop/Estoque.desktop")));
        // One "extracted" message per chosen module: one for Falcira, three for JOQ.
        EXPECT_EQ(e.erros.count("Mensagem \"KORVA\" (informação): Arquivo extraido com sucesso "
                                "na pasta | " +
                                pasta + "\\ -> resposta OK"),
                  c.modulos.size());
        // Both installations are removed so the next case starts on empty drives.
        QDir(host('C', "KORVA")).removeRecursively();
        QDir(host('D', "KORVA")).removeRecursively();
    }
}

// Every failure ends with its documented exit code and names the log.
TEST_F(InstalacaoSemJanelaTest, CodigosDeSaidaDasFalhas) {
    raiz.grava("arquivo-no-lugar-da-unidade", "x");
    const QString conexao = "--servidor localhost --banco " + banco->caminho();
    const struct {
        const char *caso;
        QString opcoes;
        int codigo;
        const char *mensagem;
    } casos[] = {
        {"opção desconhecida", "--silencioso --sistemas JOQ", 2, "Opção desconhecida: --sistemas."},
        {"unidade fora da tabela", "--silencioso --unidade X", 2,
         "A unidade X: não está na tabela de unidades desta estação"},
        {"JOQ com os arquivos antigos", "--silencioso --sistema JOQ --dlls-antigas sim", 2,
         "O sistema JOQ nunca extrai as DLLs do sistema antigo"},
        {"sem o caminho do banco", "--silencioso --sistema Falcira --servidor localhost", 2,
         "Falta --banco"},
        {"pasta que não pode ser criada", "--silencioso --firebird 1.5 --unidade E", 3,
         "Mensagem \"KORVA\" (aviso): Não foi possível criar a pasta do sistema em E | "
         "Verifique suas permissões de usuário no Windows | e tente novamente -> resposta OK"},
        {"falha ao descompactar", "--silencioso --firebird 1.5 --unidade C", 4,
         "Mensagem \"KORVA Update\" (erro): Falha na descompactação do arquivo em"},
        {"banco que não existe",
         "--silencioso --sistema JOQ --servidor localhost --banco /nao/existe.fdb", 5,
         "Mensagem nº 2 \"KORVA\" (erro): Não foi possível criar uma conexão com o Firebird"},
        {"módulo que não existe", "--silencioso --sistema JOQ " + conexao + " --modulo NADA.EXE", 6,
         "O módulo NADA.EXE não está no banco de dados; módulos disponíveis: "
         "FINANCEIRO.EXE=1.0.0.1, FINANCEIRO.EXE=1.0.0.2, ESTOQUE.EXE=2.3.0.0, "
         "FISCAL.EXE=3.1.0.5."},
    };
    // unidades is the fixture's drive table in "letter=path" entries joined by ';'; this adds
    // drive E.
    unidades += ";E=" + raiz.arquivo("arquivo-no-lugar-da-unidade");
    // A folder where Tondera's dbxconnections.ini would be written on drive C makes unpacking
    // fail, which is the code 4 case.
    QDir().mkpath(host('C', "KORVA/TONDERA/dbxconnections.ini")); // a folder in a file's place
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Execucao e = Executa(c.opcoes.split(' '));
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.mensagem))) << e.erros.toStdString();
        // trimmed drops the trailing newline, so last() is the final text line and not an empty
        // string; that line must carry "código N: " with the case's code and the log's name.
        const QString fim = e.erros.trimmed().split('\n').last();
        EXPECT_TRUE(
            fim.contains(QString("A instalação não foi concluída (código %1: ").arg(c.codigo)))
            << fim.toStdString();
        EXPECT_TRUE(fim.contains("Registro da instalação: ")) << fim.toStdString();
        EXPECT_FALSE(e.erros.contains(kSenha));
    }
    // Drive E's case never got a system folder, so its log can only be in the user's state folder.
    EXPECT_TRUE(QFileInfo::exists(raiz.arquivo("home/.state/korva/KORVA_INSTALL.log")))
        << "a run that never reached its system folder keeps its log in the user's state folder";

    // A table entry without "=path" is malformed: the run stops with code 2 and names
    // KORVA_UNIDADES.
    unidades = "C"; // a malformed drive table
    const Execucao e = Executa({"--silencioso", "--firebird", "1.5"});
    EXPECT_EQ(e.codigo, 2) << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("KORVA_UNIDADES")) << e.erros.toStdString();
}

// --version and --help have to answer without a display: QT_QPA_PLATFORM names a platform plugin
// that does not exist, which Qt cannot load, so the output is produced only if the program prints
// and exits before it needs one.
TEST_F(InstalacaoSemJanelaTest, AjudaEVersaoSemTela) {
    // Executa is the fixture's runner; a bare QProcess follows so the environment can be set and
    // stdout read apart from stderr.
    const Execucao versao = Executa({"--version"});
    EXPECT_EQ(versao.codigo, 0);
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "sem-tela");
    p.setProcessEnvironment(ambiente);
    p.start(programa, {"--version"});
    p.waitForFinished();
    EXPECT_EQ(p.readAllStandardOutput(), "1.0.0.8\n");
    p.start(programa, {"--help"});
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 0);
    // The help text lists the exit codes; code 7 is the cancelled installation that the wizard
    // tests below expect.
    EXPECT_TRUE(
        QString::fromLocal8Bit(p.readAllStandardOutput()).contains("  7  instalação cancelada"));
}

// The choices of a run with windows, recorded, replayed without windows on a fresh drive C:
// the same files.
TEST_F(InstalacaoSemJanelaTest, GravaComJanelaERepeteSemJanela) {
    // Tondéra with the 1.5 client: the wizard ends by itself after its last message.
    const QString tondera = raiz.arquivo("tondera.ini");
    // Edition 0 with client 0 in the wizard; the run ends by itself, and the answers file records
    // the system, the client as 1.5, the drive and the old files. The system name is written as
    // the single byte E9 for é, not as UTF-8.
    AoAbrirAssistente([](TForm1 &form) { Instala(form, 0, 0); });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", tondera}), 0);
    EXPECT_EQ(raiz.le("tondera.ini"), "[INSTALACAO]\r\nsistema=Tond\xE9ra\r\nfirebird=1.5\r\n"
                                      "unidade=C\r\ndlls-antigas=sim\r\n");

    // Falcira through a module extraction, then the window closed: installed.
    const QString falcira = raiz.arquivo("falcira.ini");
    // Falcira with the 2.5 client and one module; the alias is written in quotes so its leading
    // and trailing spaces survive.
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 1, 1, " Matriz ", {"FISCAL.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", falcira}), 0);
    EXPECT_EQ(raiz.le("falcira.ini"),
              "[INSTALACAO]\r\nsistema=Falcira\r\nfirebird=2.5\r\nunidade=C\r\n"
              "dlls-antigas=sim\r\napelido=\" Matriz \"\r\nservidor=localhost\r\nbanco=" +
                  banco->caminho().toUtf8() + "\r\nmodulos=FISCAL.EXE\r\n");

    // JOQ: the window closed on the connection page is a cancelled installation.
    const QString joq = raiz.arquivo("joq.ini");
    AoAbrirAssistente([](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 2);
        roteiro.clica("BtnAvancarSistema");
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", joq}), 7);

    // Snapshot of the wizard's drive C before drive C is remapped to an empty folder, where
    // replaying the answers must rebuild the same tree.
    const QMap<QString, QByteArray> comJanela = Arvore(host('C', "KORVA"));
    unidades = "C=" + raiz.arquivo("c-nova");
    QDir().mkpath(raiz.arquivo("c-nova"));
    for (const QString &respostas : {tondera, falcira}) {
        const Execucao e = Executa({"--silencioso", "--respostas", respostas});
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    }
    const Execucao e = Executa({"--silencioso", "--respostas", joq, "--servidor", "localhost",
                                "--banco", banco->caminho()});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    QMap<QString, QByteArray> repetida = Arvore(raiz.arquivo("c-nova/KORVA"));
    // take removes JOQ's connection file from the replayed tree and returns its bytes; it must
    // exist and not be empty, and once it is removed the two trees have to match.
    EXPECT_FALSE(repetida.take("JOQ/KORVA_CLIENTE.INI").isEmpty())
        << "the connection page's file, which the closed wizard never wrote";
    EXPECT_EQ(repetida.keys(), comJanela.keys());
    EXPECT_TRUE(repetida == comJanela);
}

// --respostas without --silencioso: the wizard opens pre-filled for the technician to check;
// a bad answer is shown in a box and ends the program with its exit code.
TEST_F(InstalacaoSemJanelaTest, AssistentePreenchidoPelasRespostas) {
    // The answers pick Falcira on drive D with the old files refused and a server and database
    // path, but give neither an alias nor a client version.
    raiz.grava("r.ini", "[INSTALACAO]\r\nsistema=Falcira\r\nunidade=D\r\ndlls-antigas=nao\r\n"
                        "servidor=srv.local\r\nbanco=D:\\DADOS\\KORVA.FDB\r\n");
    // Each boolean starts opposite to the value it is expected to have, so if the callback never
    // ran these checks fail.
    struct Estado {
        QString unidade, pagina, servidor, banco, apelido;
        bool falcira = false, firebirdHabilitado = true, caixa = true, caixaHabilitada = false;
    } estado;
    AoAbrirAssistente([&estado](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        // The radio buttons are in edition order, so index 1 is Falcira, as index 2 is JOQ
        // elsewhere in these tests.
        estado.falcira = roteiro.componente<QGroupBox>("RdGrpSelecaoSistema")
                             ->findChildren<QRadioButton *>()
                             .at(1)
                             ->isChecked();
        estado.firebirdHabilitado = roteiro.componente("RdGrpFirebird")->isEnabled();
        auto *caixa = roteiro.componente<QCheckBox>("ChkBxExtrairArquivosAntigos");
        estado.caixa = caixa->isChecked();
        estado.caixaHabilitada = caixa->isEnabled();
        estado.unidade = roteiro.componente<QComboBox>("JvDrive")->currentData().toString();
        roteiro.clica("BtnAvancarSistema");
        estado.pagina = roteiro.paginaAtual();
        estado.apelido = roteiro.componente<QLineEdit>("ZK_TextEdit_ApelidoConexao")->text();
        estado.servidor = roteiro.componente<QLineEdit>("ZK_TextEdit_NomeServidorBD")->text();
        estado.banco = roteiro.componente<QLineEdit>("ZK_TextEdit_CaminhoBD")->text();
        form.close();
    });
    // --banco on the command line is given along with the file's banco, and the field must show
    // the command line's value; closing the window gives 7.
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--respostas", raiz.arquivo("r.ini"), "--banco",
                                 "D:\\OUTRO.FDB"}),
              7);
    EXPECT_TRUE(estado.falcira);
    EXPECT_FALSE(estado.firebirdHabilitado);
    EXPECT_FALSE(estado.caixa);
    EXPECT_TRUE(estado.caixaHabilitada);
    EXPECT_EQ(estado.unidade, "D");
    EXPECT_EQ(estado.pagina, "TbShtConexao");
    EXPECT_EQ(estado.apelido, "") << "no alias given: the page's own (empty on a first visit)";
    EXPECT_EQ(estado.servidor, "srv.local");
    EXPECT_EQ(estado.banco, "D:\\OUTRO.FDB") << "the command line over the file";
    // With dlls-antigas=nao, advancing past the system page writes no old files on drive D.
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/FALCIRA/dbxconnections.ini")))
        << "no old files when the answers say so";

    // limpa clears the recorded calls, so exactly one message box is counted for the next run; JOQ
    // with --firebird 1.5 is refused with code 2 and that box's text uses CRLF.
    app->limpa();
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--sistema", "JOQ", "--firebird", "1.5"}), 2);
    ASSERT_EQ(app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem).size(), 1);
    EXPECT_EQ(app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem)[0].texto,
              "O sistema JOQ usa sempre o cliente Firebird 2.5: --firebird 1.5 não é permitido.\r\n"
              "Use KORVA_INSTALL --help para ver as opções.");
}

// With the window, each step's latest outcome counts: a failure followed by a success of the
// same step is no failure, and a module page that was reached is the end.
TEST_F(InstalacaoSemJanelaTest, ComJanelaContaOUltimoResultadoDeCadaEtapa) {
    // The wizard's desktop path; some cases put a plain file there so the launcher cannot be made.
    const QString desktop = raiz.arquivo("home-janela/Desktop");
    const struct {
        const char *caso;
        std::function<void(TForm1 &, RoteiroAssistente &)> acao;
        int codigo;
    } casos[] = {
        {"Testar recusado, Testar aceito, janela fechada",
         [](TForm1 &, RoteiroAssistente &roteiro) {
             // A failed connection test followed by a successful one, then closing on the
             // connection page, gives 7 (cancelled) and not the connection failure's 5.
             roteiro.clicaItem("RdGrpSelecaoSistema", 2);
             roteiro.clica("BtnAvancarSistema");
             roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
             roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
             roteiro.digita("ZK_TextEdit_CaminhoBD", "/nao/existe.fdb");
             roteiro.clica("BtnTestarConexao");
             roteiro.digita("ZK_TextEdit_CaminhoBD", banco->caminho());
             roteiro.clica("BtnTestarConexao");
         },
         7},
        {"arquivos recusados, depois gravados no segundo Avançar, janela fechada",
         [this](TForm1 &, RoteiroAssistente &roteiro) {
             // The folder in the file's place makes the first Avançar fail; once it is removed the
             // second Avançar writes the files, so the close gives 7 and not 4.
             QDir().mkpath(host('C', "KORVA/TONDERA/dbxconnections.ini"));
             roteiro.clica("BtnAvancarSistema");
             QDir(host('C', "KORVA/TONDERA/dbxconnections.ini")).removeRecursively();
             roteiro.clica("BtnAvancarSistema");
         },
         7},
        {"atalho recusado",
         [this](TForm1 &form, RoteiroAssistente &) {
             // With a file as the desktop, the launcher fails after the module page was reached,
             // which ends the run with 6 even though the window is then closed.
             raiz.grava("home-janela/Desktop", "um arquivo no lugar da pasta");
             Instala(form, 1, 1, "Loja", {"FISCAL.EXE"});
         },
         6},
        {"atalho recusado, depois feito",
         [desktop](TForm1 &form, RoteiroAssistente &roteiro) {
             // Opening the path for writing creates an empty file there, and the temporary QFile
             // closes it at the end of the statement; the first extraction's launcher fails, and
             // the second click, after the file is removed, succeeds, so the result is 0.
             QFile(desktop).open(QIODevice::WriteOnly);
             Instala(form, 1, 1, "Loja", {"FISCAL.EXE"});
             QFile::remove(desktop);
             roteiro.clica("BtnExtrairArquivo");
         },
         0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        AoAbrirAssistente([&c](TForm1 &form) {
            RoteiroAssistente roteiro(form);
            c.acao(form, roteiro);
            form.close();
        });
        // The desktop file and drive C are removed so the next case starts clean.
        EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), c.codigo);
        QFile::remove(desktop);
        QDir(host('C', "KORVA")).removeRecursively();
    }
}

// A launcher that cannot be made: the module's files stay, its archive is deleted, the failure
// box gives the reason on its second line and then the success box follows; exit code 6, with
// and without the window.
TEST_F(InstalacaoSemJanelaTest, AtalhoRecusadoNosDoisModos) {
    // Both desktops, the silent run's and the wizard's, are files, so no launcher can be made in
    // either mode.
    raiz.grava("home/Desktop", "um arquivo no lugar da pasta");
    raiz.grava("home-janela/Desktop", "um arquivo no lugar da pasta");
    app->limpa();
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"FISCAL.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 6);
    QStringList caixas;
    for (const auto &c : app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem))
        caixas << c.texto;
    // First the default signature policy's warning: the demo database has no signatures.
    ASSERT_EQ(caixas.size(), 3) << caixas.join('\n').toStdString();
    EXPECT_TRUE(caixas[0].contains("não tem assinatura válida (ausente)"))
        << caixas[0].toStdString();
    // The failure's reason is on the box's second line, after a CRLF.
    EXPECT_TRUE(caixas[1].startsWith("Falha na descompactação do arquivo\r\nNão foi possível "
                                     "criar a pasta"))
        << caixas[1].toStdString();
    EXPECT_EQ(caixas[2], "Arquivo extraido com sucesso na pasta\r\nC:\\KORVA\\JOQ\\");

    const Execucao e =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "FISCAL.EXE"});
    EXPECT_EQ(e.codigo, 6) << e.erros.toStdString();
    // Without a window the box's lines appear on one line joined with " | " instead of CRLF.
    EXPECT_TRUE(e.erros.contains("Mensagem \"KORVA\" (erro): Falha na descompactação do arquivo | "
                                 "Não foi possível criar a pasta"))
        << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("Arquivo extraido com sucesso na pasta | D:\\KORVA\\JOQ\\"));
    // On both drives the program file is kept and its archive deleted, and the log names the
    // module, its program, version and the stage reached.
    for (QChar unidade : {'C', 'D'}) {
        SCOPED_TRACE(std::string(1, char(unidade.unicode())));
        EXPECT_TRUE(QFileInfo::exists(host(unidade, "KORVA/JOQ/FISCAL.EXE")));
        EXPECT_FALSE(QFileInfo::exists(host(unidade, "KORVA/JOQ/FISCAL.ZIP")));
        EXPECT_TRUE(Log(unidade, "JOQ")
                        .contains("Falha ao extrair o módulo Escrita Fiscal "
                                  "(FISCAL.EXE, versão 3.1.0.5) (arquivos "
                                  "descompactados): Não foi possível criar"));
    }
}

// Without the window every module asked for is tried; the newest version unless one is named.
TEST_F(InstalacaoSemJanelaTest, SemJanelaTentaCadaModuloNaVersaoPedida) {
    // Each case gives the module options, the expected code, each extracted program with the
    // version found in its file, and a line its log must contain. The lowercase "financeiro.exe"
    // case shows that module names are matched regardless of case.
    const struct {
        const char *caso;
        QStringList modulos;
        int codigo;
        QStringList extraidos; // program and the version its file holds
        const char *linha;     // a line of the log
    } casos[] = {
        {"um módulo que falta não para os outros",
         {"--modulo", "NADA.EXE", "--modulo", "FISCAL.EXE"},
         6,
         {"FISCAL 3.1.0.5"},
         "O módulo NADA.EXE não está no banco de dados"},
        {"a versão mais recente",
         {"--modulo", "financeiro.exe"},
         0,
         {"FINANCEIRO 1.0.0.2"},
         "Módulo Financeiro (FINANCEIRO.EXE, versão 1.0.0.2) extraído em D:\\KORVA\\JOQ"},
        {"a versão pedida",
         {"--modulo", "FINANCEIRO.EXE=1.0.0.1"},
         0,
         {"FINANCEIRO 1.0.0.1"},
         "Escolhida a versão 1.0.0.1 de FINANCEIRO.EXE; a mais recente no banco de dados é "
         "1.0.0.2."},
        {"uma versão que não existe",
         {"--modulo", "FINANCEIRO.EXE=9.9"},
         6,
         {},
         "O módulo FINANCEIRO.EXE versão 9.9 não está no banco de dados"},
        {"todos, cada um na mais recente",
         {"--todos-modulos"},
         0,
         {"FINANCEIRO 1.0.0.2", "ESTOQUE 2.3.0.0", "FISCAL 3.1.0.5"},
         "Módulo Estoque (ESTOQUE.EXE, versão 2.3.0.0) extraído"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Execucao e =
            Executa(QStringList{"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                                "localhost", "--banco", banco->caminho()} +
                    c.modulos);
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        QStringList extraidos;
        for (const QString programa : {"FINANCEIRO", "ESTOQUE", "FISCAL"}) {
            const QByteArray conteudo = raiz.le("d/KORVA/JOQ/" + programa + ".EXE");
            if (!conteudo.isEmpty())
                extraidos
                    << programa + ' ' +
                           QString::fromUtf8(conteudo).section("versão ", 1).section('"', 0, 0);
        }
        EXPECT_EQ(extraidos, c.extraidos);
        EXPECT_TRUE(Log('D', "JOQ").contains(QString::fromUtf8(c.linha).toUtf8()))
            << e.erros.toStdString();
        // Drive D is cleared so each case's extraction is counted on its own.
        QDir(host('D', "KORVA")).removeRecursively();
    }
}

// A database without the module tables: the module page fails (exit code 6, a line in the log),
// with and without the window.
TEST_F(InstalacaoSemJanelaTest, BancoSemTabelasDeModulosFalhaNaPaginaDeModulos) {
    // A database path without the module tables; the connection succeeds, and reading the module
    // list is what fails.
    const QString semTabelas = banco->semTabelas();
    AoAbrirAssistente([semTabelas](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 2);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
        roteiro.digita("ZK_TextEdit_CaminhoBD", semTabelas);
        roteiro.clica("BtnAvancarConexao");
        form.close();
    });
    // Reaching the module page counts as the end, so the closed wizard gives 6 and not 7.
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 6);
    const Execucao e = Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                                "localhost", "--banco", semTabelas, "--todos-modulos"});
    EXPECT_EQ(e.codigo, 6) << e.erros.toStdString();
    // Both logs name the module list failure, and neither has the completion line.
    for (QChar unidade : {'C', 'D'}) {
        const QByteArray log = Log(unidade, "JOQ");
        EXPECT_TRUE(log.contains("Não foi possível ler a lista de módulos do banco de dados"))
            << log.toStdString();
        EXPECT_FALSE(log.contains("Instalação concluída.")) << log.toStdString();
    }
}

// Both modes log the same steps: the connection file, the connection, each module extracted
// with its name, version, files and launcher.
TEST_F(InstalacaoSemJanelaTest, OsDoisModosRegistramAsMesmasEtapas) {
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"ESTOQUE.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 0);
    const Execucao e =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "ESTOQUE.EXE"});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    // The wizard ran on drive C with the home-janela desktop and the silent run on drive D with
    // home, so each expected line is built from its own pair; only their presence is checked, not
    // their order.
    for (const auto &[unidade, casa] :
         {std::pair{QChar('C'), "home-janela"}, {QChar('D'), "home"}}) {
        SCOPED_TRACE(std::string(1, char(unidade.unicode())));
        const QString pasta = QString("%1:\\KORVA\\JOQ").arg(unidade);
        const QString log = QString::fromUtf8(Log(unidade, "JOQ"));
        for (const QString &linha :
             {"Arquivo gravado: " + pasta + "\\KORVA_CLIENTE.INI\n",
              "Conectado ao banco de dados: localhost:" + banco->caminho() + "\n",
              "Arquivo gravado: " + pasta + "\\ESTOQUE.ZIP\n",
              "Arquivo gravado: " + pasta + "\\ESTOQUE.EXE\n",
              "Arquivo gravado: " + pasta + "\\LEIAME.TXT\n",
              "Atalho gravado: " + raiz.arquivo(QString(casa) + "/Desktop/Estoque.desktop") + "\n",
              "Módulo Estoque (ESTOQUE.EXE, versão 2.3.0.0) extraído em " + pasta + "\n"})
            EXPECT_TRUE(log.contains(linha)) << linha.toStdString() << log.toStdString();
    }
}

// --respostas with the window fills the connection fields once: after "Voltar" the page shows
// what was written, as without an answer file.
TEST_F(InstalacaoSemJanelaTest, RespostasPreenchemOsCamposUmaVez) {
    // The answers fill the connection page, which the script then overwrites by typing and leaves
    // with Voltar.
    raiz.grava("r.ini", "[INSTALACAO]\r\nsistema=JOQ\r\nunidade=C\r\nservidor=srv.local\r\n"
                        "banco=D:\\DADOS\\KORVA.FDB\r\n");
    QString servidor, caminho;
    // After a successful test, Voltar and Avançar come back to the connection page; the fields
    // must keep what was typed and not be refilled from the answers file.
    AoAbrirAssistente([&](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clica("BtnAvancarSistema");
        roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
        roteiro.digita("ZK_TextEdit_CaminhoBD", banco->caminho());
        roteiro.clica("BtnTestarConexao");
        roteiro.clica("BtnVoltaConfigConexao");
        roteiro.clica("BtnAvancarSistema");
        servidor = roteiro.componente<QLineEdit>("ZK_TextEdit_NomeServidorBD")->text();
        caminho = roteiro.componente<QLineEdit>("ZK_TextEdit_CaminhoBD")->text();
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--respostas", raiz.arquivo("r.ini")}), 7);
    EXPECT_EQ(servidor, "localhost");
    EXPECT_EQ(caminho, banco->caminho());
}

// --usuario-atalhos: the launchers land on that user's desktop and are theirs (as root, with a
// throw-away user); an unknown user ends the run with code 2 before any step.
TEST_F(InstalacaoSemJanelaTest, AtalhosNaMesaDoUsuarioPedido) {
    const QStringList opcoes = {
        "--silencioso", "--sistema", "Falcira",        "--unidade", "D",          "--servidor",
        "localhost",    "--banco",   banco->caminho(), "--modulo",  "ESTOQUE.EXE"};
    const Execucao recusada = Executa(opcoes + QStringList{"--usuario-atalhos", "korva-nao-ha"});
    EXPECT_EQ(recusada.codigo, 2) << recusada.erros.toStdString();
    EXPECT_TRUE(recusada.erros.contains(
        "O usuário korva-nao-ha, que deve receber os atalhos, não existe neste computador."))
        << recusada.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA")));

    // A temporary folder for the throw-away user; if the user cannot be made, the rest of the test
    // is skipped.
    korva::teste::PastaTemporaria pasta;
    const korva::teste::UsuarioDeTeste usuario(pasta);
    if (!usuario.valido())
        GTEST_SKIP() << "needs root and useradd to make a throw-away user";
    const Execucao e = Executa(opcoes + QStringList{"--usuario-atalhos", usuario.nome});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QString lancador = usuario.home + "/Desktop/Estoque.desktop";
    // lstat does not follow a link, so the owner and mode checked are the launcher's own: owned by
    // the named user and mode 0755.
    struct stat dados {};
    ASSERT_EQ(::lstat(QFile::encodeName(lancador).constData(), &dados), 0) << e.erros.toStdString();
    EXPECT_EQ(dados.st_uid, usuario.uid);
    EXPECT_EQ(dados.st_mode & 07777, 0755u);
    EXPECT_TRUE(e.erros.contains("Atalho gravado: " + lancador)) << e.erros.toStdString();
    // The caller's own desktop folder must not even be created.
    EXPECT_FALSE(QFileInfo::exists(raiz.arquivo("home/Desktop")))
        << "nothing on the desktop of the user who ran the installer";
}
