// The installation's operations one by one (perform, undo, check without writing) and the
// runner's keep-or-undo rule on a failure in the middle of a list.

#include "tests/support/RegistroCapturado.h"
#include "tests/support/SemPrivilegios.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/ZipTeste.h"

#include "installer/instalacao/PassosInstalacao.h"
#include "installer/operacoes/OperacoesArquivo.h"
#include "installer/operacoes/OperacoesSistema.h"
#include "installer/registro/Diario.h"

#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korva::instalador;

namespace {

// Records what the runner reports, in order.
class Registro : public ObservadorOperacoes {
public:
    void Inicia(std::size_t i, const Operacao &) override {
        eventos << QString("inicia %1").arg(i);
    }
    void Conclui(std::size_t i, const Operacao &) override {
        eventos << QString("conclui %1").arg(i);
    }
    void Falha(std::size_t i, const Operacao &, const QString &) override {
        eventos << QString("falha %1").arg(i);
    }
    void Desfaz(const Operacao &operacao) override { eventos << "desfaz " + operacao.Descricao(); }
    QStringList eventos;
};

mode_t Modo(const QString &host) {
    struct stat dados {};
    return ::stat(QFile::encodeName(host).constData(), &dados) == 0 ? dados.st_mode & 07777 : 0;
}

// Relative path -> mode and bytes of every file under a host folder.
QMap<QString, QByteArray> Estado(const QString &pasta) {
    QMap<QString, QByteArray> estado;
    for (const QString &nome : QDir(pasta).entryList(QDir::Files | QDir::Hidden)) {
        QFile arquivo(pasta + '/' + nome);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        estado.insert(nome,
                      QByteArray::number(Modo(arquivo.fileName()), 8) + ' ' + arquivo.readAll());
    }
    return estado;
}

// Performs like an operation writing one file, then dies as a killed run does, halfway.
class OpMorreNoMeio : public OperacaoArquivos {
public:
    // Of the files (host paths) it is about to write, it writes the first only.
    explicit OpMorreNoMeio(QStringList hosts) : hosts(std::move(hosts)) {}
    QString Descricao() const override { return "Morrer no meio"; }
    void executa() override {
        QList<korva::CaminhoLocal> arquivos;
        for (const QString &host : std::as_const(hosts))
            arquivos.append(korva::CaminhoLocal(host));
        copias.Guarda(arquivos);
        korva::GravaArquivo(korva::CaminhoLocal(hosts.first()), "pela metade");
        ::_exit(9);
    }
    std::optional<QString> verifica() const override { return std::nullopt; }

private:
    QStringList hosts;
};

// Deletes a file as the installer deletes its own archives, and dies before or after the file
// went.
class OpApagaEMorre : public OpApagaArquivo {
public:
    OpApagaEMorre(const QString &arquivo, bool depois)
        : OpApagaArquivo(korva::CaminhoWindows(arquivo)), arquivo(arquivo), depois(depois) {}
    void executa() override {
        if (depois)
            OpApagaArquivo::executa();
        else
            copias.Guarda(korva::NoHost(korva::CaminhoWindows(arquivo)));
        ::_exit(9);
    }

private:
    QString arquivo;
    bool depois;
};

// The exit code of a run in a child process that holds the journal of C:\\S, as a run does,
// and performs the lists that faz gives, in order: 9 when one of its operations ended the child
// the way a kill would.
int ExecucaoNoFilho(const std::function<std::vector<ListaOperacoes>()> &faz) {
    const pid_t filho = ::fork();
    if (filho < 0)
        return -1;
    if (filho == 0) {
        const auto diario = Diario::Abre(korva::CaminhoWindows("C:\\S"));
        ObservadorOperacoes nada;
        for (const ListaOperacoes &lista : faz())
            ExecutaOperacoes(lista, nada);
        ::_exit(0);
    }
    int estado = 0;
    return ::waitpid(filho, &estado, 0) == filho ? WEXITSTATUS(estado) : -1;
}

using OperacoesTest = UnidadesDeTeste;

} // namespace

TEST_F(OperacoesTest, GravarArquivoDesfeitoDevolveBytesEModoAnteriores) {
    raiz.grava("c/CONEXOES.INI", "anterior");
    ASSERT_TRUE(QFile::setPermissions(host('C', "CONEXOES.INI"), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ReadGroup));
    OpGravaArquivo substitui(korva::CaminhoWindows("C:\\CONEXOES.INI"), "novo", true);
    OpGravaArquivo novo(korva::CaminhoWindows("C:\\NOVO.INI"), "x", true);
    EXPECT_EQ(substitui.Descricao(), "Gravar o arquivo C:\\CONEXOES.INI (4 bytes)");
    for (Operacao *op : {static_cast<Operacao *>(&substitui), static_cast<Operacao *>(&novo)})
        op->executa();
    EXPECT_EQ(raiz.le("c/CONEXOES.INI"), "novo");
    EXPECT_EQ(Modo(host('C', "CONEXOES.INI")), mode_t(0640)) << "a replaced file keeps its mode";
    EXPECT_EQ(raiz.le("c/NOVO.INI"), "x");

    ASSERT_TRUE(QFile::setPermissions(host('C', "CONEXOES.INI"), QFileDevice::Permissions(0x6666)));
    substitui.desfaz();
    novo.desfaz();
    EXPECT_EQ(raiz.le("c/CONEXOES.INI"), "anterior");
    EXPECT_EQ(Modo(host('C', "CONEXOES.INI")), mode_t(0640));
    EXPECT_FALSE(QFileInfo::exists(host('C', "NOVO.INI"))) << "a new file goes";
}

TEST_F(OperacoesTest, CriarPastaDesfeitoSoRemoveOQueCriou) {
    QDir().mkpath(host('C', "KORVA"));
    OpCriaPasta existente(korva::CaminhoWindows("C:\\KORVA"));
    OpCriaPasta nova(korva::CaminhoWindows("C:\\KORVA\\JOQ"));
    existente.executa();
    nova.executa();
    EXPECT_TRUE(QFileInfo(host('C', "KORVA/JOQ")).isDir());
    nova.desfaz();
    existente.desfaz();
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/JOQ")));
    EXPECT_TRUE(QFileInfo(host('C', "KORVA")).isDir()) << "a folder that was there stays";

    OpCriaPasta semPai(korva::CaminhoWindows("C:\\NAO\\EXISTE"));
    EXPECT_THROW(semPai.executa(), korva::Erro) << "no intermediate folders";
}

// The check answers without writing anything: what would fail and why.
TEST_F(OperacoesTest, VerificaSemGravarNada) {
    raiz.grava("c/ARQUIVO", "um arquivo");
    QDir().mkpath(host('D', "SO-LEITURA"));
    QFile::setPermissions(host('D', "SO-LEITURA"), QFileDevice::Permissions(0x5555));
    ListaOperacoes lista;
    lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("C:\\KORVA")));
    lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("C:\\KORVA\\JOQ")));
    lista.push_back(std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("C:\\KORVA\\JOQ\\A.INI"),
                                                     "a", false));
    QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(host('C'), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(host('D'), QFileDevice::Permissions(0x7755));
    {
        SemPrivilegios semPrivilegios;
        EXPECT_EQ(VerificaOperacoes(lista), QStringList()) << "the folders made first count";
        lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("C:\\ARQUIVO")));
        lista.push_back(std::make_unique<OpGravaArquivo>(
            korva::CaminhoWindows("D:\\SO-LEITURA\\B.INI"), "b", false));
        lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("X:\\FORA")));
        const QStringList falhas = VerificaOperacoes(lista);
        ASSERT_EQ(falhas.size(), 3) << falhas.join('\n').toStdString();
        EXPECT_EQ(falhas[0], "Criar a pasta C:\\ARQUIVO: C:\\ARQUIVO existe e não é uma pasta");
        EXPECT_TRUE(falhas[1].startsWith("Gravar o arquivo D:\\SO-LEITURA\\B.INI (1 bytes): sem "
                                         "permissão de escrita"))
            << falhas[1].toStdString();
        EXPECT_TRUE(falhas[2].startsWith("Criar a pasta X:\\FORA: ")) << falhas[2].toStdString();
    }
    QFile::setPermissions(host('D', "SO-LEITURA"), QFileDevice::Permissions(0x7700));
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA"))) << "a check writes nothing";
}

// A failure in the middle: the failed operation and the performed ones whose rule says so are
// undone, newest first; the others stay; the runner reports each step.
TEST_F(OperacoesTest, FalhaNoMeioDesfazOQueARegraManda) {
    raiz.grava("c/CLIENTE.INI", "anterior");
    raiz.grava("c/BLOQUEIO", "um arquivo onde deveria haver uma pasta");
    ListaOperacoes lista;
    lista.push_back(std::make_unique<OpCriaPasta>(korva::CaminhoWindows("C:\\KORVA")));
    lista.push_back(
        std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("C:\\CLIENTE.INI"), "novo", true));
    lista.push_back(std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("C:\\KORVA\\FICA.INI"),
                                                     "fica", false));
    lista.push_back(
        std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("C:\\BLOQUEIO\\X.INI"), "x", true));
    lista.push_back(
        std::make_unique<OpGravaArquivo>(korva::CaminhoWindows("C:\\NUNCA.INI"), "n", true));
    Registro registro;
    const ResultadoOperacoes resultado = ExecutaOperacoes(lista, registro);
    EXPECT_FALSE(resultado.completo);
    EXPECT_EQ(resultado.executadas, 3u);
    EXPECT_TRUE(resultado.falha.contains("C:\\BLOQUEIO\\X.INI")) << resultado.falha.toStdString();
    EXPECT_EQ(
        registro.eventos,
        (QStringList{"inicia 0", "conclui 0", "inicia 1", "conclui 1", "inicia 2", "conclui 2",
                     "inicia 3", "falha 3", "desfaz Gravar o arquivo C:\\BLOQUEIO\\X.INI (1 bytes)",
                     "desfaz Gravar o arquivo C:\\CLIENTE.INI (4 bytes)"}));
    EXPECT_EQ(raiz.le("c/CLIENTE.INI"), "anterior");
    EXPECT_EQ(raiz.le("c/KORVA/FICA.INI"), "fica");
    EXPECT_FALSE(QFileInfo::exists(host('C', "NUNCA.INI")));
}

// Each file operation performs, tells what it wrote, and is undone to the previous bytes and
// modes (a new file removed); its kept copies go with it.
TEST_F(OperacoesTest, OperacoesDeArquivoDesfeitasDevolvemOEstadoAnterior) {
    const QString pasta = host('C', "S");
    QDir().mkpath(pasta);
    korva::teste::GravaZip(pasta + "/R.ZIP", {{"bin/A.DLL", "nova"}, {"B.DLL", "b"}});
    raiz.grava("c/S/A.DLL", "velha");
    raiz.grava("c/S/dbxconnections.ini", "[TONDERA]\r\nDatabase=x\r\n");
    raiz.grava("c/S/CONEXOES.INI", "[LOCAL - C]\r\nAplicação=x\r\n");
    raiz.grava("c/S/KORVA_CLIENTE.INI", "[CLIENTE]\r\nNOME_LOGIN=ana\r\n");
    for (const char *nome : {"A.DLL", "dbxconnections.ini", "KORVA_CLIENTE.INI"})
        ASSERT_TRUE(::chmod(QFile::encodeName(pasta + '/' + nome).constData(), 0640) == 0);

    const struct {
        const char *caso;
        std::function<std::unique_ptr<Operacao>()> cria;
        QStringList gravados;
        const char *arquivo; // a file the operation changes
        QByteArray depois;   // what it holds afterwards (empty: it is gone)
    } casos[] = {
        {"apagar",
         [] { return std::make_unique<OpApagaArquivo>(korva::CaminhoWindows("C:\\S\\R.ZIP")); },
         {},
         "R.ZIP",
         ""},
        {"descompactar",
         [] { return std::make_unique<OpDescompacta>(korva::CaminhoWindows("C:\\S"), "R.ZIP"); },
         {"C:\\S\\A.DLL", "C:\\S\\B.DLL"},
         "A.DLL",
         "nova"},
        {"ajustar as conexões",
         [] {
             return std::make_unique<OpAjustaConexoes>(korva::CaminhoWindows("C:\\S"),
                                                       Edicao::Falcira, GeracaoFirebird::Fb25,
                                                       "srv", "/b.fdb");
         },
         {"C:\\S\\CONEXOES.INI", "C:\\S\\dbxconnections.ini"},
         "dbxconnections.ini",
         "[FALCIRA]"},
        {"configuração do cliente",
         [] {
             return std::make_unique<OpGravaConfiguracaoCliente>(
                 korva::CaminhoWindows("C:\\S"), ConfiguracaoCliente{"Loja", "srv", "/b.fdb"});
         },
         {"C:\\S\\KORVA_CLIENTE.INI"},
         "KORVA_CLIENTE.INI",
         "[CLIENTE]\r\nAPELIDO=Loja"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QMap<QString, QByteArray> antes = Estado(pasta);
        {
            const std::unique_ptr<Operacao> operacao = c.cria();
            operacao->executa();
            QStringList gravados;
            for (const korva::CaminhoWindows &caminho : operacao->Gravados())
                gravados << caminho.texto();
            gravados.sort();
            EXPECT_EQ(gravados, c.gravados);
            const QByteArray agora = QFile::exists(pasta + '/' + c.arquivo)
                                         ? raiz.le(QString("c/S/") + c.arquivo)
                                         : QByteArray();
            EXPECT_TRUE(c.depois.isEmpty() ? agora.isEmpty() : agora.startsWith(c.depois))
                << agora.toStdString();
            operacao->desfaz();
            EXPECT_TRUE(operacao->Gravados().isEmpty());
        }
        EXPECT_EQ(Estado(pasta), antes);
    }
}

// The runtime list checks before anything is written: the folder it would write and the room
// the archive's entries declare.
TEST_F(OperacoesTest, ListaDoRuntimeVerificadaSemGravar) {
    korva::teste::GravaZip(host('C', "R.ZIP"), {{"A.DLL", "quatro"}, {"x/B.DLL", "b"}});
    QFile zip(host('C', "R.ZIP"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_EQ(TamanhoDeclarado(zip.readAll()), 7u);
    EXPECT_EQ(TamanhoDeclarado("não é um arquivo compactado"), 0u);

    QDir().mkpath(host('C', "S"));
    const ListaOperacoes runtime =
        OperacoesRuntime(korva::CaminhoWindows("C:\\S"), "ARQ_ZIP_NOVO", "novo.zip");
    EXPECT_EQ(VerificaOperacoes(runtime), QStringList());
    EXPECT_TRUE(QDir(host('C', "S")).isEmpty()) << "a check writes nothing";
    ASSERT_TRUE(QFile::setPermissions(host('C', "S"), QFileDevice::Permissions(0x5555)));
    {
        SemPrivilegios semPrivilegios;
        const QStringList falhas = VerificaOperacoes(runtime);
        EXPECT_EQ(falhas.size(), 3) << falhas.join('\n').toStdString();
    }
    QFile::setPermissions(host('C', "S"), QFileDevice::Permissions(0x7700));
}

// A run killed in the middle of an operation: the next run to open the journal undoes that
// operation (a file it had not yet replaced keeps no copy either) and the performed ones of its
// list that a failure undoes, keeps the others and the lists that had ended, logs each undo, and
// removes the journal when it ends.
TEST_F(OperacoesTest, ExecucaoMortaDesfeitaPelaSeguinte) {
    QDir().mkpath(host('C', "S"));
    raiz.grava("c/S/FICA.INI", "velho");
    raiz.grava("c/S/META.INI", "velho");
    raiz.grava("c/S/DEPOIS.INI", "velho");
    ASSERT_TRUE(::chmod(QFile::encodeName(host('C', "S/META.INI")).constData(), 0600) == 0);
    ASSERT_EQ(ExecucaoNoFilho([&] {
                  std::vector<ListaOperacoes> listas(2);
                  listas[0].push_back(std::make_unique<OpGravaArquivo>(
                      korva::CaminhoWindows("C:\\S\\ANTES.INI"), "a", true));
                  listas[1].push_back(std::make_unique<OpGravaArquivo>(
                      korva::CaminhoWindows("C:\\S\\FICA.INI"), "novo", false));
                  listas[1].push_back(std::make_unique<OpGravaArquivo>(
                      korva::CaminhoWindows("C:\\S\\NOVO.INI"), "n", true));
                  listas[1].push_back(std::make_unique<OpMorreNoMeio>(
                      QStringList{host('C', "S/META.INI"), host('C', "S/DEPOIS.INI")}));
                  return listas;
              }),
              9);
    ASSERT_TRUE(QFileInfo::exists(host('C', "S/KORVA_INSTALACAO.diario")));

    korva::teste::RegistroCapturado registro;
    {
        const auto diario = Diario::Abre(korva::CaminhoWindows("C:\\S"));
        EXPECT_EQ(raiz.le("c/S/META.INI"), "velho");
        EXPECT_EQ(Modo(host('C', "S/META.INI")), mode_t(0600));
        EXPECT_FALSE(QFileInfo::exists(host('C', "S/NOVO.INI")));
        EXPECT_EQ(raiz.le("c/S/FICA.INI"), "novo");
        EXPECT_EQ(raiz.le("c/S/ANTES.INI"), "a");
        EXPECT_EQ(raiz.le("c/S/DEPOIS.INI"), "velho");
    }
    EXPECT_EQ(QDir(host('C', "S")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"ANTES.INI", "DEPOIS.INI", "FICA.INI", "META.INI"}))
        << "no kept copy, no journal";
    const QString linhas = registro.linhas().join('\n');
    for (const char *linha : {"Desfazendo a execução interrompida: Morrer no meio",
                              "Desfazendo a execução interrompida: Gravar o arquivo "
                              "C:\\S\\NOVO.INI (1 bytes)"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(linha))) << linhas.toStdString();
    EXPECT_FALSE(linhas.contains("FICA.INI (4 bytes)")) << linhas.toStdString();
}

// A run killed while it deleted an archive it had written itself: the next run finishes the
// deletion, whether the kill came before or after the file went, rather than giving the archive
// back for no run to delete.
TEST_F(OperacoesTest, ApagarArquivoDoInstaladorTerminaAposAMorte) {
    QDir().mkpath(host('C', "S"));
    for (bool depois : {false, true}) {
        SCOPED_TRACE(depois ? "depois de apagar" : "antes de apagar");
        ASSERT_EQ(ExecucaoNoFilho([&] {
                      std::vector<ListaOperacoes> listas(1);
                      listas[0].push_back(std::make_unique<OpGravaArquivo>(
                          korva::CaminhoWindows("C:\\S\\M.ZIP"), "zip", false));
                      listas[0].push_back(std::make_unique<OpApagaEMorre>("C:\\S\\M.ZIP", depois));
                      return listas;
                  }),
                  9);

        korva::teste::RegistroCapturado registro;
        Diario::Abre(korva::CaminhoWindows("C:\\S"));
        EXPECT_EQ(QDir(host('C', "S")).entryList(QDir::Files | QDir::Hidden), QStringList())
            << "no archive, no kept copy, no journal";
        EXPECT_TRUE(registro.linhas().join('\n').contains(
            "Concluindo a execução interrompida: Apagar o arquivo C:\\S\\M.ZIP"))
            << registro.linhas().join('\n').toStdString();
    }
}

// A run killed while it wrote the installation's record, which is written outside the
// operations (an installation writes it after its journal went), leaves the writer's fresh file:
// the next run that opens the journal removes it, and nothing else.
TEST_F(OperacoesTest, RegistroPelaMetadeSaiNaSeguinte) {
    QDir().mkpath(host('C', "S"));
    raiz.grava("c/S/KORVA_INSTALACAO.json", "{}");
    raiz.grava("c/S/.KORVA_INSTALACAO.json.k3x9q2", "{\"edi");
    raiz.grava("c/S/.NOTAS.TXT.k3x9q2", "de outro programa");
    Diario::Abre(korva::CaminhoWindows("C:\\S"));
    EXPECT_EQ(QDir(host('C', "S")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".NOTAS.TXT.k3x9q2", "KORVA_INSTALACAO.json"}));
}

// One run at a time: a second one on the same system folder waits, then gives up.
TEST_F(OperacoesTest, UmaExecucaoPorVez) {
    QDir().mkpath(host('C', "S"));
    auto primeira = Diario::Abre(korva::CaminhoWindows("C:\\S"));
    try {
        Diario::Abre(korva::CaminhoWindows("C:\\S"));
        ADD_FAILURE() << "two runs at once";
    } catch (const ErroEmExecucao &erro) {
        EXPECT_EQ(erro.mensagem(), "Outra execução do instalador está em andamento na pasta "
                                   "C:\\S.\r\nAguarde o fim dela e execute o instalador "
                                   "novamente.");
    }
    primeira.reset();
    EXPECT_NO_THROW(Diario::Abre(korva::CaminhoWindows("C:\\S")))
        << "a journal removed by the run that held it";
}
