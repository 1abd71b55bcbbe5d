#include "korvalib/ead/ChaveEAD.h"

#include "korvalib/comum/Erros.h"
#include "korvalib/ead/ArquivoChave.h"
#include "korvalib/ead/ChaveEmbutida.h"
#include "korvalib/ead/OpenSsl.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <string>
#include <utility>

namespace korvalib {

namespace {

// A copy of the pass phrase, wiped when it goes.
class Senha {
public:
    explicit Senha(QByteArray texto) : bytes(std::move(texto)) {}
    ~Senha() { OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size())); }
    Senha(const Senha &) = delete;
    Senha &operator=(const Senha &) = delete;

    // NUL-terminated, as OpenSSL reads it.
    char *texto() { return bytes.data(); }

private:
    QByteArray bytes;
};

// The PEM text of the key: the file of the setting, else the library's own key.
std::string TextoDaChave() {
    const QString arquivo = qEnvironmentVariable("KORVA_EAD_CHAVE");
    if (arquivo.isEmpty())
        return std::string(ChaveEmbutida());
    try {
        return LeArquivoChave(korva::CaminhoLocal(arquivo), QStringLiteral("privada"));
    } catch (const ErroExecucao &erro) {
        throw ErroChave(erro.mensagem());
    }
}

} // namespace

ChaveOpenSsl CarregaChaveEAD() {
    const std::string pem = TextoDaChave();
    Senha senha(qEnvironmentVariableIsEmpty("KORVA_EAD_SENHA")
                    ? QByteArray(SenhaEmbutida().data(), qsizetype(SenhaEmbutida().size()))
                    : qgetenv("KORVA_EAD_SENHA"));
    const Bio memoria(BIO_new_mem_buf(pem.data(), int(pem.size())));
    ChaveOpenSsl chave(memoria
                           ? PEM_read_bio_PrivateKey(memoria.get(), nullptr, nullptr, senha.texto())
                           : nullptr);
    if (!chave) {
        ERR_clear_error();
        throw ErroChave();
    }
    return chave;
}

} // namespace korvalib
