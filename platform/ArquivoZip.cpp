#include "platform/ArquivoZip.h"

#include "platform/Compactador.h"
#include "platform/ErroSistema.h"
#include "platform/RegrasEntrada.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

// Reads ahead this much past a short read: an entry's local header and the start of its data
// come in one system call, and small data with them. Kept to a page, as every entry pays for
// copying it.
constexpr std::size_t kLeituraAntecipada = std::size_t(4) << 10;

// The archive as libzip reads it: positioned reads on one descriptor (a seek costs no system
// call) with a read-ahead buffer for short reads, so that the many small reads around each
// entry do not each go to the system.
class FonteArquivo {
public:
    FonteArquivo(int fd, std::uint64_t tamanho)
        : fd(fd), tamanho(tamanho), antecipados(kLeituraAntecipada) {
        zip_error_init(&erro);
    }
    ~FonteArquivo() {
        ::close(fd);
        zip_error_fini(&erro);
    }
    FonteArquivo(const FonteArquivo &) = delete;
    FonteArquivo &operator=(const FonteArquivo &) = delete;

    static zip_int64_t Comando(void *dados, void *buffer, zip_uint64_t quantidade,
                               zip_source_cmd_t comando) {
        auto *f = static_cast<FonteArquivo *>(dados);
        switch (comando) {
        case ZIP_SOURCE_OPEN:
            f->posicao = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return f->le(static_cast<unsigned char *>(buffer), quantidade);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t nova = zip_source_seek_compute_offset(f->posicao, f->tamanho, buffer,
                                                                    quantidade, &f->erro);
            if (nova < 0)
                return -1;
            f->posicao = std::uint64_t(nova);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(f->posicao);
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, buffer, quantidade, &f->erro);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = f->tamanho;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&f->erro, buffer, quantidade);
        case ZIP_SOURCE_FREE:
            delete f;
            return 0;
        case ZIP_SOURCE_ACCEPT_EMPTY:
            return 0; // an empty file is no archive
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE |
                   zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
        default:
            zip_error_set(&f->erro, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    zip_int64_t le(unsigned char *destino, zip_uint64_t quantidade) {
        quantidade = std::min<zip_uint64_t>(quantidade, tamanho - std::min(posicao, tamanho));
        if (quantidade == 0)
            return 0;
        if (posicao < inicio || posicao + quantidade > inicio + validos) {
            if (quantidade >= antecipados.size())
                return leDireto(destino, quantidade);
            inicio = posicao;
            validos = 0;
            const zip_int64_t lidos = preenche(antecipados.data(), antecipados.size());
            if (lidos < 0)
                return -1;
            validos = std::size_t(lidos);
            quantidade = std::min<zip_uint64_t>(quantidade, validos);
        }
        std::memcpy(destino, antecipados.data() + (posicao - inicio), quantidade);
        posicao += quantidade;
        return zip_int64_t(quantidade);
    }

    zip_int64_t leDireto(unsigned char *destino, zip_uint64_t quantidade) {
        const zip_int64_t lidos = preenche(destino, quantidade);
        if (lidos > 0)
            posicao += std::uint64_t(lidos);
        return lidos;
    }

    // Reads from the current position, retrying when interrupted; -1 with the error noted.
    zip_int64_t preenche(unsigned char *destino, zip_uint64_t quantidade) {
        for (;;) {
            const ssize_t lidos = ::pread(fd, destino, quantidade, off_t(posicao));
            if (lidos >= 0)
                return lidos;
            if (errno != EINTR) {
                zip_error_set(&erro, ZIP_ER_READ, errno);
                return -1;
            }
        }
    }

    int fd;
    std::uint64_t tamanho;
    std::uint64_t posicao = 0;
    std::vector<unsigned char> antecipados;
    std::uint64_t inicio = 0; // where in the archive the read-ahead bytes start
    std::size_t validos = 0;  // how many of them hold data
    zip_error_t erro;
};

// The archive's read-only descriptor and a source over it; nothing with the error set when
// it cannot be opened.
zip_source_t *CriaFonte(const CaminhoLocal &arquivo, zip_error_t *erro) {
    const int fd = ::open(arquivo.nativo().constData(), O_RDONLY | O_CLOEXEC);
    struct stat dados {};
    if (fd < 0 || ::fstat(fd, &dados) != 0) {
        const int motivo = errno;
        if (fd >= 0)
            ::close(fd);
        zip_error_set(erro, motivo == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN, motivo);
        return nullptr;
    }
    auto *fonte = new FonteArquivo(fd, std::uint64_t(dados.st_size));
    zip_source_t *criada = zip_source_function_create(&FonteArquivo::Comando, fonte, erro);
    if (!criada)
        delete fonte;
    return criada;
}

} // namespace

Zip AbreZip(const CaminhoLocal &arquivo) {
    FixaFusoHorario(); // libzip converts the time of every entry as it reads the directory
    ErroZip erro;
    zip_source_t *fonte = CriaFonte(arquivo, &erro.erro);
    zip_t *zip = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro.erro) : nullptr;
    if (!zip) {
        if (fonte)
            zip_source_free(fonte);
        throw ErroCompactacao(
            QStringLiteral("Não foi possível abrir o arquivo compactado \"%1\": %2.")
                .arg(arquivo.exibido(), DescreveErroZip(&erro.erro)));
    }
    return Zip(zip);
}

QString DescreveErroZip(zip_error_t *erro) {
    const int sistema = zip_error_code_system(erro);
    const bool temSistema = zip_error_system_type(erro) == ZIP_ET_SYS && sistema != 0;
    switch (zip_error_code_zip(erro)) {
    case ZIP_ER_NOENT:
        return QStringLiteral("o arquivo não existe");
    case ZIP_ER_OPEN:
        return QStringLiteral("não foi possível abri-lo (%1)").arg(MotivoErroSistema(sistema));
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return temSistema ? QStringLiteral("erro de leitura (%1)").arg(MotivoErroSistema(sistema))
                          : QStringLiteral("erro de leitura");
    case ZIP_ER_NOZIP:
        return QStringLiteral("não é um arquivo ZIP ou está incompleto");
    case ZIP_ER_INCONS:
        return QStringLiteral("o arquivo está inconsistente ou danificado");
    case ZIP_ER_CRC:
        return QStringLiteral("os dados estão danificados (CRC não confere)");
    case ZIP_ER_ZLIB:
        return QStringLiteral("os dados comprimidos estão danificados");
    case ZIP_ER_EOF:
        return QStringLiteral("fim inesperado dos dados");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("método de compressão não suportado");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("entradas criptografadas não são suportadas");
    case ZIP_ER_MEMORY:
        return QStringLiteral("memória insuficiente");
    default:
        return QString::fromUtf8(zip_error_strerror(erro));
    }
}

} // namespace korva
