#include "platform/GravaArquivo.h"

#include "tests/support/SemPrivilegios.h"
#include "tests/support/UnidadesDeTeste.h"

#include "platform/AreaTrabalho.h"
#include "platform/ArquivoIni.h"
#include "platform/Erro.h"
#include "platform/ListaLinhas.h"
#include "platform/Recursos.h"
#include "platform/Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva;

namespace {

// A file on a drive of the fixture, as the user writes it.
CaminhoLocal NaUnidade(const QString &windows) {
    return NoHost(CaminhoWindows(windows));
}

// Every writer of the platform, each writing one name in the folder D:\KORVA of the fixture.
struct Gravador {
    const char *descricao;
    const char *nome;
    std::function<void(const QString &pastaWindows, const QString &pastaHost)> grava;
};

const Gravador kGravadores[] = {
    {"recurso", "antigo.zip",
     [](const QString &pasta, const QString &) {
         GravaRecurso("FONTE_TESTE", NaUnidade(pasta + "\\antigo.zip"));
     }},
    {"lista de linhas", "dbxconnections.ini",
     [](const QString &pasta, const QString &) {
         SalvaLinhas(NaUnidade(pasta + "\\dbxconnections.ini"), {"[FALCIRA]", "Database=:"});
     }},
    {"arquivo INI", "CONEXOES.INI",
     [](const QString &pasta, const QString &) {
         ArquivoIni(NaUnidade(pasta + "\\CONEXOES.INI")).GravaTexto("LOCAL - C", "Status", "A");
     }},
    {"cópia", "libdbxfb.so",
     [](const QString &pasta, const QString &host) {
         QFile origem(host + "/origem.so");
         ASSERT_TRUE(origem.open(QIODevice::WriteOnly));
         origem.write("biblioteca");
         origem.close();
         CopiaArquivo(NaUnidade(pasta + "\\origem.so"), NaUnidade(pasta + "\\libdbxfb.so"));
     }},
    {"lançador", "Prog.desktop",
     [](const QString &, const QString &host) {
         CriaLancador(CaminhoLocal(host), "Prog", CaminhoLocal("/x/PROG"), CaminhoLocal("/x"));
     }},
    {"gravador em partes", "FINANCEIRO.ZIP",
     [](const QString &pasta, const QString &) {
         GravadorArquivo gravador(NaUnidade(pasta + "\\FINANCEIRO.ZIP"));
         for (const char *parte : {"PK", "\x03\x04", "resto"})
             gravador.escreve(parte);
         gravador.conclui();
     }},
};

class GravaArquivoTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        QDir().mkpath(host('D', "KORVA"));
        QDir().mkpath(raiz.arquivo("fora"));
    }
};

// A link planted at the name is replaced by the new file: an existing file it points to keeps
// its content, a missing one is never created.
TEST_F(GravaArquivoTest, NuncaGravaAtravesDeUmLink) {
    for (const Gravador &g : kGravadores) {
        for (const bool alvoExiste : {true, false}) {
            SCOPED_TRACE(std::string(g.descricao) +
                         (alvoExiste ? ", alvo existente" : ", pendente"));
            const QString nome = host('D', QString("KORVA/") + g.nome);
            const QString alvo = raiz.arquivo(QString("fora/") + g.nome);
            QFile::remove(nome);
            QFile::remove(alvo);
            if (alvoExiste)
                raiz.grava(QString("fora/") + g.nome, "original\r\n");
            ASSERT_TRUE(QFile::link(alvo, nome));

            g.grava("D:\\KORVA", host('D', "KORVA"));

            if (alvoExiste)
                EXPECT_EQ(raiz.le(QString("fora/") + g.nome), "original\r\n");
            else
                EXPECT_FALSE(QFileInfo::exists(alvo));
            const QFileInfo gravado(nome);
            EXPECT_FALSE(gravado.isSymLink());
            EXPECT_TRUE(gravado.isFile());
            EXPECT_GT(gravado.size(), 0);
        }
    }
}

// A rewrite keeps the mode of the file it replaces; a copy gives a new file the mode of its
// origin; nothing is left beside the target.
TEST_F(GravaArquivoTest, ModoDoArquivoSubstituidoEDaOrigem) {
    const QString ini = raiz.grava("d/KORVA/CONEXOES.INI", "[LOCAL - C]\r\n");
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    ArquivoIni(NaUnidade("D:\\KORVA\\CONEXOES.INI")).GravaTexto("LOCAL - C", "Status", "A");
    EXPECT_EQ(QFile::permissions(ini),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QString origem = raiz.grava("d/KORVA/prog", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(origem).constData(), 0750), 0);
    CopiaArquivo(NaUnidade("D:\\KORVA\\prog"), NaUnidade("D:\\KORVA\\prog2"));
    struct stat dados;
    ASSERT_EQ(::stat(QFile::encodeName(host('D', "KORVA/prog2")).constData(), &dados), 0);
    EXPECT_EQ(dados.st_mode & 07777, 0750u);
    EXPECT_EQ(raiz.le("d/KORVA/prog2"), "#!/bin/sh\n");
    EXPECT_EQ(QDir(host('D', "KORVA")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"CONEXOES.INI", "prog", "prog2"}));
}

// A writer that ends without conclui() (its producer failed on the way) leaves the name as it
// was, a missing name missing, and no file behind.
TEST_F(GravaArquivoTest, GravacaoInterrompidaDeixaONomeComoEstava) {
    raiz.grava("d/KORVA/CONEXOES.INI", "anterior\r\n");
    for (const char *nome : {"CONEXOES.INI", "NOVO.INI"}) {
        SCOPED_TRACE(nome);
        try {
            GravadorArquivo gravador(NaUnidade(QString("D:\\KORVA\\") + nome));
            gravador.escreve("parte nova");
            throw Erro("falha da origem");
        } catch (const Erro &) {
        }
    }
    EXPECT_EQ(raiz.le("d/KORVA/CONEXOES.INI"), "anterior\r\n");
    EXPECT_EQ(QDir(host('D', "KORVA")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"CONEXOES.INI"});
}

// The owner and mode a file ends with arrive whole, set-user-ID bit included: neither the change
// of owner nor the writing of the content by a user other than root clears it.
TEST_F(GravaArquivoTest, DonoEModoChegamInteirosComSetUserId) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kNinguem = 65534;
    const QByteArray arquivo = QFile::encodeName(host('D', "KORVA/ATUALIZA"));
    // User nobody reaches the folder and owns it.
    for (QString pasta = host('D', "KORVA"); pasta.startsWith(raiz.caminho());
         pasta = QFileInfo(pasta).path())
        ::chmod(QFile::encodeName(pasta).constData(), 0755);
    ASSERT_EQ(::chown(QFile::encodeName(host('D', "KORVA")).constData(), kNinguem, kNinguem), 0);

    const struct {
        const char *descricao;
        std::function<void()> grava;
    } casos[] = {
        {"dado a outro usuário",
         [] {
             GravaArquivo(NaUnidade("D:\\KORVA\\ATUALIZA"), "#!/bin/sh\n", 04755,
                          DonoArquivo{kNinguem, kNinguem});
         }},
        {"regravado pelo dono, modo mantido",
         [] {
             SemPrivilegios comoNinguem;
             GravaArquivo(NaUnidade("D:\\KORVA\\ATUALIZA"), "#!/bin/sh\nexit 0\n");
         }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        caso.grava();
        struct stat dados;
        ASSERT_EQ(::stat(arquivo.constData(), &dados), 0);
        EXPECT_EQ(dados.st_uid, kNinguem);
        EXPECT_EQ(dados.st_mode & 07777, 04755u);
    }
    EXPECT_EQ(raiz.le("d/KORVA/ATUALIZA"), "#!/bin/sh\nexit 0\n");
}

// Errors name the path the user knows, with a Portuguese reason.
TEST_F(GravaArquivoTest, ErroNomeiaOCaminhoWindowsEOMotivo) {
    const auto mensagem = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const Erro &erro) {
            return erro.mensagem();
        }
        return QString("sem erro");
    };
    EXPECT_EQ(
        mensagem([] { GravaRecurso("FONTE_TESTE", NaUnidade("D:\\KORVA\\FALTA\\antigo.zip")); }),
        QString::fromUtf8("Não foi possível criar o arquivo D:\\KORVA\\FALTA\\antigo.zip: "
                          "arquivo ou pasta não encontrado."));
    EXPECT_EQ(mensagem([] {
                  CopiaArquivo(NaUnidade("D:\\KORVA\\nada.so"), NaUnidade("D:\\KORVA\\x.so"));
              }),
              QString::fromUtf8("Não foi possível ler o arquivo D:\\KORVA\\nada.so: arquivo ou "
                                "pasta não encontrado."));
    QDir().mkpath(host('D', "KORVA/pasta.ini"));
    EXPECT_EQ(mensagem([] { SalvaLinhas(NaUnidade("D:\\KORVA\\pasta.ini"), {"x"}); }),
              QString::fromUtf8("Não foi possível gravar o arquivo D:\\KORVA\\pasta.ini: o caminho "
                                "é uma pasta."));
}

} // namespace

namespace {

// Runs the writer program with drive D mapped to pastaD: answers its output (the error
// message) and exit code, or nothing when the program could not be run that way.
struct Resultado {
    int codigo = -1;
    QString saida;
    QString erros;
};

Resultado ExecutaFilho(const QString &programa, const QStringList &argumentos,
                       const QString &pastaD) {
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("KORVA_UNIDADES", "D=" + pastaD);
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    Resultado resultado;
    if (!processo.waitForFinished(30000) || processo.exitStatus() != QProcess::NormalExit)
        return resultado;
    resultado.codigo = processo.exitCode();
    resultado.saida = QString::fromUtf8(processo.readAllStandardOutput());
    resultado.erros = QString::fromUtf8(processo.readAllStandardError());
    return resultado;
}

// A disk without room: a tiny tmpfs mounted over drive D in a mount namespace of its own
// (unshare), so the test needs no rights on the machine's mounts.
TEST(GravaArquivoSistema, DiscoCheioDizSemEspacoComOCaminhoWindows) {
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare not installed";
    teste::PastaTemporaria raiz;
    QDir().mkpath(raiz.arquivo("d"));
    const QString script =
        "mount -t tmpfs -o size=8k tmpfs \"$0\" || exit 3; mkdir -p \"$0/KORVA/TONDERA\"; "
        "\"$1\" 'D:\\KORVA\\TONDERA\\antigo.zip' 200000; codigo=$?; "
        "echo; ls -A \"$0/KORVA/TONDERA\"; exit $codigo";
    const Resultado r = ExecutaFilho(
        unshare,
        {"-rm", "sh", "-c", script, raiz.arquivo("d"), QStringLiteral(GRAVA_ARQUIVO_FILHO)},
        raiz.arquivo("d"));
    if (r.codigo == 3 || r.codigo < 0 || r.erros.contains("unshare"))
        GTEST_SKIP() << "no private mount namespace here: " << r.erros.toStdString();
    EXPECT_EQ(r.codigo, 1);
    // The message, then the folder's listing: empty, no file left behind.
    EXPECT_EQ(r.saida, QString::fromUtf8("Não foi possível gravar o arquivo "
                                         "D:\\KORVA\\TONDERA\\antigo.zip: sem espaço em disco.\n"));
}

// A folder the user may not write: as root, the writer runs as user nobody; as another user,
// the folder loses its write permission.
TEST(GravaArquivoSistema, PastaSemPermissaoDizPermissaoNegada) {
    teste::PastaTemporaria raiz;
    QDir().mkpath(raiz.arquivo("d/KORVA"));
    QString programa = QStringLiteral(GRAVA_ARQUIVO_FILHO);
    QStringList argumentos = {"D:\\KORVA\\CONEXOES.INI", "10"};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv not installed";
        // nobody must reach the folder, without being able to write into it.
        for (QString pasta = raiz.arquivo("d/KORVA"); pasta.startsWith(raiz.caminho());
             pasta = QFileInfo(pasta).path())
            ::chmod(QFile::encodeName(pasta).constData(), 0755);
        argumentos =
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", programa} + argumentos;
        programa = setpriv;
    } else {
        ::chmod(QFile::encodeName(raiz.arquivo("d/KORVA")).constData(), 0555);
    }
    const Resultado r = ExecutaFilho(programa, argumentos, raiz.arquivo("d"));
    ::chmod(QFile::encodeName(raiz.arquivo("d/KORVA")).constData(), 0755);
    EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
    EXPECT_EQ(r.saida, QString::fromUtf8("Não foi possível criar o arquivo "
                                         "D:\\KORVA\\CONEXOES.INI: permissão negada."));
    EXPECT_FALSE(QFileInfo::exists(raiz.arquivo("d/KORVA/CONEXOES.INI")));
}

// A copy streams: a file far larger than what the process holds is copied whole, in its own
// process, while the peak resident memory of that process stays well below the file's size.
TEST(GravaArquivoSistema, CopiaGrandeEmMemoriaLimitada) {
    constexpr qint64 kTamanho = qint64(192) << 20;
    teste::PastaTemporaria raiz;
    QDir().mkpath(raiz.arquivo("d/KORVA"));
    {
        // Sparse but for a mark at its end: the copy reads every byte of it.
        QFile origem(raiz.arquivo("d/KORVA/grande.zip"));
        ASSERT_TRUE(origem.open(QIODevice::WriteOnly));
        ASSERT_TRUE(origem.resize(kTamanho - 3));
        ASSERT_TRUE(origem.seek(kTamanho - 3));
        ASSERT_EQ(origem.write("fim"), 3);
    }
    const Resultado r = ExecutaFilho(QStringLiteral(GRAVA_ARQUIVO_FILHO),
                                     {"--copia", "D:\\KORVA\\grande.zip", "D:\\KORVA\\copia.zip"},
                                     raiz.arquivo("d"));
    ASSERT_EQ(r.codigo, 0) << r.saida.toStdString() << r.erros.toStdString();

    QFile copia(raiz.arquivo("d/KORVA/copia.zip"));
    ASSERT_EQ(copia.size(), kTamanho);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copia.seek(kTamanho - 3));
    EXPECT_EQ(copia.read(3), "fim");
    const qint64 picoKiB = r.saida.toLongLong();
    EXPECT_GT(picoKiB, 0);
    EXPECT_LT(picoKiB * 1024, kTamanho / 2);
}

} // namespace
