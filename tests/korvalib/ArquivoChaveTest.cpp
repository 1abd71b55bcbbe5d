// Key files that hold no key: a FIFO nobody writes, an endless device, a folder, a file too
// large for a PEM key. Each export that reads a key, and korva-ead, refuses each one at once
// with a message that names the file.

#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/korvalib/AssinaturaVerificada.h"
#include "tests/korvalib/ProgramaKorvaEad.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::teste {
namespace {

using namespace std::chrono_literals;

// Watches a FIFO that a call under test may open: should the call still wait on it after a
// while, a writer opens and closes it, so the call ends (having read nothing) and the test
// fails on what it finds instead of hanging.
class GuardaFila {
public:
    explicit GuardaFila(const QString &fila)
        : nome(QFile::encodeName(fila)), vigia([this] { vigia_(); }) {}
    ~GuardaFila() {
        {
            const std::lock_guard trava(mutex);
            terminou = true;
        }
        acorda.notify_all();
        vigia.join();
    }
    GuardaFila(const GuardaFila &) = delete;
    GuardaFila &operator=(const GuardaFila &) = delete;

    bool liberouUmLeitor() const { return liberou; }

private:
    void vigia_() {
        std::unique_lock trava(mutex);
        if (acorda.wait_for(trava, 10s, [this] { return terminou; }))
            return;
        // Opening for writing without waiting succeeds only while a reader holds it open.
        while (!acorda.wait_for(trava, 50ms, [this] { return terminou; })) {
            const int fd = ::open(nome.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                liberou = true;
                ::close(fd);
            }
        }
    }

    const QByteArray nome;
    std::mutex mutex;
    std::condition_variable acorda;
    bool terminou = false;
    std::atomic<bool> liberou = false;
    std::thread vigia;
};

enum class Tipo { Fila, Dispositivo, Pasta, Grande };

struct CasoChaveRecusada {
    const char *nome;
    Tipo tipo;
    // The reason the library gives, %1 standing for the file and %2 for "pública"/"privada".
    const char *motivo;
};

void PrintTo(const CasoChaveRecusada &caso, std::ostream *saida) {
    *saida << caso.nome;
}

const QString kErroGeracao = QStringLiteral("Erro na geração do arquivo!");

class ChaveRecusada : public TesteKorvaLib,
                      public ::testing::WithParamInterface<CasoChaveRecusada> {
protected:
    void SetUp() override {
        switch (GetParam().tipo) {
        case Tipo::Fila:
            chave = pasta.arquivo("fila.pem");
            ASSERT_EQ(::mkfifo(QFile::encodeName(chave).constData(), 0600), 0);
            break;
        case Tipo::Dispositivo:
            chave = QStringLiteral("/dev/zero");
            break;
        case Tipo::Pasta:
            chave = pasta.arquivo("pasta.pem");
            ASSERT_TRUE(QDir().mkpath(chave));
            break;
        case Tipo::Grande:
            chave = pasta.grava("grande.pem", QByteArray(64 * 1024 + 1, '-'));
            break;
        }
        if (GetParam().tipo == Tipo::Fila)
            guarda = std::make_unique<GuardaFila>(chave);
    }
    void TearDown() override {
        EXPECT_FALSE(guarda && guarda->liberouUmLeitor()) << "a call waited on the FIFO";
    }

    // The reason the library gives for the key file, for the key of kind `tipo`.
    QString motivo(const QString &tipo) const {
        return QString::fromUtf8(GetParam().motivo)
            .replace(QStringLiteral("%1"), chave)
            .replace(QStringLiteral("%2"), tipo);
    }
    QString mensagemChavePrivada() const {
        return QStringLiteral("Não foi possível ler a chave privada.\r") +
               motivo(QStringLiteral("privada"));
    }
    // Runs `chamada` with KORVA_EAD_CHAVE naming the refused file.
    template <typename Chamada> void comChavePrivada(Chamada chamada) {
        const AmbienteTemporario ambiente("KORVA_EAD_CHAVE", QFile::encodeName(chave));
        chamada();
    }

    QString chave;
    std::unique_ptr<GuardaFila> guarda; // for a FIFO only
};

TEST_P(ChaveRecusada, AssinaRsaMd5MostraAMensagemEFalha) {
    const TextoMM bloco(BlocoEsperado(""));
    QByteArray assinatura;
    comChavePrivada([&] { assinatura = Resultado(k.Assina_RSA_MD5, bloco.get()); });

    EXPECT_TRUE(assinatura.isEmpty());
    EXPECT_EQ(ultimoErro(), mensagemChavePrivada());
    ASSERT_EQ(caixas.lidas().size(), 1);
    EXPECT_EQ(caixas.lidas()[0].texto, mensagemChavePrivada());
    EXPECT_EQ(caixas.lidas()[0].icone, QMessageBox::Critical);
}

TEST_P(ChaveRecusada, GeraEadMostraAsDuasMensagensENaoEscreveODestino) {
    const TextoMM origem(ParaCp1252(pasta.grava("origem.txt", "A\r\n")));
    const TextoMM destino(ParaCp1252(pasta.arquivo("destino.txt")));
    comChavePrivada([&] { k.GeraEAD(origem.get(), destino.get(), 1); });

    ASSERT_EQ(caixas.lidas().size(), 2);
    EXPECT_EQ(caixas.lidas()[0].texto, mensagemChavePrivada());
    EXPECT_EQ(caixas.lidas()[1].texto, kErroGeracao);
    EXPECT_FALSE(QFile::exists(pasta.arquivo("destino.txt")));
}

TEST_P(ChaveRecusada, VerificaEadRespondeChaveIlegivel) {
    const TextoMM arquivo(ParaCp1252(pasta.grava("a.txt", "A\r\n")));
    const TextoMM chavePublica(ParaCp1252(chave));
    TextoMM motivoRecebido;
    const int resultado =
        k.VerificaEAD(arquivo.get(), chavePublica.get(), motivoRecebido.endereco());

    EXPECT_EQ(resultado, KORVA_EAD_CHAVE_ILEGIVEL);
    EXPECT_EQ(DeCp1252(motivoRecebido.bytes()), motivo(QStringLiteral("pública")));
    EXPECT_TRUE(caixas.lidas().isEmpty());
}

TEST_P(ChaveRecusada, KorvaEadAssinaEVerificaFalham) {
    const QString arquivo = pasta.grava("a.txt", "A\r\n");

    const Saida assina = KorvaEadCom({"assina", "--chave", chave, arquivo});
    const Saida verifica = KorvaEadCom({"verifica", "--chave", chave, arquivo});

    EXPECT_EQ(assina.status, 1);
    // The two boxes, then the library's log line with the detail.
    const QString caixas =
        QString(mensagemChavePrivada()).replace('\r', ' ') + '\n' + kErroGeracao + '\n';
    EXPECT_TRUE(assina.erros.startsWith(caixas)) << assina.erros.toStdString();
    EXPECT_EQ(pasta.le("a.txt"), "A\r\n");
    EXPECT_EQ(verifica.status, KORVA_EAD_CHAVE_ILEGIVEL);
    EXPECT_EQ(verifica.erros, "korva-ead: " + motivo(QStringLiteral("pública")) + '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Korva, ChaveRecusada,
    ::testing::Values(
        CasoChaveRecusada{"fila", Tipo::Fila,
                          "Não foi possível abrir o arquivo \"%1\": não é um arquivo comum."},
        CasoChaveRecusada{"dev_zero", Tipo::Dispositivo,
                          "Não foi possível abrir o arquivo \"%1\": não é um arquivo comum."},
        CasoChaveRecusada{"pasta", Tipo::Pasta,
                          "Não foi possível abrir o arquivo \"%1\": o caminho é uma pasta."},
        CasoChaveRecusada{"grande", Tipo::Grande,
                          "O arquivo \"%1\" é grande demais para uma chave %2."}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
} // namespace korva::teste
