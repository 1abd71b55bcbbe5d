#include "platform/assinatura/ChaveEd25519.h"

#include "platform/Sha256.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <new>
#include <utility>

namespace korva {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using ContextoAssinatura = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::shared_ptr<EVP_PKEY> Possui(EVP_PKEY *chave) {
    return std::shared_ptr<EVP_PKEY>(chave, &EVP_PKEY_free);
}

// Never asks for a passphrase: an encrypted private key is refused instead of prompting.
int SemSenha(char *, int, int, void *) {
    return 0;
}

Bio BioDeLeitura(QByteArrayView pem) {
    return Bio(BIO_new_mem_buf(pem.data(), int(pem.size())), &BIO_free);
}

QByteArray ConteudoBio(BIO *bio) {
    char *dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    return QByteArray(dados, qsizetype(tamanho));
}

std::shared_ptr<EVP_PKEY> ExigeEd25519(EVP_PKEY *lida, const QString &origem, const QString &tipo) {
    auto chave = Possui(lida);
    if (!chave || EVP_PKEY_get_id(chave.get()) != EVP_PKEY_ED25519)
        throw ErroAssinatura(
            QStringLiteral("\"%1\" não é uma chave %2 Ed25519 em PEM.").arg(origem, tipo));
    return chave;
}

ContextoAssinatura NovoContexto() {
    ContextoAssinatura contexto(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!contexto)
        throw std::bad_alloc();
    return contexto;
}

} // namespace

ChaveEd25519::ChaveEd25519(std::shared_ptr<evp_pkey_st> chave, bool privada)
    : chave(std::move(chave)), temPrivada(privada) {}

ChaveEd25519 ChaveEd25519::Gera() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> contexto(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY *nova = nullptr;
    if (!contexto || EVP_PKEY_keygen_init(contexto.get()) != 1 ||
        EVP_PKEY_keygen(contexto.get(), &nova) != 1)
        throw ErroAssinatura(QStringLiteral("Não foi possível gerar a chave Ed25519."));
    return ChaveEd25519(Possui(nova), true);
}

ChaveEd25519 ChaveEd25519::LePrivada(QByteArrayView pem, const QString &origem) {
    const Bio bio = BioDeLeitura(pem);
    return ChaveEd25519(
        ExigeEd25519(PEM_read_bio_PrivateKey(bio.get(), nullptr, &SemSenha, nullptr), origem,
                     QStringLiteral("privada")),
        true);
}

ChaveEd25519 ChaveEd25519::LePublica(QByteArrayView pem, const QString &origem) {
    const Bio bio = BioDeLeitura(pem);
    return ChaveEd25519(ExigeEd25519(PEM_read_bio_PUBKEY(bio.get(), nullptr, &SemSenha, nullptr),
                                     origem, QStringLiteral("pública")),
                        false);
}

QByteArray ChaveEd25519::PemPrivada() const {
    const Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!temPrivada || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1)
        throw ErroAssinatura(QStringLiteral("Não foi possível escrever a chave privada."));
    return ConteudoBio(bio.get());
}

QByteArray ChaveEd25519::PemPublica() const {
    const Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), chave.get()) != 1)
        throw ErroAssinatura(QStringLiteral("Não foi possível escrever a chave pública."));
    return ConteudoBio(bio.get());
}

QString ChaveEd25519::Identificador() const {
    unsigned char *der = nullptr;
    const int tamanho = i2d_PUBKEY(chave.get(), &der);
    if (tamanho <= 0)
        throw ErroAssinatura(QStringLiteral("Não foi possível ler a chave pública."));
    const QString identificador = Sha256(QByteArrayView(der, tamanho));
    OPENSSL_free(der);
    return identificador;
}

QByteArray ChaveEd25519::Assina(QByteArrayView mensagem) const {
    if (!temPrivada)
        throw ErroAssinatura(QStringLiteral("Uma chave pública não assina."));
    const ContextoAssinatura contexto = NovoContexto();
    QByteArray assinatura(64, '\0');
    std::size_t tamanho = std::size_t(assinatura.size());
    if (EVP_DigestSignInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) != 1 ||
        EVP_DigestSign(contexto.get(), reinterpret_cast<unsigned char *>(assinatura.data()),
                       &tamanho, reinterpret_cast<const unsigned char *>(mensagem.data()),
                       std::size_t(mensagem.size())) != 1)
        throw ErroAssinatura(QStringLiteral("Não foi possível assinar com a chave Ed25519."));
    assinatura.truncate(qsizetype(tamanho));
    return assinatura;
}

bool ChaveEd25519::Confere(QByteArrayView mensagem, QByteArrayView assinatura) const {
    const ContextoAssinatura contexto = NovoContexto();
    return EVP_DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) == 1 &&
           EVP_DigestVerify(contexto.get(),
                            reinterpret_cast<const unsigned char *>(assinatura.data()),
                            std::size_t(assinatura.size()),
                            reinterpret_cast<const unsigned char *>(mensagem.data()),
                            std::size_t(mensagem.size())) == 1;
}

} // namespace korva
