#include "tests/support/UnidadesDeTeste.h"

#include "platform/Unidades.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace korva;

namespace {

using CaminhoTest = UnidadesDeTeste;

QString ComNulo(const QString &antes) {
    return antes + QChar(0) + "x";
}

} // namespace

// One separator at the seam, whatever the two sides bring; a Windows path shown for a host path
// grows with "\".
TEST_F(CaminhoTest, JuncaoPoeUmSoSeparador) {
    struct Juncao {
        QString base, nome, esperado;
    };
    const Juncao windows[] = {
        {"D:\\KORVA", "UPDATE", "D:\\KORVA\\UPDATE"},
        {"D:\\KORVA\\", "UPDATE", "D:\\KORVA\\UPDATE"},
        {"D:/KORVA/", "\\\\UPDATE", "D:/KORVA/UPDATE"},
        {"C:", "KORVA", "C:\\KORVA"},
        {"D:\\KORVA", "", "D:\\KORVA"},
        {"", "KORVA.INI", "KORVA.INI"},
    };
    for (const auto &c : windows)
        EXPECT_EQ((CaminhoWindows(c.base) / c.nome).texto(), c.esperado) << c.base.toStdString();

    const Juncao locais[] = {
        {"/srv/c", "a.txt", "/srv/c/a.txt"},
        {"/srv/c/", "//a.txt", "/srv/c/a.txt"},
        {"/", "etc", "/etc"},
        {"/srv", "a\\b", "/srv/a\\b"}, // "\" is an ordinary character on the host
    };
    for (const auto &c : locais) {
        const CaminhoLocal junto = CaminhoLocal(c.base) / c.nome;
        EXPECT_EQ(junto.texto(), c.esperado) << c.base.toStdString();
        EXPECT_EQ(junto.exibido(), c.esperado);
    }

    const CaminhoLocal update = NoHost(CaminhoWindows("D:\\KORVA")) / "FALCIRA/antigo.zip";
    EXPECT_EQ(update.texto(), host('D', "KORVA/FALCIRA/antigo.zip"));
    EXPECT_EQ(update.exibido(), "D:\\KORVA\\FALCIRA\\antigo.zip");
    EXPECT_EQ(update.nativo(), QFile::encodeName(host('D', "KORVA/FALCIRA/antigo.zip")));
}

// ".." joined to a Windows path is resolved by the drive table, never above the drive's root;
// a letter the table lacks names no host file.
TEST_F(CaminhoTest, ConversaoResolveSubidaERecusaOQueSaiDaUnidade) {
    EXPECT_EQ(NoHost(CaminhoWindows("C:\\KORVA\\TEMP") / ".."),
              NoHost(CaminhoWindows("C:\\KORVA")));
    EXPECT_EQ(NoHost(CaminhoWindows("C:\\KORVA\\TEMP") / "..").texto(), host('C', "KORVA"));
    const struct {
        CaminhoWindows caminho;
        QString mensagem;
    } recusados[] = {
        {CaminhoWindows("C:\\KORVA") / "..\\..\\etc", "sai da raiz da unidade C:"},
        {CaminhoWindows("d:/KORVA") / "../../c", "sai da raiz da unidade D:"},
        {CaminhoWindows("X:\\KORVA") / "UPDATE", "A unidade X: não está disponível"},
    };
    for (const auto &c : recusados) {
        try {
            NoHost(c.caminho);
            ADD_FAILURE() << c.caminho.texto().toStdString() << " aceito";
        } catch (const ErroUnidade &erro) {
            EXPECT_TRUE(erro.mensagem().contains(c.mensagem)) << erro.mensagem().toStdString();
        }
    }
}

// A NUL would cut the name the system sees short: refused wherever it enters a path.
TEST_F(CaminhoTest, NuloEhRecusadoEmTodaEntrada) {
    const std::function<void()> entradas[] = {
        [] { CaminhoWindows(ComNulo("C:\\KORVA\\b.txt")); },
        [] { CaminhoLocal(ComNulo("/tmp/b.txt")); },
        [] { CaminhoWindows("C:\\KORVA") / ComNulo("b.txt"); },
        [] { CaminhoLocal("/tmp") / ComNulo("b.txt"); },
        [] { NoHost(CaminhoWindows("C:\\KORVA")) / ComNulo("b.txt"); },
    };
    for (const auto &entrada : entradas) {
        try {
            entrada();
            ADD_FAILURE() << "nulo aceito";
        } catch (const ErroUnidade &erro) {
            EXPECT_TRUE(erro.mensagem().contains("caractere nulo"))
                << erro.mensagem().toStdString();
            EXPECT_FALSE(erro.mensagem().contains(QChar(0)));
        }
    }
}

// Windows paths are equal without regard to case or separator kind; host paths are equal when
// they name the same text on the host, whatever text they are shown by.
TEST_F(CaminhoTest, Igualdade) {
    const struct {
        QString a, b;
        bool igual;
    } windows[] = {
        {"D:\\KORVA\\Update", "d:/korva/UPDATE", true},
        {"D:\\KORVA\\AÇÃO", "d:\\korva\\ação", true},
        {"D:\\KORVA\\UPDATE", "D:\\KORVA\\UPDATE2", false},
        {"C:\\KORVA", "D:\\KORVA", false},
    };
    for (const auto &c : windows) {
        EXPECT_EQ(CaminhoWindows(c.a) == CaminhoWindows(c.b), c.igual) << c.a.toStdString();
        if (c.igual) {
            EXPECT_EQ(qHash(CaminhoWindows(c.a)), qHash(CaminhoWindows(c.b)));
        }
    }
    const CaminhoLocal convertido = NoHost(CaminhoWindows("D:\\KORVA"));
    EXPECT_EQ(convertido, CaminhoLocal(host('D', "KORVA")));
    EXPECT_EQ(qHash(convertido), qHash(CaminhoLocal(host('D', "KORVA"))));
    EXPECT_NE(CaminhoLocal("/srv/A"), CaminhoLocal("/srv/a"));
}
