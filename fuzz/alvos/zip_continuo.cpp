// ZIP archives followed as they arrive: the input's first byte sets the size of the pieces the
// rest is fed in. Whatever the bytes, the reader either gives up leaving the base folder as it
// found it (empty, no temporary file), or leaves exactly what the extraction of the complete
// archive leaves: the same names with the same bytes, and nothing beside the folder.

#include "fuzz/ApoioFuzz.h"

#include "platform/Compactador.h"
#include "platform/ExtracaoContinua.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace korva;
using namespace korva::fuzz;

namespace {

const auto kTudo = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Room for what a small input can declare, not for more.
std::optional<std::uint64_t> Espaco(const CaminhoLocal &) {
    return std::uint64_t(64) << 20;
}

// Each name in the folder with its bytes.
QStringList Conteudo(const QString &pasta) {
    QStringList conteudo;
    for (const QFileInfo &f : QDir(pasta).entryInfoList(kTudo, QDir::Name)) {
        Confere(f.isFile() && !f.isSymLink(), "só arquivos comuns são gravados", f.fileName());
        QFile arquivo(f.filePath());
        arquivo.open(QIODevice::ReadOnly);
        conteudo << f.fileName() + ':' + QString::fromLatin1(arquivo.readAll().toHex());
    }
    return conteudo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    if (tamanho == 0)
        return 0;
    const QByteArray zip = Bytes(dados + 1, tamanho - 1);
    const qsizetype pedaco = 1 + dados[0] * 37;
    // The base folder sits alone in a folder of its own, so anything written beside it shows.
    const QString cerca = PastaDoProcesso() + QStringLiteral("/cerca");
    const QString base = cerca + QStringLiteral("/base");
    const QString completa = PastaDoProcesso() + QStringLiteral("/completa");
    QDir(cerca).removeRecursively();
    QDir(completa).removeRecursively();
    Confere(QDir().mkpath(base) && QDir().mkpath(completa), "as pastas são criadas", base);

    bool concluida = false;
    {
        ExtracaoContinua continua(CaminhoLocal(base), QStringLiteral("*.*"), Espaco);
        for (qsizetype i = 0; i < zip.size(); i += pedaco)
            continua.Recebe(zip.constData() + i, std::size_t(std::min(pedaco, zip.size() - i)));
        concluida = continua.Conclui();
    }
    const QFileInfoList aoLado = QDir(cerca).entryInfoList(kTudo);
    Confere(aoLado.size() == 1 && aoLado.first().fileName() == QStringLiteral("base"),
            "nada é gravado fora da pasta base", aoLado.size() > 1 ? aoLado[1].fileName() : "");
    const QStringList extraidos = Conteudo(base);
    if (!concluida) {
        Confere(extraidos.isEmpty(), "quem desiste não deixa nada visível nem temporário",
                extraidos.value(0));
        return 0;
    }
    const QString arquivo = GravaEntrada(QStringLiteral("arquivo.zip"), zip);
    Compactador compactador(CaminhoLocal(arquivo), CaminhoLocal(completa), Espaco);
    try {
        compactador.ExtraiArquivos(QStringLiteral("*.*"));
    } catch (const ErroCompactacao &e) {
        Falha("o que foi seguido até o fim também se extrai completo", e.mensagem());
    }
    Confere(extraidos == Conteudo(completa), "o mesmo que a extração completa deixa",
            extraidos.join(' ').left(200));
    return 0;
}
