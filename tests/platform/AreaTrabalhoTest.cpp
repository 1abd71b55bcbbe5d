#include "platform/AreaTrabalho.h"

#include "tests/support/PastaTemporaria.h"
#include "tests/support/UsuarioDeTeste.h"

#include "platform/Erro.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    EXPECT_EQ(PastaAreaTrabalho().texto(), QString::fromUtf8(c.esperada).replace("~", home))
        << c.descricao;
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
    ASSERT_NO_THROW(CriaLancador(CaminhoLocal(mesa), "Falcira Gestão",
                                 CaminhoLocal("/srv/korva/c/KORVA/FALCIRA/GESTAO.EXE"),
                                 CaminhoLocal("/srv/korva/c/KORVA/FALCIRA/")));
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
    ASSERT_NO_THROW(CriaLancador(CaminhoLocal(pasta.caminho()), " Dois\nnomes",
                                 CaminhoLocal("/opt/Meu App/a\"b$c\\d%e`f"),
                                 CaminhoLocal("/opt/Meu App\\")));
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
    ASSERT_NO_THROW(
        CriaLancador(CaminhoLocal(mesa), "a/b", CaminhoLocal("/x/PROG"), CaminhoLocal("/x")));
    EXPECT_TRUE(pasta.le("mesa/a_b.desktop").startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(pasta.le("mesa/a_b.desktop").contains("\nName=a/b\n"));
    ASSERT_NO_THROW(
        CriaLancador(CaminhoLocal(mesa), "../fora", CaminhoLocal("/x/PROG"), CaminhoLocal("/x")));
    EXPECT_TRUE(QFileInfo::exists(mesa + "/.._fora.desktop"));
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"mesa"}));
}

TEST(AreaTrabalhoLancador, FalhaQuandoNaoPodeGravar) {
    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.grava("arquivo", "não é pasta");
    EXPECT_THROW(CriaLancador(CaminhoLocal(arquivo + "/mesa"), "Prog", CaminhoLocal("/x/PROG"),
                              CaminhoLocal("/x")),
                 Erro);
    EXPECT_THROW(CriaLancador(CaminhoLocal(pasta.caminho()), "", CaminhoLocal("/x/PROG"),
                              CaminhoLocal("/x")),
                 Erro);
    QDir().mkpath(pasta.arquivo("Prog.desktop"));
    EXPECT_THROW(CriaLancador(CaminhoLocal(pasta.caminho()), "Prog", CaminhoLocal("/x/PROG"),
                              CaminhoLocal("/x")),
                 Erro);
}

namespace {

// The message of the Erro that DefineUsuarioAtalhos(usuario) raises; empty when none was
// raised. comoOutro: asked by a caller other than root, that is as user nobody in a child
// process when this one is root.
QString Recusa(const QString &usuario, bool comoOutro) {
    if (!comoOutro || ::geteuid() != 0) {
        try {
            DefineUsuarioAtalhos(usuario);
        } catch (const Erro &erro) {
            return erro.mensagem();
        }
        return {};
    }
    int tubo[2];
    if (::pipe(tubo) != 0)
        return QStringLiteral("pipe");
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(tubo[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        try {
            DefineUsuarioAtalhos(usuario);
        } catch (const Erro &erro) {
            const QByteArray texto = erro.mensagem().toUtf8();
            ::_exit(::write(tubo[1], texto.constData(), std::size_t(texto.size())) < 0);
        }
        ::_exit(0);
    }
    ::close(tubo[1]);
    QByteArray texto;
    char bloco[512];
    for (ssize_t lidos; (lidos = ::read(tubo[0], bloco, sizeof bloco)) > 0;)
        texto.append(bloco, lidos);
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return QString::fromUtf8(texto);
}

// The owner and mode of a path, not followed through a link.
std::pair<uid_t, unsigned> DonoEModo(const QString &caminho) {
    struct stat dados {};
    ::lstat(QFile::encodeName(caminho).constData(), &dados);
    return {dados.st_uid, dados.st_mode & 07777};
}

} // namespace

TEST(AreaTrabalhoOutroUsuario, RecusaUsuarioDesconhecidoOuDeOutroSemSerRoot) {
    struct Caso {
        QString usuario;
        bool comoOutro; // asked by a caller other than root
        QString mensagem;
    };
    const QString inexistente = QStringLiteral("korva-inexistente-4815");
    for (const Caso &c : {
             Caso{inexistente, false,
                  "O usuário " + inexistente +
                      ", que deve receber os atalhos, não existe neste computador."},
             Caso{QString("root") + QChar(u'\0') + "x", false,
                  "O usuário root\\0x, que deve receber os atalhos, não existe neste computador."},
             Caso{"root", true,
                  "Só o administrador (root) pode criar atalhos na área de trabalho de outro "
                  "usuário (root)."},
         }) {
        const QString mensagem = Recusa(c.usuario, c.comoOutro);
        EXPECT_TRUE(mensagem.contains(c.mensagem)) << mensagem.toStdString();
    }
    const QString propria = PastaAreaTrabalho().texto();
    EXPECT_FALSE(propria.isEmpty());
    if (::geteuid() == 0) {
        EXPECT_EQ(Recusa("nobody", true), QString()) << "a user may name themselves";
    }
    DefineUsuarioAtalhos(QString());
    EXPECT_EQ(PastaAreaTrabalho().texto(), propria) << "refusals leave the desktop as it was";
}

// The user's user-dirs.dirs decides the folder, read only when it is theirs and reached
// through no link; the folder is made for them and the launcher is theirs.
TEST(AreaTrabalhoOutroUsuario, LancadorNaMesaDoUsuarioPertenceAEle) {
    struct Caso {
        const char *descricao;
        std::function<void(const teste::UsuarioDeTeste &, const teste::PastaTemporaria &)> prepara;
        const char *mesa; // below the home
    };
    const std::vector<Caso> casos = {
        {"sem user-dirs.dirs", [](const teste::UsuarioDeTeste &, const teste::PastaTemporaria &) {},
         "Desktop"},
        {"user-dirs.dirs do usuário",
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &) {
             u.grava(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n");
         },
         "Área de Trabalho"},
        {".config é um link",
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &pasta) {
             pasta.grava("outra/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
             QFile::link(pasta.arquivo("outra"), u.home + "/.config");
         },
         "Desktop"},
        {"user-dirs.dirs é um link",
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &pasta) {
             u.pasta(".config");
             QFile::link(pasta.grava("outra/dirs", "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n"),
                         u.home + "/.config/user-dirs.dirs");
         },
         "Desktop"},
        {"user-dirs.dirs de outro usuário",
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &) {
             u.grava(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
             EXPECT_EQ(::chown(QFile::encodeName(u.home + "/.config/user-dirs.dirs").constData(),
                               65534, 65534),
                       0);
         },
         "Desktop"},
    };
    for (const Caso &c : casos) {
        teste::PastaTemporaria pasta;
        teste::UsuarioDeTeste usuario(pasta);
        if (!usuario.valido())
            GTEST_SKIP() << "needs root and useradd to make a throw-away user";
        c.prepara(usuario, pasta);
        ASSERT_NO_THROW(DefineUsuarioAtalhos(usuario.nome)) << c.descricao;
        const QString mesa = usuario.home + '/' + c.mesa;
        EXPECT_EQ(PastaAreaTrabalho().texto(), mesa) << c.descricao;
        ASSERT_NO_THROW(CriaLancador(PastaAreaTrabalho(), "Gestão",
                                     CaminhoLocal("/srv/c/KORVA/GESTAO.EXE"),
                                     CaminhoLocal("/srv/c/KORVA")))
            << c.descricao;
        EXPECT_EQ(DonoEModo(mesa), std::make_pair(usuario.uid, 0755u)) << c.descricao;
        EXPECT_EQ(DonoEModo(mesa + "/Gestão.desktop"), std::make_pair(usuario.uid, 0755u))
            << c.descricao;
        QFile lancador(mesa + "/Gestão.desktop");
        ASSERT_TRUE(lancador.open(QIODevice::ReadOnly)) << c.descricao;
        EXPECT_TRUE(lancador.readAll().contains("\nExec=\"/srv/c/KORVA/GESTAO.EXE\"\n"));
        EXPECT_EQ(QDir(mesa).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"Gestão.desktop"}))
            << c.descricao;
        // Another folder than the user's desktop is written as before, by this process.
        ASSERT_NO_THROW(CriaLancador(CaminhoLocal(pasta.arquivo("livre")), "Outro",
                                     CaminhoLocal("/x/P"), CaminhoLocal("/x")));
        EXPECT_EQ(DonoEModo(pasta.arquivo("livre/Outro.desktop")).first, ::geteuid());
        DefineUsuarioAtalhos(QString());
        EXPECT_NE(PastaAreaTrabalho().texto(), mesa)
            << "an empty name goes back to this user's desktop";
    }
}

// A desktop reached through a link below the home, or a folder of someone else, receives
// nothing.
TEST(AreaTrabalhoOutroUsuario, RecusaMesaPorLinkOuDeOutroDono) {
    struct Caso {
        const char *descricao;
        const char *userDirs; // nullptr: none (~/Desktop)
        std::function<void(const teste::UsuarioDeTeste &, const teste::PastaTemporaria &)> prepara;
        const char *pasta; // the folder the message names, below the home
        const char *motivo;
    };
    const auto linkParaFora = [](const char *nome) {
        return [nome](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &pasta) {
            QDir().mkpath(pasta.arquivo("fora"));
            QFile::link(pasta.arquivo("fora"), u.home + '/' + nome);
        };
    };
    const std::vector<Caso> casos = {
        {"a mesa é um link", nullptr, linkParaFora("Desktop"), "Desktop",
         "é um link ou um arquivo, não uma pasta"},
        {"uma pasta acima da mesa é um link", "XDG_DESKTOP_DIR=\"$HOME/a/Mesa\"\n",
         linkParaFora("a"), "a", "é um link ou um arquivo, não uma pasta"},
        {"a mesa é um arquivo", nullptr,
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &) {
             u.grava("Desktop", "x");
         },
         "Desktop", "é um link ou um arquivo, não uma pasta"},
        {"a mesa é do root", nullptr,
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &) {
             QDir().mkpath(u.home + "/Desktop");
         },
         "Desktop", "não pertence a esse usuário"},
        {"uma pasta acima da mesa é de outro usuário", "XDG_DESKTOP_DIR=\"$HOME/a/Mesa\"\n",
         [](const teste::UsuarioDeTeste &u, const teste::PastaTemporaria &) {
             QDir().mkpath(u.home + "/a");
             EXPECT_EQ(::chown(QFile::encodeName(u.home + "/a").constData(), 65534, 65534), 0);
         },
         "a", "pertence a outro usuário"},
    };
    for (const Caso &c : casos) {
        teste::PastaTemporaria pasta;
        teste::UsuarioDeTeste usuario(pasta);
        if (!usuario.valido())
            GTEST_SKIP() << "needs root and useradd to make a throw-away user";
        if (c.userDirs)
            usuario.grava(".config/user-dirs.dirs", c.userDirs);
        c.prepara(usuario, pasta);
        ASSERT_NO_THROW(DefineUsuarioAtalhos(usuario.nome)) << c.descricao;
        QString mensagem;
        try {
            CriaLancador(PastaAreaTrabalho(), "Gestão", CaminhoLocal("/x/P"), CaminhoLocal("/x"));
        } catch (const Erro &erro) {
            mensagem = erro.mensagem();
        }
        EXPECT_EQ(mensagem, QString("Não foi possível criar o atalho na área de trabalho do "
                                    "usuário %1: a pasta %2/%3 %4.")
                                .arg(usuario.nome, usuario.home, c.pasta, c.motivo))
            << c.descricao;
        EXPECT_EQ(QDir(pasta.arquivo("fora")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList())
            << c.descricao;
        DefineUsuarioAtalhos(QString());
    }
}
