#include "Compactador.h"

#include "ArquivoTemporario.h"
#include "EspacoLivre.h"

#include <QFile>
#include <QHash>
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

QString TextoSistema(int codigo) {
    return QString::fromLocal8Bit(std::strerror(codigo));
}

QString DescreveErro(zip_error_t *erro) {
    const int sistema = zip_error_code_system(erro);
    const bool temSistema = zip_error_system_type(erro) == ZIP_ET_SYS && sistema != 0;
    switch (zip_error_code_zip(erro)) {
    case ZIP_ER_NOENT:
        return QStringLiteral("o arquivo não existe");
    case ZIP_ER_OPEN:
        return QStringLiteral("não foi possível abri-lo (%1)").arg(TextoSistema(sistema));
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return temSistema ? QStringLiteral("erro de leitura (%1)").arg(TextoSistema(sistema))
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

// What one entry becomes: read from the archive at `indice`, written to `destino`.
struct Tarefa {
    zip_uint64_t indice;
    QString nomeGuardado;
    QByteArray destino;
    mode_t modo;
    std::optional<time_t> modificacao;
    zip_uint64_t tamanho; // as the archive declares it; more is never written
};

[[noreturn]] void Recusa(const QString &nomeGuardado, const QString &motivo) {
    throw ErroCompactacao(QStringLiteral("A entrada \"%1\" do arquivo compactado foi recusada: %2.")
                              .arg(nomeGuardado, motivo));
}

[[noreturn]] void Falha(const QString &nomeGuardado, const QString &motivo) {
    throw ErroCompactacao(QStringLiteral("Falha ao extrair \"%1\": %2.").arg(nomeGuardado, motivo));
}

// The entries that the mask chooses, in archive order, each checked before anything is
// written: an archive with an unsafe entry is refused as a whole. When two entries land on the
// same name only the later one is kept, as it would replace the earlier one anyway.
std::vector<Tarefa> Planeja(zip_t *zip, const QByteArray &pasta, const QString &mascara) {
    std::vector<Tarefa> tarefas;
    QHash<QByteArray, std::size_t> porDestino;
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto indice = zip_uint64_t(i);
        zip_stat_t dados;
        zip_stat_init(&dados);
        constexpr zip_uint64_t kNecessarios = ZIP_STAT_NAME | ZIP_STAT_SIZE;
        if (zip_stat_index(zip, indice, 0, &dados) != 0 ||
            (dados.valid & kNecessarios) != kNecessarios)
            throw ErroCompactacao(QStringLiteral("Falha ao ler a entrada %1 do arquivo "
                                                 "compactado: %2.")
                                      .arg(indice)
                                      .arg(DescreveErro(zip_get_error(zip))));
        const QString nomeGuardado = QString::fromUtf8(dados.name);
        const QString nome = UltimoNome(nomeGuardado);
        if (nome.isEmpty() || !CasaMascara(nome, mascara))
            continue;
        if (nome == u"." || nome == u"..")
            Recusa(nomeGuardado, QStringLiteral("nome inválido"));
        mode_t permissoes = 0;
        switch (Tipo(zip, indice, permissoes)) {
        case TipoEntrada::Pasta:
            continue;
        case TipoEntrada::Link:
            Recusa(nomeGuardado, QStringLiteral("é um link simbólico"));
        case TipoEntrada::Especial:
            Recusa(nomeGuardado, QStringLiteral("não é um arquivo comum"));
        case TipoEntrada::Arquivo:
            break;
        }
        Tarefa tarefa{indice, nomeGuardado, pasta + '/' + QFile::encodeName(nome),
                      // Group and others never get write permission; without a Unix mode,
                      // rw-r--r--.
                      permissoes ? mode_t(permissoes & 0755) : mode_t(0644), std::nullopt,
                      dados.size};
        if (dados.valid & ZIP_STAT_MTIME)
            tarefa.modificacao = dados.mtime;
        if (const auto anterior = porDestino.constFind(tarefa.destino);
            anterior != porDestino.cend())
            tarefas[*anterior].destino.clear();
        porDestino.insert(tarefa.destino, tarefas.size());
        tarefas.push_back(std::move(tarefa));
    }
    std::erase_if(tarefas, [](const Tarefa &t) { return t.destino.isEmpty(); });
    return tarefas;
}

// Space a file of this size takes on disk, counted in whole blocks of the usual 4 KiB.
std::uint64_t Ocupacao(std::uint64_t tamanho) {
    constexpr std::uint64_t kBloco = 4096;
    return (tamanho + kBloco - 1) / kBloco * kBloco;
}

// What a plain file in place of the target gives back when the new one replaces it; a link,
// a file with other names or anything else gives nothing back.
std::uint64_t OcupacaoLiberada(const QByteArray &destino) {
    struct stat dados {};
    if (::lstat(destino.constData(), &dados) != 0 || !S_ISREG(dados.st_mode) || dados.st_nlink != 1)
        return 0;
    return Ocupacao(std::uint64_t(dados.st_size));
}

// Refuses, before anything is written, an extraction that would not fit in the free space of
// the base folder: every new byte counts, less what replaced files give back, plus the largest
// replaced file, which stays in place beside its new content until the rename.
void ConfereEspaco(const std::vector<Tarefa> &tarefas, const QByteArray &pasta,
                   const Compactador::MedidorEspaco &medidor) {
    const std::optional<std::uint64_t> livre = medidor(pasta);
    if (!livre)
        return; // a folder the system cannot tell about fails at its first file
    std::uint64_t necessario = 0, maiorSubstituido = 0;
    for (const Tarefa &t : tarefas) {
        const std::uint64_t novo = Ocupacao(t.tamanho);
        const std::uint64_t liberado = std::min(novo, OcupacaoLiberada(t.destino));
        necessario += novo - liberado;
        maiorSubstituido = std::max(maiorSubstituido, liberado);
    }
    necessario += maiorSubstituido;
    if (necessario > *livre) {
        constexpr double kMega = 1024.0 * 1024.0;
        throw ErroCompactacao(
            QStringLiteral("Espaço em disco insuficiente em \"%1\": a extração precisa de "
                           "%2 MB e há %3 MB livres.")
                .arg(QFile::decodeName(pasta))
                .arg(double(necessario) / kMega, 0, 'f', 1)
                .arg(double(*livre) / kMega, 0, 'f', 1));
    }
}

class Extracao {
public:
    explicit Extracao(zip_t *zip) : zip(zip), bloco(kTamanhoBloco) {}

    // Streams the entry to a temporary file beside its target, never past the size the
    // archive declares, and renames it into place.
    void copia(const Tarefa &t) {
        Entrada entrada(zip_fopen_index(zip, t.indice, 0));
        if (!entrada)
            Falha(t.nomeGuardado, DescreveErro(zip_get_error(zip)));
        ArquivoTemporario temporario(t.destino);
        if (!temporario.criado())
            Falha(t.nomeGuardado, QStringLiteral("não foi possível criar \"%1\" (%2)")
                                      .arg(QFile::decodeName(t.destino), TextoSistema(errno)));
        zip_uint64_t copiados = 0;
        for (;;) {
            const zip_int64_t lidos = zip_fread(entrada.get(), bloco.data(), bloco.size());
            if (lidos < 0)
                Falha(t.nomeGuardado, DescreveErro(zip_file_get_error(entrada.get())));
            if (lidos == 0)
                break;
            copiados += zip_uint64_t(lidos);
            if (copiados > t.tamanho)
                Falha(t.nomeGuardado, QStringLiteral("os dados passam do tamanho declarado"));
            if (!temporario.grava(bloco.data(), std::size_t(lidos)))
                Falha(t.nomeGuardado,
                      QStringLiteral("erro de gravação (%1)").arg(TextoSistema(errno)));
        }
        if (copiados != t.tamanho)
            Falha(t.nomeGuardado, QStringLiteral("o tamanho dos dados não confere"));
        if (const int erro = zip_fclose(entrada.release()); erro != 0) {
            ErroZip descricao;
            zip_error_set(&descricao.erro, erro, 0);
            Falha(t.nomeGuardado, DescreveErro(&descricao.erro));
        }
        if (!Confirma(temporario, t.modo, t.modificacao))
            Falha(t.nomeGuardado, QStringLiteral("não foi possível gravar \"%1\" (%2)")
                                      .arg(QFile::decodeName(t.destino), TextoSistema(errno)));
    }

private:
    zip_t *zip;
    std::vector<char> bloco;
};

QByteArray PastaHost(const QString &pastaBase) {
    QByteArray pasta = QFile::encodeName(pastaBase);
    while (pasta.size() > 1 && pasta.endsWith('/'))
        pasta.chop(1);
    return pasta;
}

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

Compactador::Compactador(QString arquivo, QString pastaBase, MedidorEspaco medidor)
    : arquivo(std::move(arquivo)), pastaBase(std::move(pastaBase)),
      medidor(medidor ? std::move(medidor) : MedidorEspaco(EspacoLivre)) {}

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
    const QByteArray pasta = PastaHost(pastaBase);
    const std::vector<Tarefa> tarefas = Planeja(estado->zip.get(), pasta, mascara);
    ConfereEspaco(tarefas, pasta, medidor);
    Extracao extracao(estado->zip.get());
    for (const Tarefa &t : tarefas)
        extracao.copia(t);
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
