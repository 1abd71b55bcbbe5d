#pragma once

#include "platform/dados/TField.h"

#include <array>
#include <memory>

namespace korva {

class TransacaoBanco;

// A large object on the server, read in 64 KiB segments within the transaction that fetched
// its identifier; holding the source keeps that transaction (and its session) alive.
class FonteBlobServidor : public FonteBlob {
public:
    FonteBlobServidor(std::shared_ptr<TransacaoBanco> transacao, const unsigned char id[8]);
    void
    Le(const std::function<void(const char *dados, std::size_t tamanho)> &receptor) const override;

private:
    std::shared_ptr<TransacaoBanco> transacao;
    std::array<unsigned char, 8> id;
};

} // namespace korva
