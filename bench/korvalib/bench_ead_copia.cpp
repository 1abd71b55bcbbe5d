// KorvaLib EAD benchmark: GeraEAD in copy mode on a 200 MB text file against `cp` followed by
// `md5sum` of the copy, in the same run, with the source in the page cache. Prints the best
// time of three runs of each and the time ratio (ours / cp + md5sum; the goal is at most 1.5).
//
//   bench_ead_copia [cache folder]     (default: $KORVA_BENCH_CACHE, else /tmp)

#include "Medicao.h"

#include "korvalib.h"

#include "Cp1252.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kTamanho = 200 * 1000 * 1000;
constexpr int kRodadas = 3;

constexpr qsizetype kLinha = 100;

// Text lines with CR LF, like a fiscal text file: varying fields, each line padded to 100 bytes
// so that the file ends with a whole line.
void geraTexto(const QString &caminho) {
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

char *texto(const QString &caminho) {
    const QByteArray bytes = korva::ParaCp1252(caminho);
    return KorvaMM_CriaTexto(bytes.constData(), uint32_t(bytes.size()));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a failure would show its message box
    QApplication aplicacao(argc, argv);
    const QString origem = korva::bench::GaranteEntrada(korva::bench::PastaCache(argc, argv),
                                                        "korva-bench-ead.txt", kTamanho, geraTexto);
    QTemporaryDir pasta(korva::bench::PastaCache(argc, argv) + "/korva-bench-ead-XXXXXX");
    const QString copiaCp = pasta.filePath("cp.txt");
    const QString destino = pasta.filePath("ead.txt");
    char *textoOrigem = texto(origem);
    char *textoDestino = texto(destino);

    const double cpMd5sum = korva::bench::MelhorTempo(kRodadas, [&] {
        return korva::bench::Executa({"cp", origem, copiaCp}) &&
               korva::bench::Executa({"md5sum", copiaCp});
    });
    const double nosso = korva::bench::MelhorTempo(kRodadas, [&] {
        GeraEAD(textoOrigem, textoDestino, 0);
        return QFileInfo(destino).size() == kTamanho + 261; // the EAD line
    });
    KorvaMM_LiberaTexto(textoOrigem);
    KorvaMM_LiberaTexto(textoDestino);
    if (cpMd5sum < 0 || nosso < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }

    std::printf("source: 200 MB text with CR LF lines, page cache warm, best of %d\n", kRodadas);
    std::printf("GeraEAD (copy)   %.3f s\n", nosso);
    std::printf("cp + md5sum      %.3f s\n", cpMd5sum);
    std::printf("time ratio (GeraEAD / cp + md5sum): %.2f (goal <= 1.5)\n", nosso / cpMd5sum);
    return 0;
}
