/*
 * Checks the recorded files of an installation against the disk. ArquivosRegistrados merges the
 * record's own list with the modules' files and launchers that the list lacks, comparing paths
 * without case. ArquivosDivergentes resolves each path through LocaisRegistrados, and Confere
 * reports a missing file, a non-regular entry, a read error, or a size or digest mismatch. A
 * thrown korva::Erro becomes an Ilegivel finding, and an altered configuration file is logged and
 * left out of the result.
 */
#include "installer/registro/ArquivosDivergentes.h"

#include "installer/log/LogInstalador.h"

#include "platform/ErroSistema.h"
#include "platform/Sha256.h"

#include <QSet>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

using Estado = ArquivoDivergente::Estado;

// One finding of Confere: the state, and the Portuguese reason shown to the user.
struct Conferencia {
    Estado estado;
    QString motivo;
};

// The file at its place against its recorded size and digest (an empty digest: only its
// presence); nothing when it matches.
std::optional<Conferencia> Confere(const LocalRegistrado &local,
                                   const ArquivoRegistrado &registrado) {
    if (local.tipo == LocalRegistrado::Tipo::OutroPrograma)
        return std::nullopt; // another copy of the program's, not this run's to check
    struct stat estado {};
    const korva::Descritor arquivo = local.pasta->AbreLeitura(local.interno, &estado);
    if (!arquivo.valido()) {
        // errno is read right after the failed open: ENOENT means nothing is there, ELOOP means a
        // link on the path, EINVAL or ENOTDIR means an entry that is not a regular file, and any
        // other value is a read failure.
        if (errno == ENOENT)
            return Conferencia{Estado::Ausente, "ausente"};
        if (errno == ELOOP)
            return Conferencia{Estado::NaoComum, "alterado: um link no caminho do arquivo"};
        if (errno == EINVAL || errno == ENOTDIR)
            return Conferencia{Estado::NaoComum, "alterado: não é um arquivo comum"};
        return Conferencia{Estado::Ilegivel,
                           "não pode ser lido: " + korva::MotivoErroSistema(errno)};
    }
    if (registrado.sha256.isEmpty())
        return std::nullopt;
    // A size mismatch is reported before any byte is read.
    if (estado.st_size != registrado.tamanho)
        return Conferencia{Estado::Alterado, "alterado"};
    korva::Sha256Continuo digest;
    QByteArray bloco(1024 * 1024, Qt::Uninitialized);
    qint64 lidos = 0;
    while (lidos <= registrado.tamanho) {
        // Reads stop at the recorded size plus one byte, so a file that grew is still caught
        // without reading all of it. For tamanho 10 the request is min(1 MiB, 11), and 11 bytes
        // read leave lidos != tamanho.
        const auto pedido = std::min<qint64>(bloco.size(), registrado.tamanho + 1 - lidos);
        const ssize_t n = ::read(arquivo.fd(), bloco.data(), std::size_t(pedido));
        // An interrupted read is retried and adds nothing to lidos.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Conferencia{Estado::Ilegivel,
                               "não pode ser lido: " + korva::MotivoErroSistema(errno)};
        if (n == 0)
            break;
        digest.acrescenta(bloco.constData(), std::size_t(n));
        lidos += n;
    }
    if (lidos != registrado.tamanho || digest.conclui() != registrado.sha256)
        return Conferencia{Estado::Alterado, "alterado"};
    return std::nullopt;
}

} // namespace

QList<ArquivoRegistrado> ArquivosRegistrados(const korva::CaminhoWindows &pastaSistema,
                                             const RegistroInstalacao &registro) {
    QList<ArquivoRegistrado> arquivos = registro.arquivos;
    QSet<QString> conhecidos;
    for (const ArquivoRegistrado &a : arquivos)
        conhecidos.insert(a.caminho.toLower());
    for (const ModuloRegistrado &m : registro.modulos) {
        QStringList doModulo = m.arquivos;
        if (!m.atalho.isEmpty())
            doModulo << m.atalho;
        for (const QString &arquivo : std::as_const(doModulo)) {
            const QString caminho = CaminhoDoModulo(pastaSistema, arquivo).texto();
            // Keys are lowercased, so a module file that differs from a listed one only in case is
            // not added twice. Added entries carry an empty digest, so Confere checks only that
            // they are present.
            if (!conhecidos.contains(caminho.toLower())) {
                conhecidos.insert(caminho.toLower());
                arquivos << ArquivoRegistrado{caminho, 0, QString(), QString()};
            }
        }
    }
    return arquivos;
}

std::optional<ArquivoDivergente> ConfereArquivo(const LocaisRegistrados &locais,
                                                const ArquivoRegistrado &registrado) {
    std::optional<Conferencia> conferencia;
    try {
        conferencia = Confere(locais.De(registrado.caminho), registrado);
    } catch (const korva::Erro &erro) {
        // A failure to resolve or open the place becomes an Ilegivel finding with its message, and
        // the other files are still checked.
        conferencia = Conferencia{Estado::Ilegivel, erro.mensagem()};
    }
    if (!conferencia)
        return std::nullopt;
    return ArquivoDivergente{registrado.caminho, conferencia->estado, conferencia->motivo};
}

QList<ArquivoDivergente> ArquivosDivergentes(const korva::CaminhoWindows &pastaSistema,
                                             const RegistroInstalacao &registro) {
    const LocaisRegistrados locais(pastaSistema);
    QList<ArquivoDivergente> divergentes;
    for (const ArquivoRegistrado &registrado : ArquivosRegistrados(pastaSistema, registro)) {
        const auto divergente = ConfereArquivo(locais, registrado);
        if (!divergente)
            continue;
        // Only Alterado is forgiven for a configuration file; a missing or unreadable one is still
        // listed.
        if (divergente->estado == Estado::Alterado && ArquivoConfiguracao(registrado.caminho)) {
            qCInfo(korvaInstalador).noquote()
                << "Arquivo de configuração alterado, mantido como está:" << registrado.caminho;
            continue;
        }
        divergentes << *divergente;
    }
    return divergentes;
}

} // namespace korva::instalador
