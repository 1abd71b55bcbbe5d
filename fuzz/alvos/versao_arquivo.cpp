// The version reader over any file: PE and ELF headers, sections and resources with offsets
// and sizes taken from the file. It answers a version or nothing, and the version text agrees
// with it.

#include "fuzz/ApoioFuzz.h"

#include "platform/VersaoArquivo.h"

using namespace korva;
using namespace korva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const CaminhoLocal arquivo(GravaEntrada(QStringLiteral("binario"), Bytes(dados, tamanho)));
    const VersaoArquivo v = LeVersaoArquivo(arquivo).value_or(VersaoArquivo{});
    const QString esperado = QStringLiteral("%1.%2.%3.%4")
                                 .arg(v.principal)
                                 .arg(v.secundaria)
                                 .arg(v.revisao)
                                 .arg(v.build);
    Confere(TextoVersaoArquivo(arquivo, QStringLiteral("build")) == esperado,
            "o texto da versão é o da versão lida", esperado);
    return 0;
}
