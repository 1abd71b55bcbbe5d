// The script splitter: the statements come in script order, none holds the separator, and
// only blank pieces are dropped.

#include "fuzz/ApoioFuzz.h"

#include "installer/database/untTransacoesBancoDados.h"

#include <algorithm>

using namespace korva::instalador;

using namespace korva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QString script = QString::fromUtf8(Bytes(dados, tamanho));
    const QString separador = RetornaSeparadorScript();
    const QStringList comandos = SeparaComandosScript(script);
    if (!script.contains(separador)) {
        Confere(comandos == QStringList{script}, "um script sem separador é um só comando");
        return 0;
    }
    // Put back between separators, the statements give the script less its blank pieces.
    QStringList pedacos = script.split(separador);
    // Blank: nothing above the space character, as the script's statements are trimmed.
    pedacos.removeIf([](const QString &p) {
        return std::all_of(p.cbegin(), p.cend(), [](QChar c) { return c.unicode() <= ' '; });
    });
    Confere(comandos == pedacos, "os comandos são os pedaços não brancos, em ordem",
            QStringLiteral("%1 comandos, %2 pedaços").arg(comandos.size()).arg(pedacos.size()));
    return 0;
}
