#include "platform/dados/FonteBlobServidor.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/SessaoBanco.h"

#include <cstring>
#include <vector>

namespace korva {

namespace {
constexpr std::size_t kSegmento = 64 * 1024;
}

FonteBlobServidor::FonteBlobServidor(std::shared_ptr<TransacaoBanco> transacao,
                                     const unsigned char id[8])
    : transacao(std::move(transacao)) {
    std::memcpy(this->id.data(), id, this->id.size());
}

void FonteBlobServidor::Le(
    const std::function<void(const char *dados, std::size_t tamanho)> &receptor) const {
    if (!transacao->ativa())
        throw EDatabaseError("O objeto grande não pode mais ser lido: sua transação terminou.");
    const SessaoBanco &sessao = *transacao->sessao();
    const DbxDriver &driver = sessao.driver();
    DbxErro erro{};
    DbxBlob *blob = driver.abreBlob(sessao.conexao(), transacao->handle(), id.data(), &erro);
    if (!blob)
        sessao.levanta(erro);
    struct Fecha {
        const DbxDriver &driver;
        DbxBlob *blob;
        ~Fecha() { driver.fechaBlob(blob); }
    } fecha{driver, blob};
    std::vector<char> buffer(kSegmento);
    for (;;) {
        const int64_t lidos = driver.leBlob(blob, buffer.data(), buffer.size(), &erro);
        if (lidos < 0)
            sessao.levanta(erro);
        if (lidos == 0)
            break;
        receptor(buffer.data(), std::size_t(lidos));
    }
}

} // namespace korva
