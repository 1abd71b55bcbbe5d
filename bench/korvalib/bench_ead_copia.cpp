// KorvaLib EAD benchmark: GeraEAD in copy mode on a 200 MB text file against `cp` followed by
// `md5sum` of the copy, round by round (interleaved), with the source in the page cache. Every
// output is checked: the signed file's body has the source's digest and its EAD line, opened
// by `openssl` with the shipped public key, gives back the digest block of that body; the
// md5sum side must print the source's digest. Prints min / median / max of the times and of
// the per-round time ratio (ours / cp + md5sum; the goal is at most 1.5), and the machine's
// load before and after.
//
//   bench_ead_copia [cache folder] [rounds]   (default: $KORVA_BENCH_CACHE, else /tmp; 5)

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"

#include "korvalib/korvalib.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kTamanho = 200 * 1000 * 1000;
constexpr int kRodadasMinimas = 5;
constexpr qsizetype kLinha = 100;
constexpr qint64 kLinhaEad = 3 + 256 + 2; // "EAD", the signature in hexadecimal, CR LF

// Text lines with CR LF, like a fiscal text file: varying fields, each line padded to 100 bytes
// so that the file ends with a whole line.
void GeraTexto(const QString &caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray bloco;
    for (qint64 linha = 0; linha < kTamanho / kLinha; ++linha) {
        QByteArray texto = "E" + QByteArray::number(linha % 900 + 100) + "|" +
                           QByteArray::number(linha * 7919) + "|ITEM DE TESTE " +
                           QByteArray(int(linha % 41), 'X') + "|" +
                           QByteArray::number(linha % 1000) + ",00";
        bloco += texto.leftJustified(kLinha - 2, ' ') + "\r\n";
        if (bloco.size() >= (1 << 20)) {
            arquivo.write(bloco);
            bloco.clear();
        }
    }
    arquivo.write(bloco);
}

char *TextoKorvaMM(const QString &caminho) {
    const QByteArray bytes = korva::ParaCp1252(caminho);
    return KorvaMM_CriaTexto(bytes.constData(), uint32_t(bytes.size()));
}

// MD5 of the first `tamanho` bytes of a file.
QByteArray Md5(const QString &caminho, qint64 tamanho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash md5(QCryptographicHash::Md5);
    while (tamanho > 0) {
        const QByteArray bloco = arquivo.read(std::min<qint64>(tamanho, 1 << 20));
        if (bloco.isEmpty())
            return {};
        md5.addData(bloco);
        tamanho -= bloco.size();
    }
    return md5.result();
}

// The signature of the file's EAD line, opened with the public key by the openssl command
// (raw RSA, no padding): the digest block it covers; empty when anything is amiss.
QByteArray BlocoAssinado(const QString &assinado, const QString &openssl) {
    QFile arquivo(assinado);
    if (!arquivo.open(QIODevice::ReadOnly) || !arquivo.seek(arquivo.size() - kLinhaEad))
        return {};
    const QByteArray linha = arquivo.readAll();
    if (!linha.startsWith("EAD") || !linha.endsWith("\r\n"))
        return {};
    QProcess processo;
    processo.start(openssl,
                   {"pkeyutl", "-verifyrecover", "-pubin", "-inkey",
                    QStringLiteral(KORVA_CHAVE_PUBLICA), "-pkeyopt", "rsa_padding_mode:none"});
    processo.write(QByteArray::fromHex(linha.mid(3, 256)));
    processo.closeWriteChannel();
    if (!processo.waitForFinished(30000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        return {};
    return processo.readAllStandardOutput();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a failure would show its message box
    QApplication aplicacao(argc, argv);
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        std::fprintf(stderr, "bench_ead_copia: openssl is not installed\n");
        return 1;
    }
    const QString origem = korva::bench::GaranteEntrada(korva::bench::PastaCache(argc, argv),
                                                        "korva-bench-ead.txt", kTamanho, GeraTexto);
    const int rodadas = std::max(kRodadasMinimas, argc > 2 ? std::atoi(argv[2]) : 0);
    QTemporaryDir pasta(korva::bench::PastaCache(argc, argv) + "/korva-bench-ead-XXXXXX");
    const QString copiaCp = pasta.filePath("cp.txt");
    const QString destino = pasta.filePath("ead.txt");
    char *textoOrigem = TextoKorvaMM(origem);
    char *textoDestino = TextoKorvaMM(destino);
    const QByteArray md5Origem = Md5(origem, kTamanho);
    QByteArray blocoEsperado(1, char(16));
    blocoEsperado += md5Origem;
    blocoEsperado.append(111, '\0');

    // Checks each output outside the timed run.
    const auto confereEad = [&] {
        const bool certo = QFileInfo(destino).size() == kTamanho + kLinhaEad &&
                           Md5(destino, kTamanho) == md5Origem &&
                           BlocoAssinado(destino, openssl) == blocoEsperado;
        if (!certo)
            std::fprintf(stderr, "the signed file is wrong or its EAD line does not verify\n");
        return certo;
    };
    QByteArray saidaMd5sum;
    const std::vector<korva::bench::Lado> lados = {
        {QStringLiteral("GeraEAD (copy)"),
         [&] {
             QFile::remove(destino);
             const double segundos = korva::bench::Cronometra([&] {
                 GeraEAD(textoOrigem, textoDestino, 0);
                 return true;
             });
             return confereEad() ? segundos : -1.0;
         }},
        {QStringLiteral("cp + md5sum"),
         [&] {
             QFile::remove(copiaCp);
             const double segundos = korva::bench::Cronometra([&] {
                 return korva::bench::Executa({"cp", origem, copiaCp}) &&
                        korva::bench::Executa({"md5sum", copiaCp}, &saidaMd5sum);
             });
             return saidaMd5sum.startsWith(md5Origem.toHex()) ? segundos : -1.0;
         }},
    };
    std::printf("source: 200 MB text with CR LF lines, page cache warm\nload before: %s\n"
                "%d interleaved rounds ",
                qPrintable(korva::bench::Carga()), rodadas);
    const auto tempos = korva::bench::Intercala(rodadas, lados);
    KorvaMM_LiberaTexto(textoOrigem);
    KorvaMM_LiberaTexto(textoDestino);
    if (!tempos)
        return 1;
    std::printf("load after:  %s\nevery signed file verified with openssl and the public key\n",
                qPrintable(korva::bench::Carga()));
    const double razao = korva::bench::ImprimeRazoes(lados, *tempos)[0];
    std::printf("  goal: median time ratio <= 1.50: %s\n", razao <= 1.5 ? "met" : "MISSED");
    return 0;
}
