// ZIP entry names and central directories through the archiver: any archive is extracted or
// refused with ErroCompactacao, and what it leaves is plain files directly in the base folder,
// nothing beside it, no temporary file.

#include "fuzz/ApoioFuzz.h"

#include "platform/Compactador.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

using namespace korva;
using namespace korva::fuzz;

namespace {

// The last names of the archive's entries, as libzip lists them ("/" and "\\" both separate).
QSet<QString> UltimosNomes(const QString &arquivo) {
    QSet<QString> nomes;
    zip_t *zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return nomes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        if (const char *nome = zip_get_name(zip, zip_uint64_t(i), 0))
            nomes << QString::fromUtf8(nome).replace('\\', '/').section('/', -1);
    zip_discard(zip);
    return nomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QString arquivo = GravaEntrada(QStringLiteral("arquivo.zip"), Bytes(dados, tamanho));
    // The base folder sits alone in a folder of its own, so anything written beside it shows.
    const QString cerca = PastaDoProcesso() + QStringLiteral("/cerca");
    const QString base = cerca + QStringLiteral("/base");
    QDir(cerca).removeRecursively();
    Confere(QDir().mkpath(base), "a pasta base é criada", base);

    // Room for what a small input can declare, not for more.
    Compactador compactador(
        CaminhoLocal(arquivo), CaminhoLocal(base + '/'),
        [](const CaminhoLocal &) { return std::optional<std::uint64_t>(std::uint64_t(64) << 20); });
    try {
        compactador.ExtraiArquivos(QStringLiteral("*.*"));
    } catch (const ErroCompactacao &) {
    }
    const QSet<QString> nomes = UltimosNomes(arquivo);
    const QFileInfoList aoLado = QDir(cerca).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    Confere(aoLado.size() == 1 && aoLado.first().fileName() == QStringLiteral("base"),
            "nada é gravado fora da pasta base", aoLado.size() > 1 ? aoLado[1].fileName() : "");
    for (const QFileInfo &extraido : QDir(base).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        Confere(extraido.isFile() && !extraido.isSymLink(), "só arquivos comuns são gravados",
                extraido.fileName());
        Confere(nomes.contains(extraido.fileName()),
                "cada arquivo gravado tem o nome de uma entrada (nenhum temporário fica)",
                extraido.fileName());
        Confere(!(extraido.permissions() & (QFile::WriteGroup | QFile::WriteOther)),
                "grupo e outros não gravam os arquivos extraídos", extraido.fileName());
    }
    return 0;
}
