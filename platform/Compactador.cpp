#include "Compactador.h"

#include "ArquivoTemporario.h"
#include "ErroSistema.h"

#include <QFile>
#include <QStringView>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korva {

namespace {

// Each entry is copied through one buffer of this size: memory stays flat whatever the size
// of the archive or of its entries.
constexpr std::size_t kTamanhoBloco = std::size_t(1) << 20;

struct DescartaZip {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, DescartaZip>;

struct FechaEntrada {
    void operator()(zip_file_t *entrada) const { zip_fclose(entrada); }
};
using Entrada = std::unique_ptr<zip_file_t, FechaEntrada>;

// A libzip error record, released on every path.
struct ErroZip {
    zip_error_t erro;
    ErroZip() { zip_error_init(&erro); }
    ~ErroZip() { zip_error_fini(&erro); }
    ErroZip(const ErroZip &) = delete;
    ErroZip &operator=(const ErroZip &) = delete;
};

QString DescreveErro(zip_error_t *erro) {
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

// The last name of a stored path; "/" and "\" both separate.
QString UltimoNome(const QString &nomeGuardado) {
    const qsizetype barra =
        std::max(nomeGuardado.lastIndexOf(u'/'), nomeGuardado.lastIndexOf(u'\\'));
    return nomeGuardado.mid(barra + 1);
}

enum class TipoEntrada { Arquivo, Pasta, Link, Especial };

// What the entry's Unix mode (upper half of the external attributes) or DOS attributes say it
// is. Archives made elsewhere carry no Unix mode: those entries are plain files.
TipoEntrada Tipo(zip_t *zip, zip_uint64_t indice, mode_t &permissoes) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    permissoes = 0;
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0)
        return TipoEntrada::Arquivo;
    if (sistema != ZIP_OPSYS_UNIX) {
        constexpr zip_uint32_t kAtributoPastaDos = 0x10;
        return (atributos & kAtributoPastaDos) ? TipoEntrada::Pasta : TipoEntrada::Arquivo;
    }
    const mode_t modo = atributos >> 16;
    permissoes = modo & 07777;
    switch (modo & S_IFMT) {
    case 0:
    case S_IFREG:
        return TipoEntrada::Arquivo;
    case S_IFDIR:
        return TipoEntrada::Pasta;
    case S_IFLNK:
        return TipoEntrada::Link;
    default:
        return TipoEntrada::Especial;
    }
}

// Sets mode and modification time of the extracted file and renames it over the target.
bool Confirma(ArquivoTemporario &temporario, mode_t modo, std::optional<time_t> modificacao) {
    if (::fchmod(temporario.fd(), modo) != 0)
        return false;
    if (modificacao) {
        const timespec tempos[2] = {{0, UTIME_NOW}, {*modificacao, 0}};
        ::futimens(temporario.fd(), tempos); // a nicety: the extracted file is sound without it
    }
    return temporario.confirma();
}

class Extracao {
public:
    Extracao(zip_t *zip, const QString &pastaBase)
        : zip(zip), pasta(QFile::encodeName(pastaBase)), bloco(kTamanhoBloco) {
        while (pasta.size() > 1 && pasta.endsWith('/'))
            pasta.chop(1);
    }

    void extrai(const QString &mascara) {
        const zip_int64_t total = zip_get_num_entries(zip, 0);
        for (zip_int64_t indice = 0; indice < total; ++indice)
            extraiSeCasar(zip_uint64_t(indice), mascara);
    }

private:
    void extraiSeCasar(zip_uint64_t indice, const QString &mascara) {
        zip_stat_t dados;
        zip_stat_init(&dados);
        if (zip_stat_index(zip, indice, 0, &dados) != 0 || !(dados.valid & ZIP_STAT_NAME))
            throw ErroCompactacao(QStringLiteral("Falha ao ler a entrada %1 do arquivo "
                                                 "compactado: %2.")
                                      .arg(indice)
                                      .arg(DescreveErro(zip_get_error(zip))));
        const QString nomeGuardado = QString::fromUtf8(dados.name);
        const QString nome = UltimoNome(nomeGuardado);
        if (nome.isEmpty() || !CasaMascara(nome, mascara))
            return;
        if (nome == u"." || nome == u"..")
            recusa(nomeGuardado, QStringLiteral("nome inválido"));
        mode_t permissoes = 0;
        switch (Tipo(zip, indice, permissoes)) {
        case TipoEntrada::Pasta:
            return;
        case TipoEntrada::Link:
            recusa(nomeGuardado, QStringLiteral("é um link simbólico"));
        case TipoEntrada::Especial:
            recusa(nomeGuardado, QStringLiteral("não é um arquivo comum"));
        case TipoEntrada::Arquivo:
            break;
        }
        // Group and others never get write permission; without a Unix mode, rw-r--r--.
        const mode_t modo = permissoes ? (permissoes & 0755) : 0644;
        std::optional<time_t> modificacao;
        if (dados.valid & ZIP_STAT_MTIME)
            modificacao = dados.mtime;
        std::optional<zip_uint64_t> tamanho;
        if (dados.valid & ZIP_STAT_SIZE)
            tamanho = dados.size;
        copia(indice, nomeGuardado, pasta + '/' + QFile::encodeName(nome), modo, modificacao,
              tamanho);
    }

    [[noreturn]] static void recusa(const QString &nomeGuardado, const QString &motivo) {
        throw ErroCompactacao(
            QStringLiteral("A entrada \"%1\" do arquivo compactado foi recusada: %2.")
                .arg(nomeGuardado, motivo));
    }

    [[noreturn]] static void falha(const QString &nomeGuardado, const QString &motivo) {
        throw ErroCompactacao(
            QStringLiteral("Falha ao extrair \"%1\": %2.").arg(nomeGuardado, motivo));
    }

    void copia(zip_uint64_t indice, const QString &nomeGuardado, const QByteArray &destino,
               mode_t modo, std::optional<time_t> modificacao,
               std::optional<zip_uint64_t> tamanho) {
        Entrada entrada(zip_fopen_index(zip, indice, 0));
        if (!entrada)
            falha(nomeGuardado, DescreveErro(zip_get_error(zip)));
        ArquivoTemporario temporario(destino);
        if (!temporario.criado())
            falha(nomeGuardado, QStringLiteral("não foi possível criar um arquivo em \"%1\" (%2)")
                                    .arg(QFile::decodeName(pasta), MotivoErroSistema(errno)));
        zip_uint64_t copiados = 0;
        for (;;) {
            const zip_int64_t lidos = zip_fread(entrada.get(), bloco.data(), bloco.size());
            if (lidos < 0)
                falha(nomeGuardado, DescreveErro(zip_file_get_error(entrada.get())));
            if (lidos == 0)
                break;
            if (!temporario.grava(bloco.data(), std::size_t(lidos)))
                falha(nomeGuardado,
                      QStringLiteral("erro de gravação (%1)").arg(MotivoErroSistema(errno)));
            copiados += zip_uint64_t(lidos);
        }
        if (tamanho && copiados != *tamanho)
            falha(nomeGuardado, QStringLiteral("o tamanho dos dados não confere"));
        if (const int erro = zip_fclose(entrada.release()); erro != 0) {
            ErroZip descricao;
            zip_error_set(&descricao.erro, erro, 0);
            falha(nomeGuardado, DescreveErro(&descricao.erro));
        }
        if (!Confirma(temporario, modo, modificacao))
            falha(nomeGuardado, QStringLiteral("não foi possível gravar \"%1\" (%2)")
                                    .arg(QFile::decodeName(destino), MotivoErroSistema(errno)));
    }

    zip_t *zip;
    QByteArray pasta;
    std::vector<char> bloco;
};

// Windows wildcard match of the whole name: "*" any run of characters, "?" exactly one,
// letters without regard to case. Greedy with one backtrack point: at worst name x mask steps.
bool CasaPadrao(QStringView nome, QStringView padrao) {
    qsizetype n = 0, p = 0, estrela = -1, retomada = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && padrao[p] == u'*') {
            estrela = p++;
            retomada = n;
        } else if (p < padrao.size() &&
                   (padrao[p] == u'?' || padrao[p].toCaseFolded() == nome[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (estrela >= 0) {
            p = estrela + 1;
            n = ++retomada;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == u'*')
        ++p;
    return p == padrao.size();
}

} // namespace

struct Compactador::Estado {
    Zip zip;
};

Compactador::Compactador(QString arquivo, QString pastaBase)
    : arquivo(std::move(arquivo)), pastaBase(std::move(pastaBase)) {}

Compactador::~Compactador() = default;

void Compactador::Abre() {
    Fecha();
    ErroZip erro;
    zip_source_t *fonte =
        zip_source_file_create(QFile::encodeName(arquivo).constData(), 0, -1, &erro.erro);
    zip_t *zip = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro.erro) : nullptr;
    if (!zip) {
        if (fonte)
            zip_source_free(fonte);
        throw ErroCompactacao(
            QStringLiteral("Não foi possível abrir o arquivo compactado \"%1\": %2.")
                .arg(arquivo, DescreveErro(&erro.erro)));
    }
    estado = std::make_unique<Estado>(Estado{Zip(zip)});
}

void Compactador::ExtraiArquivos(const QString &mascara) {
    if (!estado)
        Abre();
    Extracao(estado->zip.get(), pastaBase).extrai(mascara);
}

qint64 Compactador::NumeroEntradas() {
    if (!estado)
        Abre();
    return qint64(zip_get_num_entries(estado->zip.get(), 0));
}

void Compactador::Fecha() {
    estado.reset();
}

bool CasaMascara(const QString &nome, const QString &mascara) {
    // As on Windows, a final ".*" also matches no extension at all: "*.*" matches every name.
    return CasaPadrao(nome, mascara) || (mascara.endsWith(QLatin1String(".*")) &&
                                         CasaPadrao(nome, QStringView(mascara).chopped(2)));
}

} // namespace korva
