// Update, repair and uninstall of an installed system folder, against the real Firebird server:
// each test installs for real (without windows, in this process) on a database made from
// database/ with modules of its own, writes the installation's record, then changes the
// database or the files and runs the mode.

#include "tests/database/BancoTeste.h"
#include "tests/support/AreaTrabalhoDeTeste.h"
#include "tests/support/SemPrivilegios.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/ZipTeste.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/assistente/ufrmConfigModulos.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/execucao/ModosExecucao.h"
#include "installer/instalacao/InstalacaoSemJanela.h"
#include "installer/instalacao/VerificacaoInstalacao.h"
#include "installer/log/LogInstalacao.h"
#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/operacoes/Operacoes.h"
#include "installer/registro/RegistroInstalacao.h"
#include "installer/registro/ResumoExecucao.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>

#include <functional>
#include <memory>

using namespace korva::instalador;

using korva::teste::GravaZip;

namespace {

const QString kPasta = "C:\\KORVA\\FALCIRA";
const BancoTeste *banco = nullptr;
int proximoModulo = 100; // each test's modules have numbers and programs of their own
int proximaVersao = 1000;

struct ModuloDeTeste {
    int id = 0;
    QString nome, programa;
};

// Relative path -> bytes of every file under a host folder.
QMap<QString, QByteArray> Arvore(const QString &pasta) {
    QMap<QString, QByteArray> arquivos;
    QDirIterator i(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (i.hasNext()) {
        const QString caminho = i.next();
        QFile f(caminho);
        arquivos.insert(caminho.mid(pasta.size() + 1),
                        f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return arquivos;
}

class ManutencaoTest : public UnidadesDeTeste {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }

    // Each test is a run of its own whose log stays off the drives, as a maintenance run's log
    // goes to the state folder: nothing of an earlier test's log reaches this test's tree.
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        area = std::make_unique<AreaTrabalhoDeTeste>(raiz.caminho());
        LogInstalacao::Inicia(false);
        LogInstalacao::DefineArquivo(korva::CaminhoWindows(raiz.arquivo("KORVA_INSTALL.log")));
    }
    void TearDown() override {
        LogInstalacao::Encerra();
        area.reset();
        UnidadesDeTeste::TearDown();
    }

    static ModuloDeTeste NovoModulo() {
        const int id = proximoModulo++;
        const ModuloDeTeste modulo{id, QString("Módulo %1").arg(id), QString("MOD%1.EXE").arg(id)};
        banco->isql(QString("INSERT INTO UC_MODULOS VALUES (%1, '%2', '%3');\n")
                        .arg(id)
                        .arg(modulo.nome, modulo.programa));
        return modulo;
    }
    // A version of the module in the database: its program and a note. Answers the SHA-256 of
    // the archive stored.
    QString NovaVersao(const ModuloDeTeste &modulo, const QString &versao) const {
        const QString zip = raiz.arquivo(QString("versao-%1.zip").arg(proximaVersao));
        GravaZip(zip, {{"bin/" + modulo.programa.toUtf8(), Conteudo(modulo, versao)},
                       {"LEIAME.TXT", "notas da versão " + versao.toUtf8()}});
        QFile arquivo(zip);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        InsereVersao(modulo, versao, arquivo.readAll());
        return ResumoArquivo(korva::CaminhoWindows(zip), QString()).sha256;
    }
    static void InsereVersao(const ModuloDeTeste &modulo, const QString &versao,
                             const QByteArray &zip) {
        banco->isql(QString("INSERT INTO UC_VERSAO VALUES (%1, %2, '%3', x'%4');\n")
                        .arg(proximaVersao++)
                        .arg(modulo.id)
                        .arg(versao, QString::fromLatin1(zip.toHex())));
    }
    static QByteArray Conteudo(const ModuloDeTeste &modulo, const QString &versao) {
        return (modulo.programa + " versão " + versao).toUtf8();
    }

    // A silent installation of Falcira on drive C with the modules' newest versions, then a
    // record written here in place of its own: every file of the system folder, each module
    // with its files and launcher.
    void InstalaComRegistro(const QList<QPair<ModuloDeTeste, QString>> &modulos = {}) {
        QStringList programas;
        for (const auto &[modulo, versao] : modulos)
            programas << modulo.programa;
        ASSERT_NO_FATAL_FAILURE(Instala(programas));
        RegistroInstalacao registro;
        registro.edicao = "Falcira";
        registro.cliente = "2.5";
        registro.unidade = "C";
        registro.versaoPrograma = "1.0.0.8";
        for (const QString &nome : QDir(Sistema()).entryList(QDir::Files, QDir::Name))
            registro.RegistraArquivo(
                ResumoArquivo(korva::CaminhoWindows(kPasta + '\\' + nome), "instalação"));
        for (const auto &[modulo, versao] : modulos)
            registro.RegistraModulo({modulo.id,
                                     modulo.nome,
                                     modulo.programa,
                                     versao,
                                     QString(),
                                     {kPasta + '\\' + modulo.programa, kPasta + "\\LEIAME.TXT"},
                                     area->lancador(modulo.nome),
                                     QDateTime::currentDateTimeUtc(),
                                     "ausente",
                                     QString()});
        GravaRegistro(korva::CaminhoWindows(kPasta), registro);
    }

    // A silent installation of Falcira on drive C with these modules' newest versions, ended as
    // a run ends: with the record it writes itself.
    void Instala(const QStringList &programas) {
        ASSERT_EQ(Instalacao(programas), CodigoSaida::Instalado);
    }
    // The installation (or its check, with VerificaInstalacao) of these modules.
    static CodigoSaida
    Instalacao(const QStringList &programas,
               CodigoSaida (*executa)(const EscolhasInstalacao &) = InstalaSemJanela) {
        EscolhasInstalacao escolhas;
        escolhas.selecao = {Edicao::Falcira, GeracaoFirebird::Fb25, 'C', true};
        escolhas.servidor = "localhost";
        escolhas.banco = banco->arquivo();
        escolhas.modulos = programas;
        RespostasInstalacao respostas;
        respostas.sistema = Edicao::Falcira;
        respostas.firebird = GeracaoFirebird::Fb25;
        respostas.unidade = QChar('C');
        ResumoExecucao::Inicia("instalacao");
        ResumoExecucao::DefineEscolhas(respostas);
        RegistraExecucoes();
        const CodigoSaida codigo = executa(escolhas);
        DefineObservadorExecucao(nullptr);
        ResumoExecucao::Encerra(codigo, "fim", QString(), korva::CaminhoWindows());
        return codigo;
    }

    QString Sistema(const QString &nome = QString()) const {
        return host('C', nome.isEmpty() ? "KORVA/FALCIRA" : "KORVA/FALCIRA/" + nome);
    }
    RegistroInstalacao Registro() const {
        const auto registro = LeRegistro(korva::CaminhoWindows(kPasta));
        EXPECT_TRUE(registro);
        return registro.value_or(RegistroInstalacao());
    }
    // A runtime file of the installation that is no configuration file.
    QString ArquivoDoPrograma(int indice = 0) const {
        const QStringList nomes = QDir(Sistema()).entryList({"*.so*"}, QDir::Files, QDir::Name);
        return nomes.value(indice);
    }
    static void Grava(const QString &caminho, const QByteArray &conteudo) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            << caminho.toStdString();
        arquivo.write(conteudo);
    }
    static QByteArray Le(const QString &caminho) {
        QFile arquivo(caminho);
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

    static ResultadoManutencao Executa(LinhaComando::Modo modo, bool permite = false,
                                       const RespostasInstalacao &conexao = {}) {
        LinhaComando linha;
        linha.modo = modo;
        linha.permiteVersaoAnterior = permite;
        RespostasInstalacao respostas = conexao;
        respostas.sistema = Edicao::Falcira;
        respostas.unidade = 'C';
        return ExecutaManutencao(respostas, linha);
    }

    std::unique_ptr<AreaTrabalhoDeTeste> area;
};

} // namespace

// A newer version in the database (in numeric order: 1.0.0.10 after 1.0.0.9, and 1.0.0.2
// before both) is extracted and recorded; a second run finds nothing to do and writes nothing.
TEST_F(ManutencaoTest, AtualizaModuloParaAVersaoMaisNovaEDepoisNadaMuda) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.9");
    InstalaComRegistro({{modulo, "1.0.0.9"}});
    ASSERT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, "1.0.0.9"));
    const QString sha256Arquivo = NovaVersao(modulo, "1.0.0.10");
    NovaVersao(modulo, "1.0.0.2");

    const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Atualiza);
    EXPECT_EQ(resultado.codigo, CodigoSaida::Instalado) << resultado.mensagem.toStdString();
    EXPECT_TRUE(resultado.alterado);
    EXPECT_EQ(resultado.modulos, QList<ModuloAlterado>({{modulo.programa, "1.0.0.10", "1.0.0.9"}}));
    EXPECT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, "1.0.0.10"));
    EXPECT_EQ(Le(Sistema("LEIAME.TXT")), "notas da versão 1.0.0.10");
    const RegistroInstalacao registro = Registro();
    ASSERT_EQ(registro.modulos.size(), 1);
    EXPECT_EQ(registro.modulos[0].versao, "1.0.0.10");
    EXPECT_EQ(registro.modulos[0].sha256Arquivo, sha256Arquivo);
    for (const ArquivoRegistrado &a : registro.arquivos)
        EXPECT_EQ(a.sha256, ResumoArquivo(korva::CaminhoWindows(a.caminho), QString()).sha256)
            << a.caminho.toStdString();
    EXPECT_TRUE(QFileInfo(area->lancador(modulo.nome)).isFile());

    const QMap<QString, QByteArray> antes = Arvore(host('C'));
    const ResultadoManutencao nada = Executa(LinhaComando::Modo::Atualiza);
    EXPECT_EQ(nada.codigo, CodigoSaida::Instalado);
    EXPECT_FALSE(nada.alterado);
    EXPECT_TRUE(nada.gravados.isEmpty());
    EXPECT_TRUE(nada.mensagem.startsWith("Nada a atualizar")) << nada.mensagem.toStdString();
    EXPECT_EQ(Arvore(host('C')), antes);
}

// An update whose module fails halfway (the new archive's note is damaged, after its program
// was written) gives everything back as the installed version left it: the files, the launcher
// and the record. The run says which module failed, with code 6, and the next run tries again.
TEST_F(ManutencaoTest, AtualizacaoQueFalhaDeixaAVersaoInstalada) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    const QString zip = raiz.arquivo("danificada.zip");
    const QByteArray nota = "notas da versão 1.0.0.2";
    GravaZip(zip, {{"bin/" + modulo.programa.toUtf8(), Conteudo(modulo, "1.0.0.2"), {}, 0, true},
                   {"LEIAME.TXT", nota, {}, 0, true}});
    QByteArray danificado = Le(zip);
    ASSERT_EQ(danificado.count(nota), 1);
    InsereVersao(modulo, "1.0.0.2", danificado.replace(nota, "NOTAS da versão 1.0.0.2"));
    const QMap<QString, QByteArray> antes = Arvore(host('C'));
    const QByteArray lancador = Le(area->lancador(modulo.nome));
    ASSERT_FALSE(lancador.isEmpty());

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Atualiza);
        EXPECT_EQ(resultado.codigo, CodigoSaida::FalhaModulo);
        EXPECT_TRUE(resultado.mensagem.startsWith(
            QString("O módulo %1 versão 1.0.0.2 não foi extraído: ").arg(modulo.programa)))
            << resultado.mensagem.toStdString();
        EXPECT_TRUE(resultado.mensagem.contains("CRC")) << resultado.mensagem.toStdString();
        EXPECT_TRUE(resultado.modulos.isEmpty());
        const QMap<QString, QByteArray> depois = Arvore(host('C'));
        EXPECT_EQ(depois.keys(), antes.keys());
        for (auto a = antes.cbegin(); a != antes.cend(); ++a)
            EXPECT_EQ(depois.value(a.key()), a.value()) << a.key().toStdString();
        EXPECT_EQ(Le(area->lancador(modulo.nome)), lancador);
    }
}

// The program's files are unpacked under <system folder>\\TEMP. When they cannot be (TEMP is a
// file, or a link, which is never followed: what it points to is left alone), an update ends
// with code 4, as an installation whose runtime files fail, names the folder and changes
// nothing; a repair that needs no program file (a module's program missing) never unpacks
// them, and succeeds.
TEST_F(ManutencaoTest, ArquivosDoProgramaSemPastaTemporaria) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    const QString fora = raiz.arquivo("fora");
    ASSERT_TRUE(QDir().mkpath(fora + "/programa-dele"));
    const struct {
        const char *caso;
        std::function<void()> planta;
        const char *mensagem;
    } casos[] = {
        {"um arquivo", [&] { Grava(Sistema("TEMP"), "um arquivo no lugar da pasta"); },
         "Não foi possível criar uma pasta temporária em C:\\KORVA\\FALCIRA\\TEMP: parte do "
         "caminho não é uma pasta."},
        {"um link", [&] { ASSERT_TRUE(QFile::link(fora, Sistema("TEMP"))); },
         "A pasta C:\\KORVA\\FALCIRA\\TEMP é um link: os arquivos do programa não são "
         "descompactados através dele."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(Sistema("TEMP"));
        QDir(Sistema("TEMP")).removeRecursively();
        c.planta();
        const QMap<QString, QByteArray> antes = Arvore(host('C'));

        const ResultadoManutencao atualizacao = Executa(LinhaComando::Modo::Atualiza);
        EXPECT_EQ(atualizacao.codigo, CodigoSaida::FalhaDescompactacao);
        EXPECT_EQ(atualizacao.mensagem, c.mensagem);
        EXPECT_EQ(Arvore(host('C')), antes);
        EXPECT_TRUE(QFileInfo(fora + "/programa-dele").isDir()) << "never through the link";

        QFile::remove(Sistema(modulo.programa));
        const ResultadoManutencao reparo = Executa(LinhaComando::Modo::Repara);
        EXPECT_EQ(reparo.codigo, CodigoSaida::Instalado) << reparo.mensagem.toStdString();
        EXPECT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, "1.0.0.1"));
        EXPECT_TRUE(QFileInfo(fora + "/programa-dele").isDir()) << "never through the link";
    }
}

// A record newer than the database's newest version: refused without the option, the files and
// the record as they were; with it, the database's version is installed.
TEST_F(ManutencaoTest, VoltaAVersaoAnteriorSoComPermissao) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    const struct {
        bool permite;
        CodigoSaida codigo;
        QString versao;
    } casos[] = {{false, CodigoSaida::VersaoAnterior, "9.0"},
                 {true, CodigoSaida::Instalado, "1.0.0.1"}};
    for (const auto &c : casos) {
        InstalaComRegistro({{modulo, "9.0"}});
        Grava(Sistema(modulo.programa), Conteudo(modulo, "9.0"));
        RegistroInstalacao registro = Registro();
        registro.RegistraArquivo(
            ResumoArquivo(korva::CaminhoWindows(kPasta + '\\' + modulo.programa), "instalação"));
        GravaRegistro(korva::CaminhoWindows(kPasta), registro);

        const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Atualiza, c.permite);
        EXPECT_EQ(resultado.codigo, c.codigo) << c.permite;
        EXPECT_EQ(Registro().modulos.value(0).versao, c.versao);
        EXPECT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, c.versao));
        EXPECT_EQ(resultado.mensagem.contains("--permite-versao-anterior"), !c.permite);
    }
}

// The connection options put over KORVA_CLIENTE.INI: the file pointing elsewhere fails the
// update; the options given repair it, and it is written and recorded with them.
TEST_F(ManutencaoTest, OpcoesDeConexaoSobrepoemOArquivo) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(kPasta),
                                    {"Falcira", "localhost", raiz.arquivo("nada.fdb")});
    NovaVersao(modulo, "1.0.0.2");

    const ResultadoManutencao errado = Executa(LinhaComando::Modo::Atualiza);
    EXPECT_EQ(errado.codigo, CodigoSaida::FalhaConexao);
    EXPECT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, "1.0.0.1"));

    RespostasInstalacao conexao;
    conexao.banco = banco->arquivo();
    const ResultadoManutencao certo = Executa(LinhaComando::Modo::Atualiza, false, conexao);
    EXPECT_EQ(certo.codigo, CodigoSaida::Instalado) << certo.mensagem.toStdString();
    EXPECT_EQ(Le(Sistema(modulo.programa)), Conteudo(modulo, "1.0.0.2"));
    const auto configuracao = LeConfiguracaoCliente(korva::CaminhoWindows(kPasta));
    ASSERT_TRUE(configuracao);
    EXPECT_EQ(configuracao->banco, banco->arquivo());
    EXPECT_EQ(configuracao->servidor, "localhost");
    EXPECT_TRUE(certo.gravados.contains(ArquivoConfiguracaoCliente(korva::CaminhoWindows(kPasta))));
    bool registrado = false;
    for (const ArquivoRegistrado &a : Registro().arquivos)
        registrado |=
            a.caminho == ArquivoConfiguracaoCliente(korva::CaminhoWindows(kPasta)).texto() &&
            a.sha256 == ResumoArquivo(korva::CaminhoWindows(a.caminho), QString()).sha256;
    EXPECT_TRUE(registrado);
}

// A runtime file recorded with other content than this program carries is rewritten, unless
// it was changed after it was written: then it is kept and reported.
TEST_F(ManutencaoTest, AtualizaArquivosDoProgramaQueOProgramaTrazDiferentes) {
    InstalaComRegistro();
    const QString nome = ArquivoDoPrograma();
    ASSERT_FALSE(nome.isEmpty());
    const QString caminho = kPasta + '\\' + nome;
    const QByteArray carregado = Le(Sistema(nome));

    const struct {
        const char *caso;
        QByteArray noDisco;
        CodigoSaida codigo;
        QByteArray depois;
    } casos[] = {
        {"versão anterior do programa", "versão anterior", CodigoSaida::Instalado, carregado},
        {"alterado depois da instalação", "alterado à mão", CodigoSaida::ArquivosMantidos,
         "alterado à mão"},
    };
    for (const auto &c : casos) {
        Grava(Sistema(nome), "versão anterior");
        RegistroInstalacao registro = Registro();
        registro.RegistraArquivo(ResumoArquivo(korva::CaminhoWindows(caminho), "instalação"));
        GravaRegistro(korva::CaminhoWindows(kPasta), registro);
        Grava(Sistema(nome), c.noDisco);

        const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Atualiza);
        EXPECT_EQ(resultado.codigo, c.codigo) << c.caso;
        EXPECT_EQ(Le(Sistema(nome)), c.depois) << c.caso;
        EXPECT_EQ(resultado.gravados.contains(korva::CaminhoWindows(caminho)),
                  c.codigo == CodigoSaida::Instalado)
            << c.caso;
        EXPECT_EQ(resultado.mantidos.size(), c.codigo == CodigoSaida::Instalado ? 0 : 1) << c.caso;
    }
}

// Missing and changed files come back as installed, from the program and from the module's
// archive (the launcher too); an edited configuration file stays, a missing one comes back; a
// user's file stays.
TEST_F(ManutencaoTest, ReparaArquivosAusentesEAlterados) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    QMap<QString, QByteArray> instalado = Arvore(Sistema());
    instalado.remove("KORVA_INSTALACAO.json"); // rewritten with the files repaired
    NovaVersao(modulo, "1.0.0.2"); // a repair puts back what is installed, not the newest

    const QString ausente = ArquivoDoPrograma(0), estragado = ArquivoDoPrograma(1);
    QFile::remove(Sistema(ausente));
    Grava(Sistema(estragado), "estragado");
    QFile::remove(Sistema("LEIAME.TXT"));
    Grava(Sistema(modulo.programa), "estragado");
    QFile::remove(Sistema("CONEXOES.INI"));
    Grava(Sistema("dbxconnections.ini"), "[editado pelo administrador]\r\n");
    Grava(Sistema("NOTAS.TXT"), "do usuário");

    const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Repara);
    EXPECT_EQ(resultado.codigo, CodigoSaida::Instalado) << resultado.mensagem.toStdString();
    EXPECT_TRUE(resultado.alterado);
    for (const QString &nome :
         {ausente, estragado, QString("LEIAME.TXT"), modulo.programa, QString("CONEXOES.INI")})
        EXPECT_TRUE(resultado.gravados.contains(korva::CaminhoWindows(kPasta) / nome))
            << nome.toStdString();
    QMap<QString, QByteArray> esperado = instalado;
    esperado["dbxconnections.ini"] = "[editado pelo administrador]\r\n";
    esperado["NOTAS.TXT"] = "do usuário";
    const auto semRegistro = [this] {
        QMap<QString, QByteArray> arvore = Arvore(Sistema());
        arvore.remove("KORVA_INSTALACAO.json");
        return arvore;
    };
    EXPECT_EQ(semRegistro(), esperado);

    const ResultadoManutencao nada = Executa(LinhaComando::Modo::Repara);
    EXPECT_EQ(nada.codigo, CodigoSaida::Instalado);
    EXPECT_FALSE(nada.alterado);
    EXPECT_EQ(semRegistro(), esperado);

    const QByteArray atalho = Le(area->lancador(modulo.nome));
    ASSERT_FALSE(atalho.isEmpty());
    QFile::remove(area->lancador(modulo.nome));
    EXPECT_EQ(Executa(LinhaComando::Modo::Repara).codigo, CodigoSaida::Instalado);
    EXPECT_EQ(Le(area->lancador(modulo.nome)), atalho);
}

// The record an installation writes itself lists each module with its files and launcher, so
// that a repair puts back a launcher that was deleted; the module extracted again for it leaves
// the file it shares with a later module as the installation left it.
TEST_F(ManutencaoTest, RegistroDaInstalacaoListaOAtalhoDoModulo) {
    const ModuloDeTeste primeiro = NovoModulo(), segundo = NovoModulo();
    NovaVersao(primeiro, "1.0.0.1");
    NovaVersao(segundo, "2.0.0.1");
    ASSERT_NO_FATAL_FAILURE(Instala({primeiro.programa, segundo.programa}));
    const RegistroInstalacao registro = Registro();
    ASSERT_EQ(registro.modulos.size(), 2);
    EXPECT_EQ(registro.modulos[0].atalho, area->lancador(primeiro.nome));
    QStringList arquivos = registro.modulos[0].arquivos;
    arquivos.sort();
    EXPECT_EQ(arquivos, (QStringList{kPasta + "\\LEIAME.TXT", kPasta + '\\' + primeiro.programa}));
    EXPECT_EQ(Le(Sistema("LEIAME.TXT")), "notas da versão 2.0.0.1");

    const QByteArray atalho = Le(area->lancador(primeiro.nome));
    ASSERT_FALSE(atalho.isEmpty());
    QFile::remove(area->lancador(primeiro.nome));
    EXPECT_EQ(Executa(LinhaComando::Modo::Repara).codigo, CodigoSaida::Instalado);
    EXPECT_EQ(Le(area->lancador(primeiro.nome)), atalho);
    EXPECT_EQ(Le(Sistema("LEIAME.TXT")), "notas da versão 2.0.0.1");
    const ResultadoManutencao nada = Executa(LinhaComando::Modo::Repara);
    EXPECT_EQ(nada.codigo, CodigoSaida::Instalado);
    EXPECT_FALSE(nada.alterado);
}

// A missing KORVA_CLIENTE.INI has only the connection options to come back from.
TEST_F(ManutencaoTest, ReparaConexaoAusenteComAsOpcoesDadas) {
    InstalaComRegistro();
    const QByteArray original = Le(Sistema("KORVA_CLIENTE.INI"));
    QFile::remove(Sistema("KORVA_CLIENTE.INI"));

    const ResultadoManutencao sem = Executa(LinhaComando::Modo::Repara);
    EXPECT_EQ(sem.codigo, CodigoSaida::FalhaConexao);
    EXPECT_TRUE(sem.mensagem.contains("--servidor")) << sem.mensagem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Sistema("KORVA_CLIENTE.INI")));

    RespostasInstalacao conexao;
    conexao.servidor = "localhost";
    conexao.banco = banco->arquivo();
    const ResultadoManutencao com = Executa(LinhaComando::Modo::Repara, false, conexao);
    EXPECT_EQ(com.codigo, CodigoSaida::Instalado) << com.mensagem.toStdString();
    EXPECT_EQ(Le(Sistema("KORVA_CLIENTE.INI")), original);
}

// Only what the record lists goes, and only as it was installed: a user's file, a changed file
// and a link planted at a recorded name stay, reported, and the record lists what stayed. Once
// they are dealt with, a second run removes the rest, the empty folders and the record.
TEST_F(ManutencaoTest, DesinstalaSoOQueFoiInstaladoComoFoi) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    Grava(Sistema("NOTAS.TXT"), "do usuário");
    Grava(Sistema("LEIAME.TXT"), "alterado");
    const QString link = ArquivoDoPrograma();
    const QString fora = raiz.grava("fora/alvo.so", "de outro programa");
    QFile::remove(Sistema(link));
    ASSERT_TRUE(QFile::link(fora, Sistema(link)));

    const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Desinstala);
    EXPECT_EQ(resultado.codigo, CodigoSaida::ArquivosMantidos);
    ASSERT_EQ(resultado.mantidos.size(), 2) << resultado.mantidos.join('\n').toStdString();
    EXPECT_TRUE(resultado.mantidos.filter(kPasta + "\\LEIAME.TXT: ").size() == 1);
    EXPECT_TRUE(resultado.mantidos.filter(kPasta + '\\' + link + ": ").size() == 1);
    QStringList ficaram = QDir(Sistema()).entryList(QDir::Files | QDir::System);
    QStringList esperados{"KORVA_INSTALACAO.json", "LEIAME.TXT", "NOTAS.TXT", link};
    ficaram.sort();
    esperados.sort();
    EXPECT_EQ(ficaram, esperados);
    EXPECT_TRUE(QFileInfo(Sistema(link)).isSymLink());
    EXPECT_EQ(Le(fora), "de outro programa");
    EXPECT_FALSE(QFileInfo::exists(area->lancador(modulo.nome)));
    QStringList listados;
    for (const ArquivoRegistrado &a : Registro().arquivos)
        listados << a.caminho;
    QStringList mantidos{kPasta + '\\' + link, kPasta + "\\LEIAME.TXT"};
    listados.sort();
    mantidos.sort();
    EXPECT_EQ(listados, mantidos);

    QFile::remove(Sistema("LEIAME.TXT"));
    QFile::remove(Sistema(link));
    const ResultadoManutencao fim = Executa(LinhaComando::Modo::Desinstala);
    EXPECT_EQ(fim.codigo, CodigoSaida::Instalado) << fim.mensagem.toStdString();
    EXPECT_EQ(Arvore(host('C')),
              (QMap<QString, QByteArray>{{"KORVA/FALCIRA/NOTAS.TXT", "do usuário"}}));
    EXPECT_EQ(QDir(Sistema()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"NOTAS.TXT"}));
    EXPECT_EQ(Executa(LinhaComando::Modo::Desinstala).codigo, CodigoSaida::SemRegistro);
}

// A link in place of a folder on the way to a recorded file is never followed.
TEST_F(ManutencaoTest, DesinstalaNaoAtravessaPastaTrocadaPorLink) {
    InstalaComRegistro();
    const QString fora = raiz.grava("fora/LIB.SO", "de outro programa");
    QDir().mkpath(Sistema("SUB"));
    Grava(Sistema("SUB/LIB.SO"), "de outro programa");
    RegistroInstalacao registro = Registro();
    registro.RegistraArquivo(
        ResumoArquivo(korva::CaminhoWindows(kPasta + "\\SUB\\LIB.SO"), "instalação"));
    GravaRegistro(korva::CaminhoWindows(kPasta), registro);
    QDir(Sistema("SUB")).removeRecursively();
    ASSERT_TRUE(QFile::link(QFileInfo(fora).path(), Sistema("SUB")));

    const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Desinstala);
    EXPECT_EQ(resultado.codigo, CodigoSaida::ArquivosMantidos);
    EXPECT_EQ(resultado.mantidos.filter(kPasta + "\\SUB\\LIB.SO: ").size(), 1);
    EXPECT_EQ(Le(fora), "de outro programa");
}

// A system folder the run cannot write (read-only for the user who runs): the installation,
// its check and every maintenance mode end with code 12, saying which folder and why, before
// they write anything.
TEST_F(ManutencaoTest, PastaDoSistemaSemGravacao) {
    InstalaComRegistro();
    const auto arquivos = [&] {
        QMap<QString, QByteArray> arvore = Arvore(Sistema());
        arvore.remove("LOG/KORVA_INSTALL.log"); // the installation's own log goes on
        return arvore;
    };
    const QMap<QString, QByteArray> antes = arquivos();
    for (const QString &p : {raiz.caminho(), host('C'), host('C', "KORVA")})
        QFile::setPermissions(p, QFileDevice::Permissions(0x7755));
    QFile::setPermissions(Sistema(), QFileDevice::Permissions(0x5555));
    {
        SemPrivilegios semPrivilegios;
        EXPECT_EQ(Instalacao({}, VerificaInstalacao), CodigoSaida::PastaSemGravacao);
        EXPECT_EQ(Instalacao({}), CodigoSaida::PastaSemGravacao);
        for (const LinhaComando::Modo modo :
             {LinhaComando::Modo::Atualiza, LinhaComando::Modo::Repara,
              LinhaComando::Modo::Desinstala}) {
            const ResultadoManutencao resultado = Executa(modo);
            EXPECT_EQ(resultado.codigo, CodigoSaida::PastaSemGravacao);
            EXPECT_TRUE(resultado.mensagem.startsWith(
                "A pasta do sistema C:\\KORVA\\FALCIRA não pode ser gravada. Não foi possível "
                "abrir o diário da instalação C:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.diario: "))
                << resultado.mensagem.toStdString();
            EXPECT_FALSE(resultado.alterado);
        }
    }
    QFile::setPermissions(Sistema(), QFileDevice::Permissions(0x7700));
    EXPECT_EQ(arquivos(), antes);
}

// The driver recorded beside another copy of the program (the program moved, or an earlier
// copy installed), or a device listed as one: the record stays readable, no mode reads,
// rewrites or removes that file, and the uninstall ends complete.
TEST_F(ManutencaoTest, DriverDeOutraCopiaDoProgramaNaoEDeNinguem) {
    InstalaComRegistro();
    const QString driver = raiz.grava("outra-copia/libdbxfb.so", "driver de outra cópia");
    RegistroInstalacao registro = Registro();
    registro.RegistraArquivo({driver, 1, QString(64, 'a'), "Copiar o driver do banco de dados"});
    registro.RegistraArquivo(
        {"/dev/zero", 1, QString(64, 'a'), "Copiar o driver do banco de dados"});
    GravaRegistro(korva::CaminhoWindows(kPasta), registro);
    for (const LinhaComando::Modo modo :
         {LinhaComando::Modo::Repara, LinhaComando::Modo::Desinstala}) {
        const ResultadoManutencao resultado = Executa(modo);
        EXPECT_EQ(resultado.codigo, CodigoSaida::Instalado) << resultado.mensagem.toStdString();
        EXPECT_FALSE(resultado.gravados.contains(korva::CaminhoWindows(driver)));
        EXPECT_FALSE(resultado.removidos.contains(driver));
    }
    EXPECT_EQ(Le(driver), "driver de outra cópia");
    EXPECT_FALSE(QFileInfo::exists(Sistema("KORVA_INSTALACAO.json")));
}

// A link on the way to the system folder ends every maintenance mode with 13 and names it,
// whether a system folder lies behind it or not: nothing is read or written through it.
TEST_F(ManutencaoTest, LinkACaminhoDaPastaDoSistema) {
    const QString outra = raiz.arquivo("outra-unidade/KORVA");
    ASSERT_TRUE(QDir().mkpath(outra));
    ASSERT_TRUE(QFile::link(outra, host('C', "KORVA")));
    for (const LinhaComando::Modo modo : {LinhaComando::Modo::Atualiza, LinhaComando::Modo::Repara,
                                          LinhaComando::Modo::Desinstala}) {
        const ResultadoManutencao resultado = Executa(modo);
        EXPECT_EQ(resultado.codigo, CodigoSaida::CaminhoNaoConfiavel)
            << resultado.mensagem.toStdString();
        EXPECT_TRUE(resultado.mensagem.startsWith(
            "O caminho da pasta do sistema C:\\KORVA\\FALCIRA não é confiável: C:\\KORVA "))
            << resultado.mensagem.toStdString();
    }
    EXPECT_TRUE(QDir(outra).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A link planted where the journal goes is no journal: it is put aside, never followed, and
// the run goes on (it asked for nothing to be undone).
TEST_F(ManutencaoTest, LinkNoLugarDoDiarioPostoDeLado) {
    InstalaComRegistro();
    const QString alvo = raiz.grava("fora/alvo.txt", "de outro programa");
    ASSERT_TRUE(QFile::link(alvo, Sistema("KORVA_INSTALACAO.diario")));
    const ResultadoManutencao resultado = Executa(LinhaComando::Modo::Repara);
    EXPECT_EQ(resultado.codigo, CodigoSaida::Instalado) << resultado.mensagem.toStdString();
    EXPECT_EQ(Le(alvo), "de outro programa");
    EXPECT_TRUE(QFileInfo(Sistema("KORVA_INSTALACAO.diario.nao-confiavel")).isSymLink());
    EXPECT_FALSE(QFileInfo(Sistema("KORVA_INSTALACAO.diario")).isSymLink());
}

// Each mode on a folder without a record: CodigoSaida::SemRegistro, the folder named as Windows
// shows it, nothing written; the program itself ends with that code and says so. A damaged record
// is no record to act on either.
TEST_F(ManutencaoTest, PastaSemRegistro) {
    const struct {
        LinhaComando::Modo modo;
        const char *opcao;
    } casos[] = {{LinhaComando::Modo::Atualiza, "--atualiza"},
                 {LinhaComando::Modo::Repara, "--repara"},
                 {LinhaComando::Modo::Desinstala, "--desinstala"}};
    QDir().mkpath(Sistema());
    for (const auto &c : casos) {
        const ResultadoManutencao resultado = Executa(c.modo);
        EXPECT_EQ(resultado.codigo, CodigoSaida::SemRegistro) << c.opcao;
        EXPECT_FALSE(resultado.alterado);
        EXPECT_TRUE(resultado.mensagem.contains("em C:\\KORVA\\FALCIRA (o arquivo "
                                                "C:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.json"))
            << resultado.mensagem.toStdString();
        EXPECT_TRUE(resultado.mensagem.contains(c.opcao));
        EXPECT_TRUE(Arvore(host('C')).isEmpty());

        QProcess programa;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("XDG_STATE_HOME", raiz.arquivo("estado"));
        programa.setProcessEnvironment(ambiente);
        programa.start(QStringLiteral(KORVA_INSTALL_PROGRAMA),
                       {c.opcao, "--sistema", "falcira", "--unidade", "C"});
        ASSERT_TRUE(programa.waitForFinished(120000));
        EXPECT_EQ(programa.exitCode(), Numero(CodigoSaida::SemRegistro)) << c.opcao;
        EXPECT_TRUE(QString::fromLocal8Bit(programa.readAllStandardError())
                        .contains("C:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.json"));
    }

    raiz.grava("c/KORVA/FALCIRA/KORVA_INSTALACAO.json", "{\"versao_esquema\": 1,");
    const ResultadoManutencao danificado = Executa(LinhaComando::Modo::Desinstala);
    EXPECT_EQ(danificado.codigo, CodigoSaida::ErroInesperado);
    EXPECT_TRUE(danificado.mensagem.contains("C:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.json está "
                                             "danificado"))
        << danificado.mensagem.toStdString();
    EXPECT_EQ(Arvore(host('C')).keys(), QStringList({"KORVA/FALCIRA/KORVA_INSTALACAO.json"}));
}

// The module page shows, after the list's columns, the version the record lists as installed.
TEST_F(ManutencaoTest, PaginaDeModulosMostraAVersaoInstalada) {
    const ModuloDeTeste modulo = NovoModulo();
    NovaVersao(modulo, "1.0.0.1");
    InstalaComRegistro({{modulo, "1.0.0.1"}});
    NovaVersao(modulo, "1.0.0.2");
    TDMServer servidor;
    ASSERT_TRUE(ConectaBancoCliente(servidor, korva::CaminhoWindows(kPasta)));
    DMServer = &servidor;
    {
        TFrmConfigModulos pagina;
        pagina.gv_PastaExtracao = kPasta + '\\';
        pagina.show();
        const QAbstractItemModel *lista = pagina.findChild<QTableView *>("DbGrdModulos")->model();
        const int instalada = lista->columnCount() - 1;
        EXPECT_EQ(lista->headerData(instalada, Qt::Horizontal).toString(), "INSTALADA");
        EXPECT_EQ(lista->headerData(instalada - 1, Qt::Horizontal).toString(), "VERSAO");
        int linhas = 0;
        for (int linha = 0; linha < lista->rowCount(); ++linha) {
            const bool doModulo = lista->index(linha, 2).data().toString() == modulo.programa;
            linhas += doModulo;
            EXPECT_EQ(lista->index(linha, instalada).data().toString(), doModulo ? "1.0.0.1" : "");
        }
        EXPECT_EQ(linhas, 2);
    }
    DMServer = nullptr;
}
