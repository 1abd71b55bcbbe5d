#include "installer/registro/ArquivosDivergentes.h"

#include "installer/log/LogInstalador.h"
#include "platform/ErroSistema.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Estado = ArquivoDivergente::Estado;

struct Conferencia {
    Estado estado;
    QString motivo;
};

class Aberto {
public:
    explicit Aberto(const QByteArray &caminho)
        : fd(::open(caminho.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {}
    ~Aberto() {
        if (fd >= 0)
            ::close(fd);
    }
    Aberto(const Aberto &) = delete;
    Aberto &operator=(const Aberto &) = delete;
    const int fd;
};

// The file at the host path against its recorded size and digest (an empty digest: only its
// presence); nothing when it matches.
std::optional<Conferencia> Confere(const QString &host, const ArquivoRegistrado &registrado) {
    const Aberto arquivo(QFile::encodeName(host));
    if (arquivo.fd < 0) {
        if (errno == ENOENT)
            return Conferencia{Estado::Ausente, "ausente"};
        if (errno == ELOOP)
            return Conferencia{Estado::Alterado, "alterado: um link no lugar do arquivo"};
        return Conferencia{Estado::Ilegivel,
                           "não pode ser lido: " + korva::MotivoErroSistema(errno)};
    }
    struct stat estado {};
    if (::fstat(arquivo.fd, &estado) != 0)
        return Conferencia{Estado::Ilegivel,
                           "não pode ser lido: " + korva::MotivoErroSistema(errno)};
    if (!S_ISREG(estado.st_mode))
        return Conferencia{Estado::Alterado, "alterado: não é um arquivo comum"};
    if (registrado.sha256.isEmpty())
        return std::nullopt;
    if (estado.st_size != registrado.tamanho)
        return Conferencia{Estado::Alterado, "alterado"};
    korva::Sha256Continuo digest;
    QByteArray bloco(1024 * 1024, Qt::Uninitialized);
    qint64 lidos = 0;
    while (lidos <= registrado.tamanho) {
        const auto pedido = std::min<qint64>(bloco.size(), registrado.tamanho + 1 - lidos);
        const ssize_t n = ::read(arquivo.fd, bloco.data(), std::size_t(pedido));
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

QList<ArquivoRegistrado> ArquivosRegistrados(const QString &pastaSistema,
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
            const QString caminho = CaminhoDoModulo(pastaSistema, arquivo);
            if (!conhecidos.contains(caminho.toLower())) {
                conhecidos.insert(caminho.toLower());
                arquivos << ArquivoRegistrado{caminho, 0, QString(), QString()};
            }
        }
    }
    return arquivos;
}

QList<ArquivoDivergente> ArquivosDivergentes(const QString &pastaSistema,
                                             const RegistroInstalacao &registro) {
    QList<ArquivoDivergente> divergentes;
    for (const ArquivoRegistrado &registrado : ArquivosRegistrados(pastaSistema, registro)) {
        const QString host = korva::NoHost(korva::CaminhoWindows(registrado.caminho)).texto();
        const auto conferencia = Confere(host, registrado);
        if (!conferencia)
            continue;
        if (conferencia->estado == Estado::Alterado && ArquivoConfiguracao(registrado.caminho)) {
            qCInfo(korvaInstalador).noquote()
                << "Arquivo de configuração alterado, mantido como está:" << registrado.caminho;
            continue;
        }
        divergentes << ArquivoDivergente{registrado.caminho, conferencia->estado,
                                         conferencia->motivo};
    }
    return divergentes;
}
