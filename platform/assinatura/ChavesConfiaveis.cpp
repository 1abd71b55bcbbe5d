/*
 * Loads every public key in the trusted-keys folder into a hash keyed by identifier. Instead of
 * failing, it keeps a message for each entry it could not use. Le reads the folder once, and
 * Procura then answers lookups from that hash.
 */
#include "platform/assinatura/ChavesConfiaveis.h"

#include "platform/ErroSistema.h"
#include "platform/assinatura/ArquivoLimitado.h"

#include <QFile>

#include <cerrno>
#include <memory>

#include <dirent.h>

namespace korva {

namespace {

constexpr qint64 kTamanhoMaximoChave = 16 * 1024;
constexpr int kMaximoArquivos = 1000;

} // namespace

CaminhoLocal PastaChavesConfiaveis() {
    const QString definida = qEnvironmentVariable("KORVA_CHAVES_MODULOS");
    return CaminhoLocal(definida.isEmpty() ? QStringLiteral("/etc/korva/chaves-modulos")
                                           : definida);
}

ChavesConfiaveis ChavesConfiaveis::Le(const CaminhoLocal &pasta) {
    ChavesConfiaveis resultado;
    struct FechaPasta {
        void operator()(DIR *d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, FechaPasta> pastaAberta(::opendir(pasta.nativo().constData()));
    if (!pastaAberta) {
        // A folder that does not exist is not an error: the result is empty and has no note. Any
        // other failure to open it is noted.
        if (errno != ENOENT)
            resultado.passados << MensagemErroSistema(QStringLiteral("ler a pasta"),
                                                      pasta.exibido(), errno);
        return resultado;
    }
    int vistos = 0;
    while (const dirent *entrada = ::readdir(pastaAberta.get())) {
        const QString nome = QFile::decodeName(entrada->d_name);
        if (nome == u"." || nome == u"..")
            continue;
        // Every entry except . and .. is counted, including ones passed over later, so the 1001st
        // name ends the loop whatever the earlier ones held.
        if (++vistos > kMaximoArquivos) {
            resultado.passados << QStringLiteral("\"%1\" tem mais de %2 arquivos; os demais "
                                                 "foram ignorados.")
                                      .arg(pasta.exibido())
                                      .arg(kMaximoArquivos);
            break;
        }
        const CaminhoLocal arquivo = pasta / nome;
        try {
            const ChaveEd25519 chave = ChaveEd25519::LePublica(
                LeArquivoLimitado(arquivo, kTamanhoMaximoChave), arquivo.exibido());
            // The same key in two files gives the same identifier, so the later file replaces the
            // earlier one in the hash.
            resultado.chaves.insert(chave.Identificador(), chave);
        } catch (const Erro &erro) {
            resultado.passados << erro.mensagem();
        }
    }
    return resultado;
}

// The pointer refers into the hash and is usable only while this object lives unchanged. nullptr
// means the key is not trusted.
const ChaveEd25519 *ChavesConfiaveis::Procura(const QString &idChave) const {
    const auto achada = chaves.constFind(idChave);
    return achada == chaves.cend() ? nullptr : &*achada;
}

} // namespace korva
