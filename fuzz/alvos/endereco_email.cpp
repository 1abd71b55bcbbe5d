// The e-mail address check: the addresses of any list are bare, trimmed and not empty, and an
// address taken as safe goes into a header and the envelope without blanks, control
// characters or the characters that delimit addresses.

#include "fuzz/ApoioFuzz.h"

#include "platform/smtp/MensagemEmail.h"

using namespace korva;
using namespace korva::fuzz;

namespace {

// Holds nothing that would end, split or bracket the address in a header or in the envelope.
bool Limpo(const QString &endereco) {
    for (QChar c : endereco)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.unicode() == 0x7F ||
            QStringLiteral(",;<>\"()").contains(c))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QString lista = QString::fromUtf8(Bytes(dados, tamanho));
    for (const QString &endereco : EnderecosDaLista(lista)) {
        Confere(!endereco.isEmpty() && endereco == endereco.trimmed(),
                "cada endereço da lista é aparado e não vazio", endereco);
        Confere(!endereco.contains(',') && !endereco.contains(';'),
                "nenhum endereço da lista tem separador", endereco);
        if (EnderecoSeguro(endereco))
            Confere(Limpo(endereco),
                    "um endereço seguro não tem brancos, controles nem delimitadores",
                    endereco.toUtf8().toHex(' '));
    }
    return 0;
}
