#include "korvalib/ead/VerificacaoEAD.h"

#include "korvalib/comum/Erros.h"
#include "korvalib/comum/Hexadecimal.h"
#include "korvalib/comum/Texto.h"
#include "korvalib/ead/ArquivoChave.h"
#include "korvalib/ead/ChaveEmbutida.h"
#include "korvalib/ead/LeituraArquivo.h"
#include "korvalib/ead/Md5.h"
#include "korvalib/ead/OpenSsl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvalib {

namespace {

QString NomeDaChave(const korva::CaminhoLocal &caminhoHost) {
    return caminhoHost.vazio() ? QStringLiteral("embutida na biblioteca")
                               : QStringLiteral("\"%1\"").arg(caminhoHost.exibido());
}

std::string TextoDaChave(const korva::CaminhoLocal &caminhoHost) {
    if (caminhoHost.vazio())
        return std::string(ChavePublicaEmbutida());
    return LeArquivoChave(caminhoHost, QStringLiteral("pública"));
}

// The RSA public key; null, with the reason in `motivo`, when it cannot be read.
ChaveOpenSsl CarregaChave(const korva::CaminhoLocal &caminhoHost, QString &motivo) {
    std::string pem;
    try {
        pem = TextoDaChave(caminhoHost);
    } catch (const ErroExecucao &erro) {
        motivo = erro.mensagem();
        return nullptr;
    }
    const Bio memoria(BIO_new_mem_buf(pem.data(), int(pem.size())));
    // No pass phrase: OpenSSL would otherwise ask for one on the terminal when given an
    // encrypted private key.
    const auto semSenha = [](char *, int, int, void *) { return 0; };
    ChaveOpenSsl chave(memoria ? PEM_read_bio_PUBKEY(memoria.get(), nullptr, semSenha, nullptr)
                               : nullptr);
    ERR_clear_error();
    if (chave && EVP_PKEY_is_a(chave.get(), "RSA") && EVP_PKEY_get_size(chave.get()) > 0)
        return chave;
    motivo = QStringLiteral("A chave %1 não é uma chave pública RSA em PEM.")
                 .arg(NomeDaChave(caminhoHost));
    return nullptr;
}

// Reads a file once, keeping back its last `tamanhoJanela` bytes: everything before them goes
// to MD5 as it is read. It also keeps the first bytes of the file's last line, the line that
// a final line end closes (or the text after the last LF when none does).
class LeituraAssinada {
public:
    explicit LeituraAssinada(std::size_t tamanhoJanela) : tamanhoJanela(tamanhoJanela) {}

    void adiciona(std::string_view bloco) {
        acompanhaLinhas(bloco);
        if (bloco.size() >= tamanhoJanela) {
            md5.adiciona(janela);
            md5.adiciona(bloco.substr(0, bloco.size() - tamanhoJanela));
            janela.assign(bloco.substr(bloco.size() - tamanhoJanela));
        } else {
            janela.append(bloco);
            const std::size_t excesso = janela.size() - std::min(janela.size(), tamanhoJanela);
            md5.adiciona(std::string_view(janela).substr(0, excesso));
            janela.erase(0, excesso);
        }
        terminaEmLf = !bloco.empty() ? bloco.back() == '\n' : terminaEmLf;
    }

    // The last bytes of the file, at most the window's size.
    const std::string &fim() const { return janela; }

    // Up to kInicio first bytes of the last line.
    const std::string &inicioDaUltimaLinha() const {
        return terminaEmLf ? inicioLinhaAnterior : inicioLinhaAtual;
    }

    // The digest of everything before the window, and of the window's first `mais` bytes.
    DigestMd5 digest(std::size_t mais) {
        md5.adiciona(std::string_view(janela).substr(0, mais));
        return md5.finaliza();
    }

    static constexpr std::size_t kInicio = 3;

private:
    static void completa(std::string &inicio, std::string_view dados) {
        inicio.append(dados.substr(0, kInicio - std::min(kInicio, inicio.size())));
    }

    void acompanhaLinhas(std::string_view bloco) {
        const std::size_t ultimoLf = bloco.rfind('\n');
        if (ultimoLf == std::string_view::npos) {
            completa(inicioLinhaAtual, bloco);
            return;
        }
        const std::size_t anterior =
            ultimoLf == 0 ? std::string_view::npos : bloco.rfind('\n', ultimoLf - 1);
        if (anterior == std::string_view::npos) {
            completa(inicioLinhaAtual, bloco.substr(0, ultimoLf));
            inicioLinhaAnterior = std::move(inicioLinhaAtual);
        } else {
            inicioLinhaAnterior.clear();
            completa(inicioLinhaAnterior, bloco.substr(anterior + 1, ultimoLf - anterior - 1));
        }
        inicioLinhaAtual.clear();
        completa(inicioLinhaAtual, bloco.substr(ultimoLf + 1));
    }

    const std::size_t tamanhoJanela;
    std::string janela;
    Md5 md5;
    std::string inicioLinhaAtual;    // of the line after the last LF
    std::string inicioLinhaAnterior; // of the line that the last LF ends
    bool terminaEmLf = false;
};

// The signature of a well-formed EAD line at the end of the file: "EAD", the hexadecimal
// digits, CR LF, at the start of a line. Nothing when the end of the file is not one.
std::optional<std::string> AssinaturaDaLinha(const std::string &fim, std::size_t tamanhoLinha) {
    if (fim.size() < tamanhoLinha)
        return std::nullopt;
    const std::string_view linha = std::string_view(fim).substr(fim.size() - tamanhoLinha);
    if (fim.size() > tamanhoLinha && fim[fim.size() - tamanhoLinha - 1] != '\n')
        return std::nullopt;
    if (!linha.starts_with("EAD") || !linha.ends_with("\r\n"))
        return std::nullopt;
    return DeHex(linha.substr(3, tamanhoLinha - 5));
}

// The digest block that the key's public operation gives back from the signature; nothing when
// the signature is not a number below the modulus.
std::optional<std::string> RecuperaBloco(EVP_PKEY *chave, const std::string &assinatura) {
    const ContextoChave contexto(EVP_PKEY_CTX_new_from_pkey(nullptr, chave, nullptr));
    std::string bloco(std::size_t(EVP_PKEY_get_size(chave)), '\0');
    std::size_t tamanho = bloco.size();
    const bool recuperou =
        contexto && EVP_PKEY_verify_recover_init(contexto.get()) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(contexto.get(), RSA_NO_PADDING) > 0 &&
        EVP_PKEY_verify_recover(
            contexto.get(), reinterpret_cast<unsigned char *>(bloco.data()), &tamanho,
            reinterpret_cast<const unsigned char *>(assinatura.data()), assinatura.size()) > 0;
    ERR_clear_error();
    if (!recuperou)
        return std::nullopt;
    bloco.resize(tamanho);
    return bloco;
}

// Whether a block has the form of the `esperado` digest block (the byte 16, the 16 digest
// bytes, zero bytes) whatever its digest.
bool TemFormaDeBloco(const std::string &bloco, const std::string &esperado) {
    constexpr std::size_t kFimDigest = 1 + DigestMd5().size();
    return bloco.size() == esperado.size() && bloco.substr(0, 1) == esperado.substr(0, 1) &&
           bloco.substr(kFimDigest) == esperado.substr(kFimDigest);
}

// A name of the boundary as a host path; nothing, with the reason, when it holds a NUL byte.
std::optional<korva::CaminhoLocal> NomeDaFronteira(const char *nome, QString &motivo) {
    try {
        return NomeDeArquivo(nome);
    } catch (const ErroExecucao &erro) {
        motivo = erro.mensagem();
        return std::nullopt;
    }
}

} // namespace

VerificacaoEAD VerificaArquivoEAD(const korva::CaminhoLocal &caminhoHost,
                                  const korva::CaminhoLocal &chavePublicaHost) {
    QString motivo;
    const ChaveOpenSsl chave = CarregaChave(chavePublicaHost, motivo);
    if (!chave)
        return {ResultadoEAD::ChaveIlegivel, motivo};
    const std::size_t digitos = 2 * std::size_t(EVP_PKEY_get_size(chave.get()));
    const std::size_t tamanhoLinha = 3 + digitos + 2;

    LeituraAssinada leitura(tamanhoLinha + 1);
    try {
        PercorreArquivo(caminhoHost, Acesso::Compartilhado, [&](std::string bloco) {
            leitura.adiciona(bloco);
            return bloco;
        });
    } catch (const ErroExecucao &erro) {
        return {ResultadoEAD::Ilegivel, erro.mensagem()};
    }

    if (leitura.inicioDaUltimaLinha() != "EAD")
        return {ResultadoEAD::SemLinhaEAD,
                QStringLiteral("A última linha do arquivo \"%1\" não é uma linha EAD.")
                    .arg(caminhoHost.exibido())};
    const std::optional<std::string> assinatura = AssinaturaDaLinha(leitura.fim(), tamanhoLinha);
    if (!assinatura)
        return {ResultadoEAD::AssinaturaInvalida,
                QStringLiteral("A linha EAD do arquivo \"%1\" não tem a forma esperada: \"EAD\", "
                               "%2 dígitos hexadecimais maiúsculos e CR LF.")
                    .arg(caminhoHost.exibido())
                    .arg(digitos)};

    const std::size_t antesDaLinha = leitura.fim().size() - tamanhoLinha;
    const std::string esperado = BlocoDigest(leitura.digest(antesDaLinha));
    const std::optional<std::string> bloco = RecuperaBloco(chave.get(), *assinatura);
    if (bloco && bloco->size() == esperado.size() &&
        CRYPTO_memcmp(bloco->data(), esperado.data(), esperado.size()) == 0)
        return {ResultadoEAD::Valido, {}};
    if (bloco && TemFormaDeBloco(*bloco, esperado))
        return {ResultadoEAD::AssinaturaInvalida,
                QStringLiteral("O conteúdo do arquivo \"%1\" foi alterado depois de assinado.")
                    .arg(caminhoHost.exibido())};
    return {ResultadoEAD::AssinaturaInvalida,
            QStringLiteral("A assinatura do arquivo \"%1\" não foi feita com a chave privada da "
                           "chave pública %2.")
                .arg(caminhoHost.exibido(), NomeDaChave(chavePublicaHost))};
}

VerificacaoEAD VerificaArquivoEAD(const char *nomeArquivo, const char *chavePublica) {
    QString motivo;
    const std::optional<korva::CaminhoLocal> chave = NomeDaFronteira(chavePublica, motivo);
    if (!chave)
        return {ResultadoEAD::ChaveIlegivel, motivo};
    const std::optional<korva::CaminhoLocal> arquivo = NomeDaFronteira(nomeArquivo, motivo);
    if (!arquivo)
        return {ResultadoEAD::Ilegivel, motivo};
    return VerificaArquivoEAD(*arquivo, *chave);
}

} // namespace korvalib
