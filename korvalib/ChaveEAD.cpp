#include "korvalib/ChaveEAD.h"

#include "korvalib/ChaveEmbutida.h"

#include "korvalib/OpenSsl.h"

#include <QByteArray>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/pem.h>

#include <optional>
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

// The PEM text of the key: the file of the setting, else the library's own key. Nothing when
// the file cannot be read.
std::optional<QByteArray> textoDaChave() {
    const QString arquivo = qEnvironmentVariable("KORVA_EAD_CHAVE");
    if (arquivo.isEmpty())
        return QByteArray::fromRawData(ChaveEmbutida().data(), qsizetype(ChaveEmbutida().size()));
    QFile pem(arquivo);
    if (!pem.open(QIODevice::ReadOnly))
        return std::nullopt;
    return pem.readAll();
}

} // namespace

ChaveOpenSsl CarregaChaveEAD() {
    const std::optional<QByteArray> pem = textoDaChave();
    if (!pem)
        return nullptr;
    Senha senha(qEnvironmentVariableIsEmpty("KORVA_EAD_SENHA")
                    ? QByteArray(SenhaEmbutida().data(), qsizetype(SenhaEmbutida().size()))
                    : qgetenv("KORVA_EAD_SENHA"));
    const Bio memoria(BIO_new_mem_buf(pem->constData(), int(pem->size())));
    if (!memoria)
        return nullptr;
    return ChaveOpenSsl(PEM_read_bio_PrivateKey(memoria.get(), nullptr, nullptr, senha.texto()));
}

} // namespace korvalib
