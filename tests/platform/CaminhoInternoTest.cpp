#include "platform/CaminhoInterno.h"

#include "tests/support/UnidadesDeTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korva;

namespace {

QByteArray Nativo(const QString &host) {
    return QFile::encodeName(host);
}

void Link(const QString &alvo, const QString &nome) {
    ASSERT_EQ(::symlink(Nativo(alvo).constData(), Nativo(nome).constData()), 0)
        << nome.toStdString();
}

} // namespace

// Texts read back from a file name a path inside the folder, or nothing at all.
TEST(CaminhoInternoTest, TextoViraNomesDentroDaPasta) {
    struct Caso {
        QString texto;
        QStringList nomes; // empty: refused
    };
    const Caso casos[] = {
        {"KORVA_CLIENTE.INI", {"KORVA_CLIENTE.INI"}},
        {"BIN\\libKorva.so", {"BIN", "libKorva.so"}},
        {"BIN//sub/a.dll", {"BIN", "sub", "a.dll"}},
        {"x\\", {"x"}},
        {"", {}},
        {"\\", {}},
        {"\\etc\\passwd", {}},
        {"/etc/passwd", {}},
        {"D:\\KORVA\\x", {}},
        {"d:x", {}},
        {"..", {}},
        {"a\\..\\..\\b", {}},
        {"a/./b", {}},
        {QString("a") + QChar(0) + "b", {}},
        {QString(NAME_MAX + 1, 'a'), {}},
        {QString(NAME_MAX, 'a'), {QString(NAME_MAX, 'a')}},
    };
    for (const Caso &caso : casos) {
        const auto caminho = CaminhoInterno::De(caso.texto);
        EXPECT_EQ(caminho ? caminho->nomes() : QStringList(), caso.nomes)
            << caso.texto.toStdString();
    }
    EXPECT_THROW(CaminhoInterno("..\\x"), ErroCaminhoInterno);
    EXPECT_EQ(CaminhoInterno("BIN/a.dll").comSufixo(".korva-anterior").texto(),
              "BIN\\a.dll.korva-anterior");
    EXPECT_EQ(CaminhoInterno("BIN/a.dll").pai(), CaminhoInterno("BIN"));
    EXPECT_FALSE(CaminhoInterno("a.dll").pai());
}

TEST(CaminhoInternoTest, AbaixoDaPastaSemDistinguirCaixa) {
    const CaminhoWindows pasta("D:\\KORVA\\FALCIRA");
    struct Caso {
        QString caminho;
        QString tail; // empty: not below
    };
    const Caso casos[] = {
        {"D:\\KORVA\\FALCIRA\\X\\a.dll", "X\\a.dll"},
        {"d:/korva/falcira/a.dll", "a.dll"},
        {"D:\\KORVA\\FALCIRA", ""},
        {"D:\\KORVA\\FALCIRAX\\a.dll", ""},
        {"D:\\KORVA\\FALCIRA\\..\\..\\x", ""},
        {"C:\\KORVA\\FALCIRA\\a.dll", ""},
        {"/srv/d/KORVA/FALCIRA/a.dll", ""},
    };
    for (const Caso &caso : casos) {
        const auto abaixo = Abaixo(pasta, CaminhoWindows(caso.caminho));
        EXPECT_EQ(abaixo ? abaixo->texto() : QString(), caso.tail) << caso.caminho.toStdString();
    }
}

// Every call beneath a folder, with openat2 and with the walk that stands in for it.
class PastaAbertaTest : public UnidadesDeTeste, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        UsaOpenat2(GetParam());
        QDir().mkpath(host('D', "KORVA/FALCIRA/BIN"));
        QDir().mkpath(host('C', "fora"));
        raiz.grava("c/fora/canario", "canario");
        raiz.grava("d/KORVA/FALCIRA/BIN/a.dll", "a");
    }
    void TearDown() override {
        UsaOpenat2(true);
        UnidadesDeTeste::TearDown();
    }
    PastaAberta Sistema() const {
        return PastaAberta::DaUnidade(CaminhoWindows("D:\\KORVA\\FALCIRA"));
    }
};

TEST_P(PastaAbertaTest, NenhumLinkLevaParaFora) {
    Link(host('C', "fora"), host('D', "KORVA/FALCIRA/ligada"));
    Link(host('C', "fora/canario"), host('D', "KORVA/FALCIRA/BIN/b.dll"));
    const PastaAberta pasta = Sistema();

    // A link refused on the way: ELOOP, or ENOTDIR where the kernel looks for a folder there.
    const auto recusado = [](int erro) { return erro == ELOOP || erro == ENOTDIR; };
    struct stat dados {};
    EXPECT_FALSE(pasta.Abre(CaminhoInterno("ligada/canario"), O_RDONLY).valido());
    EXPECT_PRED1(recusado, errno);
    EXPECT_FALSE(pasta.AbreLeitura(CaminhoInterno("BIN/b.dll")).valido());
    EXPECT_FALSE(pasta.Abre(CaminhoInterno("BIN/b.dll"), O_WRONLY | O_TRUNC).valido());
    EXPECT_PRED1(recusado, pasta.Apaga(CaminhoInterno("ligada/canario")));
    EXPECT_PRED1(recusado, pasta.Renomeia(CaminhoInterno("ligada/canario"), CaminhoInterno("x")));
    EXPECT_PRED1(recusado, pasta.CriaPasta(CaminhoInterno("ligada/nova")));
    EXPECT_THROW(pasta.AbrePasta(CaminhoInterno("ligada")), ErroCaminhoInterno);
    // A link named itself is the link: removing it leaves its target alone.
    EXPECT_EQ(pasta.Estado(CaminhoInterno("BIN/b.dll"), dados), 0);
    EXPECT_TRUE(S_ISLNK(dados.st_mode));
    EXPECT_EQ(pasta.Apaga(CaminhoInterno("BIN/b.dll")), 0);
    EXPECT_EQ(raiz.le("c/fora/canario"), "canario");
    EXPECT_TRUE(QFileInfo::exists(host('C', "fora")));
}

TEST_P(PastaAbertaTest, OperacoesDentroDaPasta) {
    const PastaAberta pasta = Sistema();
    EXPECT_EQ(pasta.CriaPasta(CaminhoInterno("BIN/nova")), 0);
    {
        const Descritor novo =
            pasta.Abre(CaminhoInterno("BIN/nova/x.txt"), O_WRONLY | O_CREAT | O_EXCL, 0640);
        ASSERT_TRUE(novo.valido());
        ASSERT_EQ(::write(novo.fd(), "xyz", 3), 3);
    }
    struct stat dados {};
    const Descritor lido = pasta.AbreLeitura(CaminhoInterno("BIN\\nova\\x.txt"), &dados);
    ASSERT_TRUE(lido.valido());
    EXPECT_EQ(dados.st_size, 3);
    EXPECT_EQ(pasta.Renomeia(CaminhoInterno("BIN/nova/x.txt"), CaminhoInterno("BIN/y.txt")), 0);
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/BIN/y.txt"), "xyz");
    EXPECT_EQ(pasta.Apaga(CaminhoInterno("BIN/y.txt")), 0);
    EXPECT_EQ(pasta.ApagaPasta(CaminhoInterno("BIN/nova")), 0);
    EXPECT_EQ(pasta.Apaga(CaminhoInterno("BIN/y.txt")), ENOENT);
    EXPECT_EQ(pasta.Exibe(CaminhoInterno("BIN/a.dll")).texto(), "D:\\KORVA\\FALCIRA\\BIN\\a.dll");
    EXPECT_TRUE(pasta.Entradas().contains("BIN"));
}

// A FIFO, a device or a folder in a file's place is never read, and opening it never waits.
TEST_P(PastaAbertaTest, SoArquivoComumELidoSemEsperar) {
    ASSERT_EQ(::mkfifo(Nativo(host('D', "KORVA/FALCIRA/fila")).constData(), 0666), 0);
    Link("/dev/zero", host('D', "KORVA/FALCIRA/zero"));
    const PastaAberta pasta = Sistema();
    const auto inicio = std::chrono::steady_clock::now();
    for (const char *nome : {"fila", "zero", "BIN"}) {
        EXPECT_FALSE(pasta.AbreLeitura(CaminhoInterno(nome)).valido()) << nome;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_TRUE(pasta.AbreLeitura(CaminhoInterno("BIN/a.dll")).valido());
}

// The letter case resolved the Windows way inside the folder: the exact name, else the one
// entry equal without case; two such entries name no one file.
TEST_P(PastaAbertaTest, CaixaResolvidaDentroDaPasta) {
    QDir().mkpath(host('D', "KORVA/FALCIRA/Dup"));
    QDir().mkpath(host('D', "KORVA/FALCIRA/DUP"));
    Link(host('C', "fora"), host('D', "KORVA/FALCIRA/links"));
    const PastaAberta pasta = Sistema();
    struct Caso {
        QString pedido;
        Resolucao estado;
        QString resolvido; // for Existe and NaoExiste
    };
    const Caso casos[] = {
        {"BIN/a.dll", Resolucao::Existe, "BIN\\a.dll"},
        {"bin\\A.DLL", Resolucao::Existe, "BIN\\a.dll"},
        {"bin\\novo.dll", Resolucao::NaoExiste, "BIN\\novo.dll"},
        {"dup\\x", Resolucao::Ambigua, ""},
        {"Dup\\x", Resolucao::NaoExiste, "Dup\\x"},
        // A differently cased link is matched as the entry it is, never followed.
        {"LINKS\\canario", Resolucao::NaoExiste, "links\\canario"},
    };
    for (const Caso &caso : casos) {
        CaminhoInterno resolvido(caso.pedido);
        EXPECT_EQ(pasta.Resolve(CaminhoInterno(caso.pedido), resolvido), caso.estado)
            << caso.pedido.toStdString();
        if (caso.estado != Resolucao::Ambigua) {
            EXPECT_EQ(resolvido.texto(), caso.resolvido) << caso.pedido.toStdString();
        }
    }
    CaminhoInterno resolvido("x");
    pasta.Resolve(CaminhoInterno("LINKS\\canario"), resolvido);
    EXPECT_FALSE(pasta.AbreLeitura(resolvido).valido());
}

// The system folder is reached from the drive's root without a link on the way; the error
// names the Windows path that holds the link.
TEST_P(PastaAbertaTest, LinkACaminhoDaPastaERecusado) {
    QDir().mkpath(host('C', "KORVA/JOQ"));
    Link(host('C', "KORVA"), host('D', "OUTRA"));
    try {
        PastaAberta::DaUnidade(CaminhoWindows("D:\\OUTRA\\JOQ"));
        FAIL() << "a link on the way was followed";
    } catch (const ErroLinkNoCaminho &erro) {
        EXPECT_EQ(erro.link.texto(), "D:\\OUTRA");
        EXPECT_EQ(erro.mensagem(),
                  "D:\\OUTRA é um link: o instalador não segue links a caminho de D:\\OUTRA\\JOQ.");
    }
    try {
        PastaAberta::DaUnidade(CaminhoWindows("D:\\KORVA\\TONDERA"));
        FAIL() << "a missing folder was opened";
    } catch (const ErroCaminhoInterno &erro) {
        EXPECT_EQ(erro.codigo, ENOENT);
    }
    EXPECT_THROW(PastaAberta::DaUnidade(CaminhoWindows("D:\\KORVA\\..\\..\\x")),
                 ErroCaminhoInterno);
    EXPECT_EQ(Sistema().exibida().texto(), "D:\\KORVA\\FALCIRA");
}

INSTANTIATE_TEST_SUITE_P(ComEsemOpenat2, PastaAbertaTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "openat2" : "caminhada"; });
