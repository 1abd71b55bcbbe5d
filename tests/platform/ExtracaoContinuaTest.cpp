#include "platform/ExtracaoContinua.h"

#include "tests/support/PastaTemporaria.h"
#include "tests/support/ZipTeste.h"

#include "platform/Compactador.h"
#include "platform/Sha256.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace korva;

namespace {

using teste::GravaZip;
using Tipo = teste::TipoEntradaZip;

// Every name in a folder with its size, mode and modification time, hidden names too (a
// left-over temporary file is hidden).
QStringList Retrato(const QString &pasta) {
    QStringList retrato;
    for (const QString &nome : QDir(pasta).entryList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        struct stat dados {};
        ::lstat(QFile::encodeName(pasta + '/' + nome).constData(), &dados);
        QFile arquivo(pasta + '/' + nome);
        arquivo.open(QIODevice::ReadOnly);
        retrato << QStringLiteral("%1 %2 %3 %4")
                       .arg(nome)
                       .arg(dados.st_mode, 0, 8)
                       .arg(dados.st_mtime)
                       .arg(QString::fromLatin1(arquivo.readAll().toHex()));
    }
    return retrato;
}

QByteArray Pseudoaleatorios(int tamanho, quint32 estado) {
    QByteArray dados(tamanho, Qt::Uninitialized);
    for (char &c : dados) {
        estado = estado * 1103515245u + 12345u;
        c = char(estado >> 24);
    }
    return dados;
}

quint32 Le32(const QByteArray &zip, qsizetype posicao) {
    quint32 valor = 0;
    for (int i = 3; i >= 0; --i)
        valor = valor << 8 | quint8(zip[posicao + i]);
    return valor;
}

quint16 Le16(const QByteArray &zip, qsizetype posicao) {
    return quint16(quint8(zip[posicao]) | quint8(zip[posicao + 1]) << 8);
}

void Grava32(QByteArray &zip, qsizetype posicao, quint32 valor) {
    for (int i = 0; i < 4; ++i)
        zip[posicao + i] = char(valor >> (8 * i));
}

// The same archive as a writer that cannot seek makes it: the CRC and sizes of every deflated
// entry (of every entry when `armazenadas`) in a data descriptor after its data (with its
// signature when `assinatura`), the local header's left at zero.
QByteArray ComDescritores(const QByteArray &zip, bool assinatura, bool armazenadas = false) {
    const qsizetype fim = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    QByteArray diretorio = zip.mid(Le32(zip, fim + 16), fim - Le32(zip, fim + 16));
    QByteArray locais;
    for (qsizetype c = 0; c < diretorio.size();
         c += 46 + Le16(diretorio, c + 28) + Le16(diretorio, c + 30) + Le16(diretorio, c + 32)) {
        const qsizetype local = Le32(diretorio, c + 42);
        const qsizetype cabecalho = 30 + Le16(zip, local + 26) + Le16(zip, local + 28);
        QByteArray entrada = zip.mid(local, cabecalho + Le32(diretorio, c + 20));
        Grava32(diretorio, c + 42, quint32(locais.size()));
        if (Le16(diretorio, c + 10) != 8 && !armazenadas) {
            locais += entrada;
            continue;
        }
        entrada[6] = char(entrada[6] | 0x08);
        diretorio[c + 8] = char(diretorio[c + 8] | 0x08);
        for (int campo = 14; campo < 26; campo += 4)
            Grava32(entrada, campo, 0);
        locais += entrada + (assinatura ? QByteArray("PK\x07\x08", 4) : QByteArray()) +
                  diretorio.mid(c + 16, 12);
    }
    QByteArray fimDiretorio = zip.mid(fim);
    Grava32(fimDiretorio, 16, quint32(locais.size()));
    return locais + diretorio + fimDiretorio;
}

class ExtracaoContinuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(base);
        QDir().mkpath(referencia);
    }

    // Feeds the archive in pieces of the given size; answers what Conclui() answers.
    bool Segue(const QByteArray &zip, qsizetype pedaco,
               const std::function<void()> &antesDeConcluir = {}) {
        ExtracaoContinua continua{CaminhoLocal(base), QStringLiteral("*.*")};
        for (qsizetype i = 0; i < zip.size(); i += pedaco)
            continua.Recebe(zip.constData() + i, std::size_t(std::min(pedaco, zip.size() - i)));
        if (antesDeConcluir)
            antesDeConcluir();
        return continua.Conclui();
    }

    // What the extraction of the complete archive gives.
    QStringList Referencia(const QString &arquivo) {
        Compactador compactador{CaminhoLocal(arquivo), CaminhoLocal(referencia)};
        compactador.ExtraiArquivos(QStringLiteral("*.*"));
        return Retrato(referencia);
    }

    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.arquivo("teste.zip");
    const QString base = pasta.arquivo("base");
    const QString referencia = pasta.arquivo("referencia");
};

void GravaZipMisto(const QString &arquivo) {
    const time_t modificacao = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)).toSecsSinceEpoch();
    GravaZip(arquivo,
             {{"LEIAME.TXT", QByteArray(3000, 'a'), Tipo::Arquivo, 0666, false, modificacao},
              {"bin/EXECUTA", "#!/bin/sh\n", Tipo::Arquivo, 0755, true},
              {"dados/", {}, Tipo::Pasta},
              {"VAZIO.DAT", {}, Tipo::Arquivo, 0640},
              {"GRANDE.BIN", Pseudoaleatorios(700000, 7)},
              {"ARMAZENADO.BIN", Pseudoaleatorios(300000, 9), Tipo::Arquivo, 0, true},
              {"sub\\LEIAME.TXT", "repetido: fica o último"}});
}

} // namespace

// Whatever the size of the pieces, and with or without data descriptors, the folder ends as
// the extraction of the complete archive leaves it, and nothing shows before the end.
struct CasoPedaco {
    qsizetype pedaco;
    int descritores; // 0: none, 1: with signature, 2: without
};

class ExtracaoContinuaPedacoTest : public ExtracaoContinuaTest,
                                   public ::testing::WithParamInterface<CasoPedaco> {};

TEST_P(ExtracaoContinuaPedacoTest, DeixaAPastaComoAExtracaoCompleta) {
    GravaZipMisto(arquivo);
    QByteArray zip = pasta.le("teste.zip");
    if (GetParam().descritores)
        pasta.grava("teste.zip", zip = ComDescritores(zip, GetParam().descritores == 1));
    const QStringList esperado = Referencia(arquivo);
    pasta.grava("base/LEIAME.TXT", "conteúdo velho");
    const QStringList antes = Retrato(base);
    ASSERT_TRUE(Segue(zip, GetParam().pedaco, [&] {
        QStringList visiveis = QDir(base).entryList(QDir::Files);
        EXPECT_EQ(visiveis, QStringList{"LEIAME.TXT"});
        EXPECT_EQ(pasta.le("base/LEIAME.TXT"), "conteúdo velho");
    }));
    EXPECT_EQ(Retrato(base), esperado);
    EXPECT_NE(Retrato(base), antes);
}

INSTANTIATE_TEST_SUITE_P(Pedacos, ExtracaoContinuaPedacoTest,
                         ::testing::Values(CasoPedaco{1, 0}, CasoPedaco{7, 0}, CasoPedaco{4096, 0},
                                           CasoPedaco{1 << 20, 0}, CasoPedaco{1, 1},
                                           CasoPedaco{13, 2}, CasoPedaco{65536, 1}));

// The digests taken while the files were written are those of the files as they stand (of the
// later of two entries with one name, of an empty file too), and the archive's is that of every
// byte received; a reader that gave up vouches for none.
TEST_F(ExtracaoContinuaTest, ResumosDoQueFoiGravado) {
    GravaZipMisto(arquivo);
    const QByteArray zip = pasta.le("teste.zip");
    ExtracaoContinua continua{CaminhoLocal(base), QStringLiteral("*.*")};
    for (qsizetype i = 0; i < zip.size(); i += 1000)
        continua.Recebe(zip.constData() + i,
                        std::size_t(std::min<qsizetype>(1000, zip.size() - i)));
    EXPECT_EQ(continua.Sha256Recebido(), Sha256(zip));
    ASSERT_TRUE(continua.Conclui());
    QStringList nomes;
    for (const QString &nome : QDir(base).entryList(QDir::Files)) {
        SCOPED_TRACE(nome.toStdString());
        const QByteArray conteudo = pasta.le("base/" + nome);
        const auto extraido = continua.Extraidos().constFind(nome);
        ASSERT_NE(extraido, continua.Extraidos().cend());
        EXPECT_EQ(extraido->tamanho, std::uint64_t(conteudo.size()));
        EXPECT_EQ(extraido->sha256, Sha256(conteudo));
        nomes << nome;
    }
    EXPECT_EQ(nomes.size(), continua.Extraidos().size());
    EXPECT_TRUE(nomes.contains("VAZIO.DAT"));

    ExtracaoContinua desistente{CaminhoLocal(base), QStringLiteral("*.*")};
    desistente.Recebe("PK\x05\x05", 4);
    EXPECT_EQ(desistente.Sha256Recebido(), std::nullopt);
    EXPECT_FALSE(desistente.Conclui());
    EXPECT_TRUE(desistente.Extraidos().isEmpty());
}

// An archive of many times the reader's hand-off blocks, fed in pieces that straddle the
// blocks' ends, and long enough for the receiver to wait on a full queue: every byte reaches
// the extraction once, in order.
TEST_F(ExtracaoContinuaTest, ArquivoDeMuitosBlocos) {
    GravaZip(arquivo, {{"ALEATORIO.BIN", Pseudoaleatorios(6 << 20, 3)},
                       {"ARMAZENADO.BIN", Pseudoaleatorios(4 << 20, 5), Tipo::Arquivo, 0, true},
                       {"REPETIDO.TXT", QByteArray(3 << 20, 'r')},
                       {"PEQUENO.TXT", "fim"}});
    const QByteArray zip = pasta.le("teste.zip");
    ASSERT_GT(zip.size(), 10 << 20);
    const QStringList esperado = Referencia(arquivo);
    for (const qsizetype pedaco : {qsizetype(65537), qsizetype(3 << 20) + 1}) {
        SCOPED_TRACE(pedaco);
        ASSERT_TRUE(QDir(base).removeRecursively() && QDir().mkpath(base));
        ASSERT_TRUE(
            Segue(zip, pedaco, [&] { EXPECT_TRUE(QDir(base).entryList(QDir::Files).isEmpty()); }));
        EXPECT_EQ(Retrato(base), esperado);
    }
}

// The extracting thread of the reader, stopped by a signal whose handler waits on a pipe until
// released: it stands for a thread that a busy machine gives no processor time.
class ExtratorParado {
public:
    ExtratorParado() {
        EXPECT_EQ(::pipe(canal), 0);
        struct sigaction acao {};
        acao.sa_handler = [](int) {
            char c;
            while (::read(canal[0], &c, 1) < 0 && errno == EINTR) {
            }
        };
        ::sigaction(SIGUSR2, &acao, &anterior);
    }
    ~ExtratorParado() {
        Solta();
        ::sigaction(SIGUSR2, &anterior, nullptr);
        ::close(canal[0]);
        ::close(canal[1]);
    }

    // Stops the thread named korva-extrai once it sleeps waiting for blocks.
    bool Para() {
        for (int tentativa = 0; tentativa < 5000; ++tentativa) {
            for (const QString &tid :
                 QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile nome("/proc/self/task/" + tid + "/comm"),
                    stat("/proc/self/task/" + tid + "/stat");
                if (!nome.open(QIODevice::ReadOnly) || nome.readAll().trimmed() != "korva-extrai" ||
                    !stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray linha = stat.readAll();
                if (linha.mid(linha.lastIndexOf(')') + 2, 1) != "S")
                    continue;
                parado = ::syscall(SYS_tgkill, ::getpid(), tid.toInt(), SIGUSR2) == 0;
                return parado;
            }
            ::usleep(1000);
        }
        return false;
    }
    void Solta() {
        if (parado && ::write(canal[1], "x", 1) == 1)
            parado = false;
    }

private:
    static inline int canal[2] = {-1, -1};
    struct sigaction anterior {};
    bool parado = false;
};

// With the extracting thread given no processor time, the receiver does not wait for it once
// the queue is full: it extracts the oldest blocks itself, and the folder ends the same.
TEST_F(ExtracaoContinuaTest, ExtratorSemProcessadorNaoPrendeQuemRecebe) {
    GravaZip(arquivo, {{"ALEATORIO.BIN", Pseudoaleatorios(12 << 20, 3)},
                       {"REPETIDO.TXT", QByteArray(6 << 20, 'r')},
                       {"PEQUENO.TXT", "fim"}});
    const QByteArray zip = pasta.le("teste.zip");
    ASSERT_GT(zip.size(), 12 << 20); // more than the queue holds
    const QStringList esperado = Referencia(arquivo);
    ExtratorParado parado;
    ExtracaoContinua continua{CaminhoLocal(base), QStringLiteral("*.*")};
    ASSERT_TRUE(parado.Para());
    auto recebido = std::async(std::launch::async, [&] {
        for (qsizetype i = 0; i < zip.size(); i += 65536)
            continua.Recebe(zip.constData() + i,
                            std::size_t(std::min<qsizetype>(65536, zip.size() - i)));
    });
    const bool terminou = recebido.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    const QStringList extraidos = QDir(base).entryList({".korva-*"}, QDir::Files | QDir::Hidden);
    parado.Solta();
    recebido.wait();
    EXPECT_TRUE(terminou) << "the receiver waited for the stopped thread";
    EXPECT_FALSE(extraidos.isEmpty()) << "nothing was extracted while the thread was stopped";
    EXPECT_TRUE(QDir(base).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(continua.Conclui());
    EXPECT_EQ(Retrato(base), esperado);
}

// An archive the reader cannot vouch for leaves the folder exactly as it was, for the
// complete extraction to decide.
struct CasoDesistencia {
    const char *nome;
    std::function<void(QByteArray &zip)> altera;
    std::vector<teste::EntradaZip> entradas = {};
};

void PrintTo(const CasoDesistencia &c, std::ostream *os) {
    *os << c.nome;
}

class ExtracaoContinuaDesisteTest : public ExtracaoContinuaTest,
                                    public ::testing::WithParamInterface<CasoDesistencia> {};

TEST_P(ExtracaoContinuaDesisteTest, NadaFicaVisivel) {
    if (GetParam().entradas.empty())
        GravaZipMisto(arquivo);
    else
        GravaZip(arquivo, GetParam().entradas);
    QByteArray zip = pasta.le("teste.zip");
    GetParam().altera(zip);
    pasta.grava("base/LEIAME.TXT", "conteúdo velho");
    const QStringList antes = Retrato(base);
    EXPECT_FALSE(Segue(zip, 1000));
    EXPECT_EQ(Retrato(base), antes);
}

const qsizetype kCentral = -1;

// The position of the `n`-th signature (negative: from the end).
qsizetype Assinatura(const QByteArray &zip, const char *assinatura, int n) {
    const QByteArray procurada(assinatura, 4);
    std::vector<qsizetype> posicoes;
    for (qsizetype i = zip.indexOf(procurada); i >= 0; i = zip.indexOf(procurada, i + 1))
        posicoes.push_back(i);
    return posicoes.at(std::size_t(n >= 0 ? n : qsizetype(posicoes.size()) + n));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ExtracaoContinuaDesisteTest,
    ::testing::Values(
        CasoDesistencia{"truncado", [](QByteArray &zip) { zip.chop(5); }},
        CasoDesistencia{"sem diretorio",
                        [](QByteArray &zip) { zip.truncate(Assinatura(zip, "PK\x01\x02", 0)); }},
        CasoDesistencia{"crc do diretorio",
                        [](QByteArray &zip) {
                            const qsizetype c = Assinatura(zip, "PK\x01\x02", 0);
                            Grava32(zip, c + 16, Le32(zip, c + 16) ^ 1);
                        }},
        CasoDesistencia{"nome do diretorio",
                        [](QByteArray &zip) {
                            const qsizetype c = Assinatura(zip, "PK\x01\x02", kCentral);
                            zip[c + 46] = 'X';
                        }},
        CasoDesistencia{"entrada fora do diretorio",
                        [](QByteArray &zip) {
                            const qsizetype fim = Assinatura(zip, "PK\x05\x06", 0);
                            const qsizetype ultima = Assinatura(zip, "PK\x01\x02", kCentral);
                            const quint32 registro = quint32(fim - ultima);
                            zip.remove(ultima, registro);
                            const qsizetype novoFim = ultima;
                            zip[novoFim + 8] = char(zip[novoFim + 8] - 1);
                            zip[novoFim + 10] = char(zip[novoFim + 10] - 1);
                            Grava32(zip, novoFim + 12, Le32(zip, novoFim + 12) - registro);
                        }},
        CasoDesistencia{"deslocamento",
                        [](QByteArray &zip) {
                            const qsizetype c = Assinatura(zip, "PK\x01\x02", 1);
                            Grava32(zip, c + 42, Le32(zip, c + 42) + 1);
                        }},
        CasoDesistencia{"dados danificados",
                        [](QByteArray &zip) {
                            const qsizetype i = zip.indexOf("#!/bin/sh");
                            zip[i] = '?';
                        }},
        CasoDesistencia{"armazenada com descritor",
                        [](QByteArray &zip) { zip = ComDescritores(zip, true, true); }},
        CasoDesistencia{"prefixo", [](QByteArray &zip) { zip.prepend("lixo"); }},
        CasoDesistencia{"link",
                        [](QByteArray &) {},
                        {{"LEIAME.TXT", "novo"}, {"ATALHO", "/etc/passwd", Tipo::Link}}}),
    [](const ::testing::TestParamInfo<CasoDesistencia> &info) {
        return QString::fromLatin1(info.param.nome).replace(' ', '_').toStdString();
    });

// No room: the reader gives up before the folder fills.
TEST_F(ExtracaoContinuaTest, SemEspacoDesiste) {
    GravaZipMisto(arquivo);
    const QByteArray zip = pasta.le("teste.zip");
    ExtracaoContinua continua(CaminhoLocal(base), QStringLiteral("*.*"), [&](const CaminhoLocal &) {
        return std::optional<std::uint64_t>(std::uint64_t(zip.size()) + 100000);
    });
    continua.Recebe(zip.constData(), std::size_t(zip.size()));
    EXPECT_FALSE(continua.Conclui());
    EXPECT_TRUE(Retrato(base).isEmpty());
}

// Dropped midway (the download failed), it leaves nothing behind.
TEST_F(ExtracaoContinuaTest, AbandonadaNaoDeixaTemporarios) {
    GravaZipMisto(arquivo);
    const QByteArray zip = pasta.le("teste.zip");
    {
        ExtracaoContinua continua{CaminhoLocal(base), QStringLiteral("*.*")};
        // What was received is still extracted before the reader goes.
        continua.Recebe(zip.constData(), std::size_t(zip.size() / 2));
    }
    EXPECT_TRUE(Retrato(base).isEmpty());
}
