/*
 * Tests the installer's command-line interpretation, its answer file, and the rules that turn both
 * into installation choices. InterpretaLinhaComando turns an argument list, program name first,
 * into a LinhaComando holding the mode, the run flags and the answers. RespostasDaExecucao merges
 * an answer file named by --respostas under those answers. ResolveEscolhas or ResolveSelecao then
 * apply defaults and rules, throwing ErroRespostas with a user-facing message. Other tests cover
 * the help text, the PedeSemJanela check on raw arguments, and writing and reading the answer file
 * through the fixture's drive folders.
 */
#include "installer/escolhas/LinhaComando.h"

#include "tests/support/UnidadesDeTeste.h"

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/execucao/Execucao.h"

#include "platform/Erro.h"

#include <QDir>
#include <QFile>

using namespace korva::instalador;

using namespace resposta;

namespace {

// The fixture's raiz and host stand in for the station's drives: D:\respostas.ini is read back as
// d/respostas.ini, and the available drives are C and D.
class LinhaComandoTest : public UnidadesDeTeste {
protected:
    // The command line as the program gets it, then the answer file and the rules as a
    // silent installation applies them; answers the first error's message, empty when none.
    static QString ErroDe(const QStringList &opcoes) {
        // Only ErroRespostas is caught, so any other exception leaves the test and fails it
        // instead of being reported as a message.
        try {
            // The cases list options only; prepending a program name supplies the first element,
            // which the parser treats as the program and not as an argument.
            const LinhaComando linha =
                InterpretaLinhaComando(QStringList{"KORVA_INSTALL"} + opcoes);
            // Both steps run, so a case can fail while the answer file is read and merged, or
            // later when the combination rules are applied.
            ResolveEscolhas(RespostasDaExecucao(linha));
            // An empty string means the whole path succeeded; the last check of
            // ArquivosDeRespostasRuins depends on this.
            return QString();
        } catch (const ErroRespostas &erro) {
            return erro.mensagem();
        }
    }
};

} // namespace

TEST_F(LinhaComandoTest, LinhasDeComandoRuinsComSuasMensagens) {
    // Each case expects exactly one message, the first error found. System names are matched
    // without regard to case, but messages use the canonical name: "joq" is reported as JOQ. Blank
    // values for --banco and --apelido count as missing. --senha is not a known option at all.
    const struct {
        QStringList opcoes;
        const char *mensagem;
    } casos[] = {
        {{"--sistema", "Xpto"},
         "Valor inválido para --sistema: \"Xpto\" (use Tondera, Falcira ou JOQ)."},
        {{"--assinatura", "talvez"},
         "Valor inválido para --assinatura: \"talvez\" (use exige, avisa ou ignora)."},
        {{"--unidade", "E", "--firebird", "1.5"},
         "A unidade E: não está na tabela de unidades desta estação (KORVA_UNIDADES); unidades "
         "disponíveis: C, D."},
        {{"--unidade", "CD"},
         "Valor inválido para --unidade: \"CD\" (use a letra de uma unidade, "
         "por exemplo C)."},
        {{"--sistema", "JOQ", "--dlls-antigas", "sim"},
         "O sistema JOQ nunca extrai as DLLs do sistema antigo: --dlls-antigas sim não é "
         "permitido."},
        {{"--sistema", "Falcira", "--firebird", "1.5"},
         "O sistema Falcira usa sempre o cliente Firebird 2.5: --firebird 1.5 não é permitido."},
        {{"--sistema", "joq", "--firebird", "1.5"},
         "O sistema JOQ usa sempre o cliente Firebird 2.5: --firebird 1.5 não é permitido."},
        {{"--firebird", "1.5", "--dlls-antigas", "nao"},
         "Com o cliente Firebird 1.5 as DLLs do sistema antigo são sempre extraídas: "
         "--dlls-antigas nao não é permitido."},
        {{"--firebird", "1.5", "--servidor", "srv", "--modulo", "A.EXE"},
         "Com o cliente Firebird 1.5 não há página de conexão nem de módulos: --servidor, "
         "--modulo não é permitido."},
        {{"--sistema", "Falcira", "--servidor", "localhost"},
         "Falta --banco: com o cliente Firebird 2.5 a instalação sem janela precisa dele."},
        {{"--sistema", "Falcira", "--banco", "C:\\X.FDB"},
         "Falta --servidor: com o cliente Firebird 2.5 a instalação sem janela precisa dele."},
        {{"--servidor", "srv", "--banco", "  "},
         "--banco: Deve ser informado o caminho e o nome do Banco de Dados."},
        {{"--servidor", "srv", "--banco", "X", "--apelido", " "},
         "--apelido: Deve ser informado um Apelido para a conexão."},
        {{"--servidor", "srv", "--banco", "X", "--modulo", "A.EXE", "--todos-modulos"},
         "Use --modulo ou --todos-modulos, não os dois."},
        {{"--servidor", "srv\nx", "--banco", "X"},
         "O valor de --servidor não pode ter quebra de linha."},
        {{"--dlls-antigas", "talvez"},
         "Valor inválido para --dlls-antigas: \"talvez\" (use sim ou nao)."},
        {{"--xpto"}, "Opção desconhecida: --xpto."},
        {{"--senha", "segredo"}, "Opção desconhecida: --senha."},
        {{"--sistema"}, "Falta o valor da opção --sistema."},
        {{"--silencioso=sim"}, "A opção --silencioso não leva valor."},
        {{"--sistema", "JOQ", "--sistema", "Falcira"},
         "A opção --sistema foi dada mais de uma vez."},
        {{"Falcira"}, "Argumento inesperado: \"Falcira\" (as opções começam com --)."},
        {{"--silencioso", "--grava-respostas", "r.ini"},
         "--grava-respostas grava as escolhas de uma execução com janelas; não combina com "
         "--silencioso."},
        {{"--respostas", "/nao/existe.ini"},
         "Arquivo de respostas /nao/existe.ini: o arquivo não existe."},
        {{"--respostas", "E:\\respostas.ini"},
         "Arquivo de respostas E:\\respostas.ini: A unidade E: não está disponível nesta "
         "estação."},
    };
    // Streaming the joined options after the assertion labels which case failed.
    for (const auto &c : casos)
        EXPECT_EQ(ErroDe(c.opcoes), QString::fromUtf8(c.mensagem))
            << c.opcoes.join(' ').toStdString();
}

TEST_F(LinhaComandoTest, OpcoesValidasEPadroesDaPaginaDeSelecao) {
    // "TONDÉRA" is accepted as Tondera despite its case and accent, and "d:" is accepted as drive
    // D.
    const LinhaComando linha = InterpretaLinhaComando(
        {"KORVA_INSTALL", "--silencioso", "--sistema", "TONDÉRA", "--unidade", "d:", "--servidor",
         " srv ", "--banco", "D:\\DADOS\\K.FDB", "--modulo", "A.EXE", "--modulo", "b.exe"});
    EXPECT_TRUE(linha.silencioso);
    // Without --respostas there is no file to merge, so the parsed answers go straight to the
    // rules.
    const EscolhasInstalacao e = ResolveEscolhas(linha.respostas);
    EXPECT_EQ(e.selecao.edicao, Edicao::Tondera);
    EXPECT_EQ(e.selecao.firebird, GeracaoFirebird::Fb25);
    EXPECT_EQ(e.selecao.unidade, QChar('D'));
    // Without --firebird the generation defaults to 2.5, and with Tondera the old-DLL choice
    // defaults to true.
    EXPECT_TRUE(e.selecao.dllsAntigas) << "the check box as laid out";
    EXPECT_FALSE(e.apelido.has_value());
    EXPECT_EQ(e.servidor, " srv ") << "the connection page keeps the blanks";
    // Modules keep their order and their case as given.
    EXPECT_EQ(e.modulos, (QStringList{"A.EXE", "b.exe"}));

    // SelecaoSistema is filled in field order: edition, Firebird generation, drive, old DLLs. Each
    // case is checked field by field below.
    const struct {
        QStringList opcoes;
        // The cases show the defaults: drive C, Tondera, Firebird 2.5, and old DLLs on except for
        // JOQ. The accented "não" is accepted like "nao".
        SelecaoSistema selecao;
    } padroes[] = {
        {{"--firebird", "1.5"}, {Edicao::Tondera, GeracaoFirebird::Fb15, 'C', true}},
        {{"--sistema", "JOQ"}, {Edicao::Joq, GeracaoFirebird::Fb25, 'C', false}},
        {{"--sistema", "falcira", "--dlls-antigas", "não"},
         {Edicao::Falcira, GeracaoFirebird::Fb25, 'C', false}},
        {{}, {Edicao::Tondera, GeracaoFirebird::Fb25, 'C', true}},
    };
    for (const auto &p : padroes) {
        // ResolveSelecao resolves only the selection page, so the JOQ case passes without the
        // --servidor and --banco that a silent 2.5 installation needs.
        const SelecaoSistema s = ResolveSelecao(
            InterpretaLinhaComando(QStringList{"KORVA_INSTALL"} + p.opcoes).respostas);
        EXPECT_EQ(s.edicao, p.selecao.edicao) << p.opcoes.join(' ').toStdString();
        EXPECT_EQ(s.firebird, p.selecao.firebird);
        EXPECT_EQ(s.unidade, p.selecao.unidade);
        EXPECT_EQ(s.dllsAntigas, p.selecao.dllsAntigas);
    }
}

TEST_F(LinhaComandoTest, AjudaExplicaCadaOpcaoECadaCodigoDeSaida) {
    const QString ajuda = TextoAjuda();
    // Option constants such as Sistema are names without dashes. Requiring a space or a newline
    // after "--" plus the name makes each option match as a whole word and not as a prefix of a
    // longer option.
    for (const QString &opcao : {Sistema,
                                 Firebird,
                                 Unidade,
                                 DllsAntigas,
                                 Apelido,
                                 Servidor,
                                 Banco,
                                 Modulo,
                                 TodosModulos,
                                 Assinatura,
                                 QString("silencioso"),
                                 QString("respostas"),
                                 QString("grava-respostas"),
                                 QString("help"),
                                 QString("version"),
                                 QString("verifica"),
                                 QString("atualiza"),
                                 QString("repara"),
                                 QString("desinstala"),
                                 QString("permite-versao-anterior"),
                                 QString("resumo-json"),
                                 QString("log"),
                                 QString("usuario-atalhos")})
        EXPECT_TRUE(ajuda.contains("--" + opcao + ' ') || ajuda.contains("--" + opcao + '\n'))
            << opcao.toStdString();
    // Each exit code must appear on its own line: two spaces, the number formatted by Numero, two
    // spaces, the text, then a newline.
    for (const DescricaoSaida &d : CodigosDeSaida())
        EXPECT_TRUE(ajuda.contains(QString("  %1  %2\n").arg(Numero(d.codigo)).arg(d.texto)))
            << Numero(d.codigo);
    // Pinning the count at 14 makes any added or removed exit code fail here until the
    // expectations are revised.
    EXPECT_EQ(CodigosDeSaida().size(), 14);
    // Every help line is limited to 80 characters, measured in UTF-16 units.
    for (const QString &linha : ajuda.split('\n'))
        EXPECT_LE(linha.size(), 80) << linha.toStdString();
}

// The modes and the options of a run's result: each mode alone, its own options only with it,
// every value present.
TEST_F(LinhaComandoTest, ModosEOpcoesDoResultado) {
    // Conflicting modes are listed in a fixed order whatever the order given. For example,
    // desinstala, repara, verifica is reported as "--verifica, --repara, --desinstala". Values
    // made only of blanks, such as " ", "" or a tab, count as missing for --resumo-json, --log and
    // --usuario-atalhos.
    const struct {
        QStringList opcoes;
        const char *mensagem;
    } ruins[] = {
        {{"--verifica", "--atualiza"},
         "As opções --verifica, --atualiza não podem ser usadas juntas."},
        {{"--desinstala", "--repara", "--verifica"},
         "As opções --verifica, --repara, --desinstala não podem ser usadas juntas."},
        {{"--permite-versao-anterior"}, "--permite-versao-anterior só vale com --atualiza."},
        {{"--repara", "--permite-versao-anterior"},
         "--permite-versao-anterior só vale com --atualiza."},
        {{"--verifica", "--grava-respostas", "r.ini"},
         "--grava-respostas grava as escolhas de uma execução com janelas; não combina com "
         "--verifica."},
        {{"--resumo-json"}, "Falta o valor da opção --resumo-json."},
        {{"--log"}, "Falta o valor da opção --log."},
        {{"--usuario-atalhos"}, "Falta o valor da opção --usuario-atalhos."},
        {{"--resumo-json", " "}, "--resumo-json: falta o valor."},
        {{"--log", ""}, "--log: falta o valor."},
        {{"--usuario-atalhos", "\t"}, "--usuario-atalhos: falta o valor."},
        {{"--log", "a.log", "--log", "b.log"}, "A opção --log foi dada mais de uma vez."},
        {{"--verifica=sim"}, "A opção --verifica não leva valor."},
    };
    for (const auto &c : ruins)
        EXPECT_EQ(ErroDe(c.opcoes), QString::fromUtf8(c.mensagem))
            << c.opcoes.join(' ').toStdString();

    // Each maintenance mode given alone sets its Modo and runs without windows.
    const struct {
        QString opcao;
        LinhaComando::Modo modo;
    } modos[] = {
        {"--verifica", LinhaComando::Modo::Verifica},
        {"--atualiza", LinhaComando::Modo::Atualiza},
        {"--repara", LinhaComando::Modo::Repara},
        {"--desinstala", LinhaComando::Modo::Desinstala},
    };
    for (const auto &m : modos) {
        const LinhaComando linha = InterpretaLinhaComando({"KORVA_INSTALL", m.opcao});
        EXPECT_EQ(linha.modo, m.modo) << m.opcao.toStdString();
        EXPECT_TRUE(linha.SemJanela()) << m.opcao.toStdString();
    }
    // No mode option falls back to Instala, which uses windows.
    const LinhaComando nenhum = InterpretaLinhaComando({"KORVA_INSTALL"});
    EXPECT_EQ(nenhum.modo, LinhaComando::Modo::Instala);
    EXPECT_FALSE(nenhum.SemJanela());

    // "-" is kept literally as the JSON summary target. A maintenance mode still accepts the
    // connection options into respostas.
    const LinhaComando linha = InterpretaLinhaComando(
        {"KORVA_INSTALL", "--atualiza", "--permite-versao-anterior", "--resumo-json", "-", "--log",
         "D:\\LOGS\\k.log", "--usuario-atalhos", "ana", "--servidor", "srv"});
    EXPECT_TRUE(linha.permiteVersaoAnterior);
    EXPECT_EQ(linha.resumoJson.texto(), "-");
    EXPECT_EQ(linha.arquivoLog.texto(), "D:\\LOGS\\k.log");
    EXPECT_EQ(linha.usuarioAtalhos, "ana");
    EXPECT_EQ(linha.respostas.servidor, "srv") << "a maintenance mode takes the connection options";
}

// PedeSemJanela scans raw argc/argv before full parsing. It returns true for --silencioso, -v or a
// maintenance mode, even next to unknown options. It knows which options take values: "--help"
// after --apelido, and "-" after --resumo-json, are values and not flags. Qt's own "-platform
// offscreen" does not count.
TEST_F(LinhaComandoTest, PedeSemJanelaSoParaSilenciosoAjudaEVersao) {
    const struct {
        std::vector<const char *> argumentos;
        bool semJanela;
    } casos[] = {
        {{"KORVA_INSTALL"}, false},
        {{"KORVA_INSTALL", "--respostas", "r.ini"}, false},
        {{"KORVA_INSTALL", "--silencioso"}, true},
        {{"KORVA_INSTALL", "-v"}, true},
        {{"KORVA_INSTALL", "--apelido", "--help"}, false}, // "--help" is the alias here
        {{"KORVA_INSTALL", "--xpto", "--silencioso"}, true},
        {{"KORVA_INSTALL", "-platform", "offscreen"}, false},
        {{"KORVA_INSTALL", "--verifica", "--sistema", "JOQ"}, true},
        {{"KORVA_INSTALL", "--desinstala", "--xpto"}, true},
        {{"KORVA_INSTALL", "--resumo-json", "-"}, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PedeSemJanela(int(c.argumentos.size()), c.argumentos.data()), c.semJanela)
            << c.argumentos.back();
}

TEST_F(LinhaComandoTest, ArquivoDeRespostasEmWindows1252ComBrancosPreservados) {
    // A complete answer set is written, read back and compared. The file is Windows-1252 text with
    // CRLF line endings. The values are written in a fixed key order. A value with leading or
    // trailing blanks is quoted, and quotes inside it are doubled, so "srv" in quotes becomes
    // ""srv"". Modules are joined with ';'.
    RespostasInstalacao r;
    r.sistema = Edicao::Tondera;
    r.firebird = GeracaoFirebird::Fb25;
    r.unidade = QChar('D');
    r.dllsAntigas = false;
    r.apelido = QString::fromUtf8("  Matriz São Paulo ");
    r.servidor = "\"srv\"";
    r.banco = "D:\\KORVAGDB\\KORVA.FDB";
    r.modulos = QStringList{"ESTOQUE.EXE", "FISCAL.EXE"};
    r.assinatura = korva::PoliticaAssinatura::Exige;
    GravaArquivoRespostas(korva::CaminhoWindows("D:\\respostas.ini"), r);
    EXPECT_EQ(raiz.le("d/respostas.ini"), QByteArray("[INSTALACAO]\r\n"
                                                     "sistema=Tond\xE9ra\r\n"
                                                     "firebird=2.5\r\n"
                                                     "unidade=D\r\n"
                                                     "dlls-antigas=nao\r\n"
                                                     "apelido=\"  Matriz S\xE3o Paulo \"\r\n"
                                                     "servidor=\"\"srv\"\"\r\n"
                                                     "banco=D:\\KORVAGDB\\KORVA.FDB\r\n"
                                                     "modulos=ESTOQUE.EXE;FISCAL.EXE\r\n"
                                                     "assinatura=exige\r\n"));
    // Reading the file must rebuild an equal RespostasInstalacao, quoting and blanks included.
    EXPECT_EQ(LeArquivoRespostas(korva::CaminhoWindows("D:\\respostas.ini")), r);
    // A file named respostas.ini.novo must not remain beside the answer file after a successful
    // write.
    EXPECT_FALSE(QFile::exists(host('D', "respostas.ini.novo")));

    // A second recording replaces the file as a whole.
    RespostasInstalacao joq;
    joq.sistema = Edicao::Joq;
    GravaArquivoRespostas(korva::CaminhoWindows("D:\\respostas.ini"), joq);
    // Fields never set are left out, so only the section and the system line are written.
    EXPECT_EQ(raiz.le("d/respostas.ini"), "[INSTALACAO]\r\nsistema=JOQ\r\n");
}

// A value that would start another line is refused: the file keeps its former content and
// nothing is left beside it.
TEST_F(LinhaComandoTest, ArquivoDeRespostasRecusadoFicaComoEstava) {
    raiz.grava("d/respostas.ini", "[INSTALACAO]\r\nsistema=JOQ\r\n");
    RespostasInstalacao r;
    r.sistema = Edicao::Tondera;
    // CR/LF in a value could start a new section, so the write must throw.
    r.apelido = "Matriz\r\n[OUTRA]";
    try {
        GravaArquivoRespostas(korva::CaminhoWindows("D:\\respostas.ini"), r);
        ADD_FAILURE() << "quebra de linha aceita";
    } catch (const korva::Erro &erro) {
        // The error names the target by its Windows path, not by the path in the fixture's
        // folders.
        EXPECT_TRUE(erro.mensagem().contains("D:\\respostas.ini")) << erro.mensagem().toStdString();
    }
    EXPECT_EQ(raiz.le("d/respostas.ini"), "[INSTALACAO]\r\nsistema=JOQ\r\n");
    // Hidden files are listed too, so no temporary file is left on the drive after the refusal.
    EXPECT_EQ(QDir(host('D')).entryList(QDir::Files | QDir::Hidden), QStringList{"respostas.ini"});
}

TEST_F(LinhaComandoTest, LinhaDeComandoPrevaleceSobreOArquivo) {
    // Section and key names in the file are matched without regard to case.
    raiz.grava("d/r.ini", "[instalacao]\r\nSISTEMA=Falcira\r\nunidade=C\r\nservidor=velho\r\n"
                          "banco=B.FDB\r\nmodulos=A.EXE;B.EXE\r\n");
    const LinhaComando linha =
        InterpretaLinhaComando({"KORVA_INSTALL", "--respostas", "D:\\r.ini", "--unidade", "D",
                                "--servidor", "novo", "--todos-modulos"});
    const RespostasInstalacao r = RespostasDaExecucao(linha);
    EXPECT_EQ(r.sistema, Edicao::Falcira);
    EXPECT_EQ(r.unidade, QChar('D'));
    EXPECT_EQ(r.servidor, "novo");
    EXPECT_EQ(r.banco, "B.FDB");
    EXPECT_FALSE(r.modulos.has_value()) << "the module choice counts as one answer";
    EXPECT_EQ(r.todosModulos, true);
}

TEST_F(LinhaComandoTest, ArquivosDeRespostasRuins) {
    const struct {
        QByteArray conteudo;
        const char *mensagem;
    } casos[] = {
        {"sistema=JOQ\r\n", "falta a seção [INSTALACAO]."},
        {"[INSTALACAO]\r\nsistema=JOQ\r\n[EXTRA]\r\nx=1\r\n", "a seção [EXTRA] não é conhecida."},
        {"[INSTALACAO]\r\nsistema=Outro\r\n",
         "Valor inválido para --sistema: \"Outro\" (use Tondera, Falcira ou JOQ)."},
        {"[INSTALACAO]\r\nsistem=JOQ\r\n", "\"sistem\" não é uma opção do instalador."},
        {"[INSTALACAO]\r\nsenha=ortlesamp\r\n",
         "\"senha\" recusada: o instalador nunca recebe nem guarda senhas."},
        {"[INSTALACAO]\r\nmodulo=A.EXE\r\n",
         "use a chave \"modulos\" (programas separados por \";\")."},
        {"[INSTALACAO]\r\nfirebird=3.0\r\n",
         "Valor inválido para --firebird: \"3.0\" (use 1.5 ou 2.5)."},
    };
    // The same file is rewritten for each case. Reading it throws ErroRespostas whose message is
    // prefixed with "Arquivo de respostas", the Windows path and a colon. Bad values reuse the
    // command-line messages that name the option. A password key gets a dedicated refusal, and the
    // singular "modulo" key points to "modulos".
    for (const auto &c : casos) {
        raiz.grava("d/r.ini", c.conteudo);
        try {
            LeArquivoRespostas(korva::CaminhoWindows("D:\\r.ini"));
            ADD_FAILURE() << c.conteudo.toStdString();
        } catch (const ErroRespostas &erro) {
            EXPECT_EQ(erro.mensagem(),
                      "Arquivo de respostas D:\\r.ini: " + QString::fromUtf8(c.mensagem));
        }
    }
    // Rules apply to the answers of a file as to options.
    raiz.grava("d/r.ini", "[INSTALACAO]\r\nsistema=JOQ\r\ndlls-antigas=sim\r\n");
    // An answer taken from the file breaks a rule just as the option would.
    EXPECT_EQ(ErroDe({"--respostas", "D:\\r.ini"}),
              "O sistema JOQ nunca extrai as DLLs do sistema antigo: --dlls-antigas sim não é "
              "permitido.");
    // The command-line "nao" overrides the file's "sim", and --servidor and --banco meet the 2.5
    // requirement, so no error remains.
    EXPECT_EQ(ErroDe({"--respostas", "D:\\r.ini", "--dlls-antigas", "nao", "--servidor", "s",
                      "--banco", "b"}),
              QString());
}
