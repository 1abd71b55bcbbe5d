#include "platform/ExtracaoEntrada.h"

#include "platform/ArquivoZip.h"
#include "platform/Compactador.h"
#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <isa-l/igzip_lib.h>
#include <sys/stat.h>

namespace korva {

namespace {

// Raw data are read in blocks of this size and inflated into a buffer of the other: memory
// stays flat whatever the size of the archive or of its entries.
constexpr std::size_t kBlocoLido = std::size_t(128) << 10;
constexpr std::size_t kBlocoInflado = std::size_t(256) << 10;

[[noreturn]] void Falha(const Tarefa &t, const QString &motivo) {
    throw ErroCompactacao(
        QStringLiteral("Falha ao extrair \"%1\": %2.").arg(t.nomeGuardado, motivo));
}

[[noreturn]] void FalhaZip(const Tarefa &t, zip_error_t *erro) {
    Falha(t, DescreveErroZip(erro));
}

// The umask of the process, read without changing it (setting it to learn it would race with
// files made meanwhile by other threads); nothing when the system does not tell.
std::optional<mode_t> MascaraCriacao() {
    std::FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return std::nullopt;
    std::optional<mode_t> mascara;
    char linha[256];
    unsigned valor = 0;
    while (!mascara && std::fgets(linha, sizeof linha, status))
        if (std::sscanf(linha, "Umask: %o", &valor) == 1)
            mascara = mode_t(valor);
    std::fclose(status);
    return mascara;
}

zip_int64_t Le(const Tarefa &t, zip_file_t *entrada, unsigned char *destino, std::size_t tamanho) {
    const zip_int64_t lidos = zip_fread(entrada, destino, tamanho);
    if (lidos < 0)
        FalhaZip(t, zip_file_get_error(entrada));
    return lidos;
}

} // namespace

// The fresh file of one entry (none when only checking): takes the entry's bytes, never more
// than it declares. It is made with the entry's mode, set again before the rename only when
// the umask (`mascara`, unknown when empty) takes bits away from it.
class ExtratorEntradas::Saida {
public:
    Saida(const Tarefa &tarefa, ModoExtracao modo, std::optional<mode_t> mascara)
        : tarefa(tarefa), ajustaModo(!mascara || (tarefa.modo & *mascara) != 0) {
        if (modo == ModoExtracao::SoConfere)
            return;
        try {
            arquivo.emplace(CaminhoLocal(QFile::decodeName(tarefa.destino)),
                            ModoMenosUmask{tarefa.modo});
        } catch (const ErroGravacao &erro) {
            falhaArquivo(QStringLiteral("criar"), erro.codigo());
        }
    }

    void grava(const unsigned char *dados, std::size_t tamanho) {
        if (tamanho > tarefa.tamanho - gravados)
            Falha(tarefa, QStringLiteral("os dados passam do tamanho declarado"));
        try {
            if (arquivo)
                arquivo->escreve(QByteArrayView(dados, qsizetype(tamanho)));
        } catch (const ErroGravacao &erro) {
            Falha(tarefa,
                  QStringLiteral("erro de gravação (%1)").arg(MotivoErroSistema(erro.codigo())));
        }
        gravados += tamanho;
    }

    // Checks the size (and the CRC when one was computed), sets mode and modification time,
    // and renames the file over its target.
    void confirma(std::optional<std::uint32_t> crc) {
        if (gravados != tarefa.tamanho)
            Falha(tarefa, QStringLiteral("o tamanho dos dados não confere"));
        if (crc && *crc != tarefa.crc)
            Falha(tarefa, QStringLiteral("os dados estão danificados (CRC não confere)"));
        if (!arquivo)
            return;
        if (ajustaModo && !arquivo->defineIdentidade(nullptr, int(tarefa.modo)))
            falhaArquivo(QStringLiteral("gravar"), errno);
        if (tarefa.modificacao)
            arquivo->defineModificacao(*tarefa.modificacao);
        try {
            arquivo->conclui();
        } catch (const ErroGravacao &erro) {
            falhaArquivo(QStringLiteral("gravar"), erro.codigo());
        }
    }

    const Tarefa &tarefa;

private:
    [[noreturn]] void falhaArquivo(const QString &operacao, int codigo) const {
        Falha(tarefa,
              QStringLiteral("não foi possível %1 \"%2\" (%3)")
                  .arg(operacao, QFile::decodeName(tarefa.destino), MotivoErroSistema(codigo)));
    }

    bool ajustaModo;
    std::optional<GravadorArquivo> arquivo;
    zip_uint64_t gravados = 0;
};

ExtratorEntradas::ExtratorEntradas(zip_t *zip, ModoExtracao modo)
    : zip(zip), modo(modo), mascara(MascaraCriacao()), lidos(kBlocoLido), inflados(kBlocoInflado),
      inflador(std::make_unique<inflate_state>()) {}

ExtratorEntradas::~ExtratorEntradas() = default;

void ExtratorEntradas::extrai(const Tarefa &t) {
    EntradaZip entrada(zip_fopen_index(zip, t.indice, t.leituraDireta ? ZIP_FL_COMPRESSED : 0));
    if (!entrada)
        FalhaZip(t, zip_get_error(zip));
    Saida saida(t, modo, mascara);
    std::optional<std::uint32_t> crc;
    if (t.leituraDireta && t.metodo == ZIP_CM_DEFLATE)
        crc = infla(entrada.get(), saida);
    else
        copiaPelaBiblioteca(entrada.get(), saida);
    if (const int erro = zip_fclose(entrada.release()); erro != 0) {
        ErroZip descricao;
        zip_error_set(&descricao.erro, erro, 0);
        FalhaZip(t, &descricao.erro);
    }
    saida.confirma(crc);
}

std::uint32_t ExtratorEntradas::infla(zip_file_t *entrada, Saida &saida) {
    const Tarefa &t = saida.tarefa;
    inflate_state &estado = *inflador;
    isal_inflate_init(&estado);
    estado.crc_flag = ISAL_GZIP_NO_HDR; // raw deflate; the CRC of the output kept in estado.crc
    bool fimDosDados = false;
    for (;;) {
        if (estado.avail_in == 0 && !fimDosDados) {
            const zip_int64_t n = Le(t, entrada, lidos.data(), lidos.size());
            fimDosDados = n == 0;
            estado.next_in = lidos.data();
            estado.avail_in = std::uint32_t(n);
        }
        const std::uint32_t antes = estado.avail_in;
        estado.next_out = inflados.data();
        estado.avail_out = std::uint32_t(inflados.size());
        if (isal_inflate(&estado) < 0)
            Falha(t, QStringLiteral("os dados comprimidos estão danificados"));
        const std::size_t produzidos = inflados.size() - estado.avail_out;
        saida.grava(inflados.data(), produzidos);
        if (estado.block_state == ISAL_BLOCK_FINISH)
            return estado.crc;
        if (produzidos == 0 && estado.avail_in == antes) {
            if (fimDosDados)
                Falha(t, QStringLiteral("fim inesperado dos dados"));
            if (estado.avail_in != 0)
                Falha(t, QStringLiteral("os dados comprimidos estão danificados"));
        }
    }
}

// Stored entries, other methods and encrypted entries: libzip decodes them and checks their CRC
// itself, as it reads them whole (a second CRC here would only repeat that work).
void ExtratorEntradas::copiaPelaBiblioteca(zip_file_t *entrada, Saida &saida) {
    while (const zip_int64_t n = Le(saida.tarefa, entrada, lidos.data(), lidos.size()))
        saida.grava(lidos.data(), std::size_t(n));
}

} // namespace korva
