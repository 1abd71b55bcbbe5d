#include "korvalib/ead/ArquivoChave.h"

#include "korvalib/comum/Erros.h"
#include "korvalib/ead/LeituraArquivo.h"

#include <optional>

namespace korvalib {

namespace {

constexpr std::size_t kMaiorChave = 64 * 1024;

} // namespace

std::string LeArquivoChave(const korva::CaminhoLocal &caminhoHost, const QString &tipo) {
    std::optional<std::string> pem = LeArquivoLimitado(caminhoHost, kMaiorChave);
    if (!pem)
        throw ErroExecucao(QStringLiteral("O arquivo \"%1\" é grande demais para uma chave %2.")
                               .arg(caminhoHost.exibido(), tipo));
    return std::move(*pem);
}

} // namespace korvalib
