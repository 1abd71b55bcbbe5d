#include "AreaTrabalho.h"
#include "Erro.h"

#include "PastaTemporaria.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace korva;

namespace {

// Sets an environment variable (or removes it) for the life of the object.
class Ambiente {
public:
    Ambiente(const char *nome, const std::optional<QString> &valor)
        : nome(nome),
          anterior(qEnvironmentVariableIsSet(nome) ? std::optional<QByteArray>(qgetenv(nome))
                                                   : std::nullopt) {
        if (valor)
            qputenv(nome, QFile::encodeName(*valor));
        else
            qunsetenv(nome);
    }
    ~Ambiente() {
        if (anterior)
            qputenv(nome, *anterior);
        else
            qunsetenv(nome);
    }
    Ambiente(const Ambiente &) = delete;
    Ambiente &operator=(const Ambiente &) = delete;

private:
    const char *nome;
    std::optional<QByteArray> anterior;
};

struct CasoPasta {
    const char *descricao;
    bool configuracaoNoAmbiente; // XDG_CONFIG_HOME set; else the default $HOME/.config
    const char *userDirs;        // nullptr: no user-dirs.dirs
    const char *esperada;        // "~" stands for $HOME
};

void PrintTo(const CasoPasta &c, std::ostream *os) {
    *os << c.descricao;
}

class PastaAreaTrabalhoTest : public ::testing::TestWithParam<CasoPasta> {};

} // namespace

TEST_P(PastaAreaTrabalhoTest, SegueUserDirsOuUsaDesktop) {
    const CasoPasta &c = GetParam();
    teste::PastaTemporaria pasta;
    const QString home = pasta.arquivo("casa");
    const QString configuracao =
        c.configuracaoNoAmbiente ? pasta.arquivo("config") : home + "/.config";
    QDir().mkpath(configuracao);
    if (c.userDirs)
        pasta.grava(QDir(pasta.caminho()).relativeFilePath(configuracao + "/user-dirs.dirs"),
                    c.userDirs);
    Ambiente casa("HOME", home);
    Ambiente xdg("XDG_CONFIG_HOME",
                 c.configuracaoNoAmbiente ? std::optional<QString>(configuracao) : std::nullopt);
    EXPECT_EQ(PastaAreaTrabalho(), QString::fromUtf8(c.esperada).replace("~", home)) << c.descricao;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PastaAreaTrabalhoTest,
    ::testing::Values(
        CasoPasta{"relativa a $HOME", true,
                  "# gerado\nXDG_DOWNLOAD_DIR=\"$HOME/Baixar\"\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n",
                  "~/Área de Trabalho"},
        CasoPasta{"na configuração padrão", false, "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n", "~/Mesa"},
        CasoPasta{"absoluta, sem aspas, a última vale", true,
                  "XDG_DESKTOP_DIR=\"$HOME/Antiga\"\n  XDG_DESKTOP_DIR = /srv/mesa/ \n",
                  "/srv/mesa"},
        CasoPasta{"a própria pasta pessoal", true, "XDG_DESKTOP_DIR=\"$HOME\"\n", "~"},
        CasoPasta{"com aspas escapadas", true, "XDG_DESKTOP_DIR=\"$HOME/a \\\"b\\\"\"\n",
                  "~/a \"b\""},
        CasoPasta{"relativa é ignorada", true, "XDG_DESKTOP_DIR=\"Desktop2\"\n", "~/Desktop"},
        CasoPasta{"comentada", true, "#XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n", "~/Desktop"},
        CasoPasta{"outra chave com o mesmo começo", true, "XDG_DESKTOP_DIRX=\"/x\"\n", "~/Desktop"},
        CasoPasta{"sem arquivo", true, nullptr, "~/Desktop"},
        CasoPasta{"sem arquivo na configuração padrão", false, nullptr, "~/Desktop"}));

TEST(AreaTrabalhoLancador, GravaUmLancadorExecutavel) {
    teste::PastaTemporaria pasta;
    const QString mesa = pasta.arquivo("Área de Trabalho/nova");
    ASSERT_NO_THROW(CriaLancador(mesa, "Falcira Gestão", "/srv/korva/c/KORVA/FALCIRA/GESTAO.EXE",
                                 "/srv/korva/c/KORVA/FALCIRA/"));
    const QString lancador = mesa + "/Falcira Gestão.desktop";
    EXPECT_EQ(QString::fromUtf8(pasta.le(QDir(pasta.caminho()).relativeFilePath(lancador))),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Falcira Gestão\n"
              "Exec=\"/srv/korva/c/KORVA/FALCIRA/GESTAO.EXE\"\n"
              "Path=/srv/korva/c/KORVA/FALCIRA/\n"
              "Terminal=false\n");
    struct stat dados;
    ASSERT_EQ(stat(QFile::encodeName(lancador).constData(), &dados), 0);
    EXPECT_EQ(dados.st_mode & 07777, 0755u);
    EXPECT_EQ(QDir(mesa).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"Falcira Gestão.desktop"}));
}

TEST(AreaTrabalhoLancador, AspasDoExecEEscapesDoFormato) {
    teste::PastaTemporaria pasta;
    ASSERT_NO_THROW(CriaLancador(pasta.caminho(), " Dois\nnomes", "/opt/Meu App/a\"b$c\\d%e`f",
                                 "/opt/Meu App\\"));
    EXPECT_EQ(QString::fromUtf8(pasta.le(" Dois\nnomes.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=\\sDois\\nnomes\n"
              "Exec=\"/opt/Meu App/a\\\\\"b\\\\$c\\\\\\\\d%%e\\\\`f\"\n"
              "Path=/opt/Meu App\\\\\n"
              "Terminal=false\n");
}

TEST(AreaTrabalhoLancador, SubstituiOExistenteENaoSaiDaPasta) {
    teste::PastaTemporaria pasta;
    const QString mesa = pasta.arquivo("mesa");
    pasta.grava("mesa/a_b.desktop", "antigo");
    ASSERT_NO_THROW(CriaLancador(mesa, "a/b", "/x/PROG", "/x"));
    EXPECT_TRUE(pasta.le("mesa/a_b.desktop").startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(pasta.le("mesa/a_b.desktop").contains("\nName=a/b\n"));
    ASSERT_NO_THROW(CriaLancador(mesa, "../fora", "/x/PROG", "/x"));
    EXPECT_TRUE(QFileInfo::exists(mesa + "/.._fora.desktop"));
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"mesa"}));
}

TEST(AreaTrabalhoLancador, FalhaQuandoNaoPodeGravar) {
    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.grava("arquivo", "não é pasta");
    EXPECT_THROW(CriaLancador(arquivo + "/mesa", "Prog", "/x/PROG", "/x"), Erro);
    EXPECT_THROW(CriaLancador(pasta.caminho(), "", "/x/PROG", "/x"), Erro);
    QDir().mkpath(pasta.arquivo("Prog.desktop"));
    EXPECT_THROW(CriaLancador(pasta.caminho(), "Prog", "/x/PROG", "/x"), Erro);
}
