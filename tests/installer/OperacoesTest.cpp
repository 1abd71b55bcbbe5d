// The installation's operations one by one (perform, undo, check without writing) and the
// runner's keep-or-undo rule on a failure in the middle of a list.

#include "OperacoesArquivo.h"

#include "Erro.h"

#include "SemPrivilegios.h"
#include "UnidadesDeTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Records what the runner reports, in order.
class Registro : public ObservadorOperacoes {
public:
    // Each callback appends one line tagged with the operation's index, so a test can compare the
    // whole sequence of calls at once; the failure text passed to Falha is not kept.
    void Inicia(std::size_t i, const Operacao &) override {
        eventos << QString("inicia %1").arg(i);
    }
    void Conclui(std::size_t i, const Operacao &) override {
        eventos << QString("conclui %1").arg(i);
    }
    void Falha(std::size_t i, const Operacao &, const QString &) override {
        eventos << QString("falha %1").arg(i);
    }
    // Undo events carry the operation's description instead of an index, so the expected list
    // names exactly which operation was undone.
    void Desfaz(const Operacao &operacao) override { eventos << "desfaz " + operacao.Descricao(); }
    QStringList eventos;
};

// Returns the permission bits of a host path, setuid, setgid and sticky included, or 0 when stat
// fails, so an absent file reads as mode 0; stat follows symlinks.
mode_t Modo(const QString &host) {
    struct stat dados {};
    return ::stat(QFile::encodeName(host).constData(), &dados) == 0 ? dados.st_mode & 07777 : 0;
}

using OperacoesTest = UnidadesDeTeste;

} // namespace

TEST_F(OperacoesTest, GravarArquivoDesfeitoDevolveBytesEModoAnteriores) {
    raiz.grava("c/CONEXOES.INI", "anterior");
    // ReadOwner, WriteOwner and ReadGroup give mode 0640, the mode the replaced file must still
    // have after executing and again after undoing.
    ASSERT_TRUE(QFile::setPermissions(host('C', "CONEXOES.INI"), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ReadGroup));
    OpGravaArquivo substitui("C:\\CONEXOES.INI", "novo", true);
    OpGravaArquivo novo("C:\\NOVO.INI", "x", true);
    // The byte count in the description is the size of the new content: "novo" has 4 bytes.
    EXPECT_EQ(substitui.Descricao(), "Gravar o arquivo C:\\CONEXOES.INI (4 bytes)");
    // Both operations run through the base class pointer, so executa is reached by virtual
    // dispatch.
    for (Operacao *op : {static_cast<Operacao *>(&substitui), static_cast<Operacao *>(&novo)})
        op->executa();
    EXPECT_EQ(raiz.le("c/CONEXOES.INI"), "novo");
    EXPECT_EQ(Modo(host('C', "CONEXOES.INI")), mode_t(0640)) << "a replaced file keeps its mode";
    EXPECT_EQ(raiz.le("c/NOVO.INI"), "x");

    // Changing the mode after executing, here to read-write for everyone, shows that undo restores
    // the mode recorded before the write rather than keeping the current one.
    ASSERT_TRUE(QFile::setPermissions(host('C', "CONEXOES.INI"), QFileDevice::Permissions(0x6666)));
    substitui.desfaz();
    novo.desfaz();
    EXPECT_EQ(raiz.le("c/CONEXOES.INI"), "anterior");
    EXPECT_EQ(Modo(host('C', "CONEXOES.INI")), mode_t(0640));
    EXPECT_FALSE(QFileInfo::exists(host('C', "NOVO.INI"))) << "a new file goes";
}

TEST_F(OperacoesTest, CriarPastaDesfeitoSoRemoveOQueCriou) {
    QDir().mkpath(host('C', "KORVA"));
    OpCriaPasta existente("C:\\KORVA");
    OpCriaPasta nova("C:\\KORVA\\JOQ");
    // Executing on a folder that already exists succeeds without error; undoing it must then leave
    // the folder in place, while undoing the one actually created removes JOQ.
    existente.executa();
    nova.executa();
    EXPECT_TRUE(QFileInfo(host('C', "KORVA/JOQ")).isDir());
    nova.desfaz();
    existente.desfaz();
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/JOQ")));
    EXPECT_TRUE(QFileInfo(host('C', "KORVA")).isDir()) << "a folder that was there stays";

    // Only the last level is created: C:\NAO is absent, so executa throws instead of making it.
    OpCriaPasta semPai("C:\\NAO\\EXISTE");
    EXPECT_THROW(semPai.executa(), korva::Erro) << "no intermediate folders";
}

// The check answers without writing anything: what would fail and why.
TEST_F(OperacoesTest, VerificaSemGravarNada) {
    raiz.grava("c/ARQUIVO", "um arquivo");
    // SO-LEITURA gets read and execute for all and no write, the refusal the check must report for
    // B.INI.
    QDir().mkpath(host('D', "SO-LEITURA"));
    QFile::setPermissions(host('D', "SO-LEITURA"), QFileDevice::Permissions(0x5555));
    ListaOperacoes lista;
    lista.push_back(std::make_unique<OpCriaPasta>("C:\\KORVA"));
    lista.push_back(std::make_unique<OpCriaPasta>("C:\\KORVA\\JOQ"));
    lista.push_back(std::make_unique<OpGravaArquivo>("C:\\KORVA\\JOQ\\A.INI", "a", false));
    // C becomes writable by everyone while the root and D keep write for the owner only, so the
    // folders planned on C pass the check whatever user runs it.
    QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(host('C'), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(host('D'), QFileDevice::Permissions(0x7755));
    {
        // The checks run while this object lives; it goes out of scope before SO-LEITURA gets
        // write permission back.
        SemPrivilegios semPrivilegios;
        EXPECT_EQ(VerificaOperacoes(lista), QStringList()) << "the folders made first count";
        lista.push_back(std::make_unique<OpCriaPasta>("C:\\ARQUIVO"));
        lista.push_back(std::make_unique<OpGravaArquivo>("D:\\SO-LEITURA\\B.INI", "b", false));
        lista.push_back(std::make_unique<OpCriaPasta>("X:\\FORA"));
        // The three failures come back in list order, each as the operation's description, a colon
        // and the reason; for the X: path only that prefix is fixed.
        const QStringList falhas = VerificaOperacoes(lista);
        ASSERT_EQ(falhas.size(), 3) << falhas.join('\n').toStdString();
        EXPECT_EQ(falhas[0], "Criar a pasta C:\\ARQUIVO: C:\\ARQUIVO existe e não é uma pasta");
        EXPECT_TRUE(falhas[1].startsWith("Gravar o arquivo D:\\SO-LEITURA\\B.INI (1 bytes): sem "
                                         "permissão de escrita"))
            << falhas[1].toStdString();
        EXPECT_TRUE(falhas[2].startsWith("Criar a pasta X:\\FORA: ")) << falhas[2].toStdString();
    }
    // Gives the owner write access back on SO-LEITURA once the checks are done.
    QFile::setPermissions(host('D', "SO-LEITURA"), QFileDevice::Permissions(0x7700));
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA"))) << "a check writes nothing";
}

// A failure in the middle: the operations whose rule says so are undone, newest first; the
// others stay; the runner reports each step.
TEST_F(OperacoesTest, FalhaNoMeioDesfazOQueARegraManda) {
    raiz.grava("c/CLIENTE.INI", "anterior");
    raiz.grava("c/BLOQUEIO", "um arquivo onde deveria haver uma pasta");
    ListaOperacoes lista;
    lista.push_back(std::make_unique<OpCriaPasta>("C:\\KORVA"));
    lista.push_back(std::make_unique<OpGravaArquivo>("C:\\CLIENTE.INI", "novo", true));
    lista.push_back(std::make_unique<OpGravaArquivo>("C:\\KORVA\\FICA.INI", "fica", false));
    // BLOQUEIO is a file, so writing X.INI inside it fails at index 3 and NUNCA.INI at index 4
    // never starts.
    lista.push_back(std::make_unique<OpGravaArquivo>("C:\\BLOQUEIO\\X.INI", "x", true));
    lista.push_back(std::make_unique<OpGravaArquivo>("C:\\NUNCA.INI", "n", true));
    Registro registro;
    // Operations whose third argument is true are undone on failure; KORVA and FICA.INI stay, and
    // the failing operation is reported with falha but not undone.
    const ResultadoOperacoes resultado = ExecutaOperacoes(lista, registro);
    EXPECT_FALSE(resultado.completo);
    // executadas counts only the operations that concluded before the failure: indices 0, 1 and 2.
    EXPECT_EQ(resultado.executadas, 3u);
    EXPECT_TRUE(resultado.falha.contains("C:\\BLOQUEIO\\X.INI")) << resultado.falha.toStdString();
    EXPECT_EQ(registro.eventos, (QStringList{"inicia 0", "conclui 0", "inicia 1", "conclui 1",
                                             "inicia 2", "conclui 2", "inicia 3", "falha 3",
                                             "desfaz Gravar o arquivo C:\\CLIENTE.INI (4 bytes)"}));
    EXPECT_EQ(raiz.le("c/CLIENTE.INI"), "anterior");
    EXPECT_EQ(raiz.le("c/KORVA/FICA.INI"), "fica");
    EXPECT_FALSE(QFileInfo::exists(host('C', "NUNCA.INI")));
}
