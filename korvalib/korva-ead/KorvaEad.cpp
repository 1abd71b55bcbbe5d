// korva-ead: signs text files with an EAD line and checks them, through KorvaLib.
//
//   korva-ead verifica [--chave CHAVE_PUBLICA.pem] ARQUIVO
//   korva-ead assina [--chave CHAVE_PRIVADA.pem] ARQUIVO [DESTINO]
//
// See usage() below and docs/assinatura-ead.md.

#include "korvalib/korvalib.h"

#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// Exit statuses besides the results of VerificaEAD (0 to 4), which verifica answers as they are.
constexpr int kFalhaAssinatura = 1;
constexpr int kUsoErrado = 64;

const char kUso[] =
    "uso: korva-ead verifica [--chave CHAVE_PUBLICA.pem] ARQUIVO\n"
    "     korva-ead assina [--chave CHAVE_PRIVADA.pem] ARQUIVO [DESTINO]\n"
    "     korva-ead --ajuda\n"
    "\n"
    "verifica  confere a linha EAD que fecha ARQUIVO, com a chave pública embutida na\n"
    "          biblioteca ou com a de --chave. Saída: 0 válido, 1 assinatura inválida,\n"
    "          2 sem linha EAD, 3 arquivo ilegível, 4 chave ilegível.\n"
    "assina    assina ARQUIVO no lugar, ou grava em DESTINO a cópia assinada de ARQUIVO, com a\n"
    "          chave da biblioteca ou com a chave privada de --chave (senha na variável\n"
    "          KORVA_EAD_SENHA). Saída: 0 assinado, 1 falha.\n";

void Escreve(FILE *saida, const QString &texto) {
    std::fputs(texto.toLocal8Bit().append('\n').constData(), saida);
}

// A text of the shared allocator, released at the end.
class Texto {
public:
    explicit Texto(const QByteArray &bytes = {})
        : texto(KorvaMM_CriaTexto(bytes.constData(), uint32_t(bytes.size()))) {}
    ~Texto() { KorvaMM_LiberaTexto(texto); }
    Texto(const Texto &) = delete;
    Texto &operator=(const Texto &) = delete;

    const char *get() const { return texto; }
    char **endereco() { return &texto; }
    QString decodificado() const {
        return korva::DeCp1252(QByteArrayView(texto, KorvaMM_TamanhoTexto(texto)));
    }

private:
    char *texto;
};

// A host path from the command line as the library takes it (Windows-1252 bytes); nothing for
// a name that Windows-1252 cannot hold.
std::optional<QByteArray> NomeParaBiblioteca(const QString &nome) {
    QByteArray bytes = korva::ParaCp1252(nome);
    if (korva::DeCp1252(bytes) != nome) {
        Escreve(stderr, QStringLiteral("korva-ead: o nome \"%1\" tem caracteres fora do "
                                       "Windows-1252, que a biblioteca não recebe.")
                            .arg(nome));
        return std::nullopt;
    }
    return bytes;
}

struct Comando {
    QString acao;
    QString chave;
    QStringList arquivos;
};

std::optional<Comando> LeComando(const QStringList &argumentos) {
    Comando comando;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        if (argumentos[i] == QLatin1String("--chave") && i + 1 < argumentos.size())
            comando.chave = argumentos[++i];
        else if (argumentos[i].startsWith(QLatin1String("--")))
            return std::nullopt;
        else if (comando.acao.isEmpty())
            comando.acao = argumentos[i];
        else
            comando.arquivos.append(argumentos[i]);
    }
    const bool verifica = comando.acao == QLatin1String("verifica") && comando.arquivos.size() == 1;
    const bool assina = comando.acao == QLatin1String("assina") && !comando.arquivos.isEmpty() &&
                        comando.arquivos.size() <= 2;
    if (!verifica && !assina)
        return std::nullopt;
    return comando;
}

int VerificaArquivo(const QByteArray &arquivo, const QByteArray &chave) {
    const Texto nome(arquivo);
    const Texto chavePublica(chave);
    Texto motivo;
    const uint8_t resultado = VerificaEAD(nome.get(), chavePublica.get(), motivo.endereco());
    if (resultado == KORVA_EAD_VALIDO)
        Escreve(stdout, QStringLiteral("EAD válido: %1").arg(korva::DeCp1252(arquivo)));
    else
        Escreve(stderr, QStringLiteral("korva-ead: %1").arg(motivo.decodificado()));
    return resultado;
}

// The library tells how signing went in message boxes: each one is read as it comes up,
// written to the terminal and answered, so nothing waits for a person.
class LeitorDeCaixas {
public:
    LeitorDeCaixas() {
        relogio.setInterval(5);
        QObject::connect(&relogio, &QTimer::timeout, [this] { le(); });
        relogio.start();
    }

    bool houveErro() const { return erro; }

private:
    void le() {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible() || caixa->buttons().isEmpty())
            return;
        const bool deErro = caixa->icon() == QMessageBox::Critical;
        erro = erro || deErro;
        Escreve(deErro ? stderr : stdout,
                QString(caixa->text()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        caixa->buttons().constFirst()->click();
    }

    QTimer relogio;
    bool erro = false;
};

int AssinaArquivo(const QByteArray &origem, const QByteArray &destino) {
    LeitorDeCaixas caixas;
    const Texto textoOrigem(origem);
    const Texto textoDestino(destino);
    GeraEAD(textoOrigem.get(), textoDestino.get(), 1);
    return caixas.houveErro() ? kFalhaAssinatura : 0;
}

// Of the log, only the library's own lines (the detail of a failure) reach the terminal, not
// the notes of the offscreen display.
void RegistraDaBiblioteca(QtMsgType, const QMessageLogContext &contexto, const QString &texto) {
    if (QByteArrayView(contexto.category).startsWith("korva."))
        Escreve(stderr, QStringLiteral("%1: %2").arg(QLatin1String(contexto.category), texto));
}

} // namespace

int main(int argc, char *argv[]) {
    // Never a window: the library's message boxes are read and answered offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(RegistraDaBiblioteca);
    QApplication aplicacao(argc, argv);
    const QStringList argumentos = QApplication::arguments();
    if (argumentos.size() == 2 &&
        (argumentos[1] == QLatin1String("--ajuda") || argumentos[1] == QLatin1String("--help"))) {
        std::fputs(kUso, stdout);
        return 0;
    }
    const std::optional<Comando> comando = LeComando(argumentos);
    if (!comando) {
        std::fputs(kUso, stderr);
        return kUsoErrado;
    }
    QList<QByteArray> nomes;
    for (const QString &nome : QStringList{comando->chave} + comando->arquivos) {
        const std::optional<QByteArray> bytes = NomeParaBiblioteca(nome);
        if (!bytes)
            return kUsoErrado;
        nomes.append(*bytes);
    }
    const QByteArray chave = nomes.takeFirst();

    if (comando->acao == QLatin1String("verifica"))
        return VerificaArquivo(nomes[0], chave);
    if (!comando->chave.isEmpty())
        qputenv("KORVA_EAD_CHAVE", QFile::encodeName(comando->chave));
    // One file: signed in place (GeraEAD with no source); two: the first copied into the second.
    return nomes.size() == 1 ? AssinaArquivo(QByteArray(), nomes[0])
                             : AssinaArquivo(nomes[0], nomes[1]);
}
