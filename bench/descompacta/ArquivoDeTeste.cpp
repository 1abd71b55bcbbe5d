#include "bench/descompacta/ArquivoDeTeste.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t kSemente = 20240613;

struct Entrada {
    std::string nome;
    std::uint64_t tamanho;
    bool texto;
};

// The mixed archive: 2,500 entries (or as many as asked), 60 % text, 40 % random, sizes spread
// log-uniformly over 1 KiB..1 MiB, and every 500th entry a large file of 8 MiB.
std::vector<Entrada> EntradasMistas(int quantidade = 2500) {
    std::mt19937_64 sorteio(kSemente);
    std::uniform_real_distribution<double> expoente(10.0, 20.0);
    std::vector<Entrada> entradas;
    for (int i = 0; i < quantidade; ++i) {
        const bool texto = sorteio() % 10 < 6;
        const std::uint64_t tamanho =
            i % 500 == 499 ? std::uint64_t(8) << 20 : std::uint64_t(std::exp2(expoente(sorteio)));
        char nome[64];
        std::snprintf(nome, sizeof nome, "ARQ%05d.%s", i, texto ? "TXT" : "BIN");
        entradas.push_back({nome, tamanho, texto});
    }
    return entradas;
}

// The large archive: four text entries of 256 MiB and four random ones of 160 MiB, alternating.
std::vector<Entrada> EntradasGrandes() {
    std::vector<Entrada> entradas;
    for (int i = 0; i < 8; ++i) {
        const bool texto = i % 2 == 0;
        char nome[64];
        std::snprintf(nome, sizeof nome, "GRANDE%d.%s", i, texto ? "TXT" : "BIN");
        entradas.push_back({nome, std::uint64_t(texto ? 256 : 160) << 20, texto});
    }
    return entradas;
}

// Small text files, sizes spread evenly over 1..4 KiB.
std::vector<Entrada> EntradasPequenas(int quantidade) {
    std::mt19937_64 sorteio(kSemente);
    std::vector<Entrada> entradas;
    for (int i = 0; i < quantidade; ++i) {
        char nome[64];
        std::snprintf(nome, sizeof nome, "PEQ%05d.TXT", i);
        entradas.push_back({nome, 1024 + sorteio() % 3073, true});
    }
    return entradas;
}

// Produces an entry's bytes on demand, so building the archive needs no staging files and
// little memory. Text is words from a small vocabulary (compresses to about a third).
class Gerador {
public:
    Gerador(const Entrada &entrada, std::uint64_t semente)
        : tamanho(entrada.tamanho), texto(entrada.texto), semente(semente) {
        zip_error_init(&erro);
    }
    ~Gerador() { zip_error_fini(&erro); }

    static zip_int64_t Fonte(void *dados, void *buffer, zip_uint64_t quantidade,
                             zip_source_cmd_t comando) {
        auto *g = static_cast<Gerador *>(dados);
        switch (comando) {
        case ZIP_SOURCE_OPEN:
            g->sorteio.seed(g->semente);
            g->produzidos = 0;
            g->pendente.clear();
            g->usados = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return g->le(static_cast<char *>(buffer), quantidade);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, buffer, quantidade, &g->erro);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = g->tamanho;
            st->mtime = 1718236800; // fixed, so the archive is the same every time
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&g->erro, buffer, quantidade);
        case ZIP_SOURCE_FREE:
            delete g;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&g->erro, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    zip_int64_t le(char *buffer, zip_uint64_t quantidade) {
        quantidade = std::min(quantidade, tamanho - produzidos);
        for (zip_uint64_t feito = 0; feito < quantidade;) {
            if (usados == pendente.size())
                reabastece();
            const std::size_t n =
                std::min<std::size_t>(pendente.size() - usados, quantidade - feito);
            std::memcpy(buffer + feito, pendente.data() + usados, n);
            usados += n;
            feito += n;
        }
        produzidos += quantidade;
        return zip_int64_t(quantidade);
    }

    void reabastece() {
        static constexpr std::array<std::string_view, 24> kPalavras = {
            "cliente", "pedido",  "valor", "data",   "nota",     "fiscal", "total",  "produto",
            "estoque", "unidade", "preço", "código", "endereço", "cidade", "estado", "imposto",
            "01",      "2024",    "R$",    "12,50",  "CNPJ",     "série",  "item",   "saldo"};
        pendente.clear();
        usados = 0;
        if (!texto) {
            for (int i = 0; i < 512; ++i) {
                const std::uint64_t v = sorteio();
                pendente.append(reinterpret_cast<const char *>(&v), sizeof v);
            }
            return;
        }
        for (int i = 0; i < 400; ++i) {
            pendente.append(kPalavras[sorteio() % kPalavras.size()]);
            pendente.append(sorteio() % 12 == 0 ? "\r\n" : " ");
        }
    }

    std::uint64_t tamanho;
    bool texto;
    std::uint64_t semente;
    std::uint64_t produzidos = 0;
    std::mt19937_64 sorteio;
    std::string pendente; // bytes made but not yet handed out, from index `usados` on
    std::size_t usados = 0;
    zip_error_t erro;
};

void Falha(const std::string &motivo) {
    throw std::runtime_error(motivo);
}

// Writes the archive; text entries deflated at `nivel` (1 fastest .. 9 smallest, 0 the usual
// default), random ones stored.
void Constroi(const QString &destino, const std::vector<Entrada> &entradas, zip_uint32_t nivel) {
    const QByteArray temporario = QFile::encodeName(destino + ".parcial");
    int codigo = 0;
    zip_t *zip = zip_open(temporario.constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!zip)
        Falha("cannot create " + temporario.toStdString());
    for (std::size_t i = 0; i < entradas.size(); ++i) {
        auto *gerador = new Gerador(entradas[i], kSemente + i);
        zip_source_t *fonte = zip_source_function(zip, &Gerador::Fonte, gerador);
        if (!fonte) {
            delete gerador;
            Falha(zip_strerror(zip));
        }
        const zip_int64_t indice = zip_file_add(zip, entradas[i].nome.c_str(), fonte, 0);
        if (indice < 0) {
            zip_source_free(fonte);
            Falha(zip_strerror(zip));
        }
        zip_set_file_compression(zip, zip_uint64_t(indice),
                                 entradas[i].texto ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 entradas[i].texto ? nivel : 0);
    }
    if (zip_close(zip) != 0) {
        const std::string motivo = zip_strerror(zip);
        zip_discard(zip);
        Falha(motivo);
    }
    if (!QFile::rename(QFile::decodeName(temporario), destino))
        Falha("cannot rename the archive into " + destino.toStdString());
}

// The archive `nome` under pastaCache, built from the entries when it is not there yet.
ArquivoDeTeste Garante(const QString &pastaCache, const QString &nome,
                       const std::vector<Entrada> &entradas, zip_uint32_t nivel) {
    ArquivoDeTeste arquivo;
    arquivo.caminho = pastaCache + '/' + nome;
    arquivo.entradas = std::int64_t(entradas.size());
    for (const Entrada &e : entradas)
        arquivo.bytesExtraidos += std::int64_t(e.tamanho);
    if (!QFileInfo(arquivo.caminho).isFile())
        Constroi(arquivo.caminho, entradas, nivel);
    return arquivo;
}

} // namespace

ArquivoDeTeste GaranteArquivoDeTeste(const QString &pastaCache, TipoArquivoDeTeste tipo) {
    const bool grande = tipo == TipoArquivoDeTeste::Grande;
    const std::vector<Entrada> entradas = tipo == TipoArquivoDeTeste::Misto ? EntradasMistas()
                                          : grande                          ? EntradasGrandes()
                                                                            : EntradasMistas(6250);
    // The version in the name changes with the contents, so an old cached archive is not reused.
    const char *const nome = tipo == TipoArquivoDeTeste::Misto ? "korva-bench-descompacta-v1.zip"
                             : grande                          ? "korva-bench-descompacta-1g-v1.zip"
                                                               : "korva-bench-modulo-v1.zip";
    // The large one at the fastest level, so that making it takes seconds, not minutes.
    return Garante(pastaCache, QString::fromLatin1(nome), entradas, grande ? 1 : 0);
}

ArquivoDeTeste GaranteArquivoDePequenos(const QString &pastaCache, int entradas) {
    return Garante(pastaCache, QStringLiteral("korva-bench-pequenos-%1-v1.zip").arg(entradas),
                   EntradasPequenas(entradas), 0);
}
