#include "platform/Compactador.h"

#include "platform/ArquivoZip.h"
#include "platform/EspacoLivre.h"
#include "platform/ExtracaoEntrada.h"
#include "platform/ExtracaoParalela.h"
#include "platform/RegrasEntrada.h"

#include <QFile>
#include <QHash>
#include <QStringView>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace korva {

namespace {

// What the entry is, from its external attributes; a plain file when it has none.
TipoEntrada Tipo(zip_t *zip, zip_uint64_t indice, mode_t &permissoes) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    permissoes = 0;
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0)
        return TipoEntrada::Arquivo;
    return TipoPorAtributos(sistema, atributos, permissoes);
}

[[noreturn]] void Recusa(const QString &nomeGuardado, const QString &motivo) {
    throw ErroCompactacao(QStringLiteral("A entrada \"%1\" do arquivo compactado foi recusada: %2.")
                              .arg(nomeGuardado, motivo));
}

// The entries that the mask chooses, in archive order, each checked before anything is
// written: an archive with an unsafe entry is refused as a whole. When two entries land on the
// same name only the later one is kept, as it would replace the earlier one anyway.
std::vector<Tarefa> Planeja(zip_t *zip, const QByteArray &pasta, const QString &mascara,
                            const Compactador::NomeRecusado &recusado) {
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
                                      .arg(DescreveErroZip(zip_get_error(zip))));
        const QString nomeGuardado = QString::fromUtf8(dados.name);
        const QString nome = UltimoNome(nomeGuardado);
        if (nome.isEmpty() || !CasaMascara(nome, mascara))
            continue;
        if (nome == u"." || nome == u"..")
            Recusa(nomeGuardado, QStringLiteral("nome inválido"));
        if (recusado && recusado(nome))
            Recusa(nomeGuardado, QStringLiteral("tem o nome de um arquivo reservado"));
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
        constexpr zip_uint64_t kParaLeituraDireta =
            ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
        Tarefa tarefa{
            indice,
            nomeGuardado,
            pasta + '/' + QFile::encodeName(nome),
            ModoExtraido(permissoes),
            std::nullopt,
            dados.size,
            (dados.valid & kParaLeituraDireta) == kParaLeituraDireta &&
                dados.encryption_method == ZIP_EM_NONE &&
                (dados.comp_method == ZIP_CM_STORE || dados.comp_method == ZIP_CM_DEFLATE),
            dados.comp_method,
            dados.crc};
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
// replaced file, which stays in place beside its new content until the rename. That never
// comes to more than the new bytes alone, so the replaced files are looked at only when those
// do not fit.
void ConfereEspaco(const std::vector<Tarefa> &tarefas, const CaminhoLocal &pasta,
                   const Compactador::MedidorEspaco &medidor) {
    const std::optional<std::uint64_t> livre = medidor(pasta);
    if (!livre)
        return; // a folder the system cannot tell about fails at its first file
    std::uint64_t novos = 0;
    for (const Tarefa &t : tarefas)
        novos += Ocupacao(t.tamanho);
    if (novos <= *livre)
        return;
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
                           "%L2 MB e há %L3 MB livres.")
                .arg(pasta.exibido())
                .arg(double(necessario) / kMega, 0, 'f', 1)
                .arg(double(*livre) / kMega, 0, 'f', 1));
    }
}

QByteArray PastaHost(const CaminhoLocal &pastaBase) {
    QByteArray pasta = pastaBase.nativo();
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

Compactador::Compactador(CaminhoLocal arquivo, CaminhoLocal pastaBase, MedidorEspaco medidor)
    : arquivo(std::move(arquivo)), pastaBase(std::move(pastaBase)),
      medidor(medidor ? std::move(medidor) : MedidorEspaco(EspacoLivre)) {}

Compactador::~Compactador() = default;

void Compactador::Abre() {
    Fecha();
    estado = std::make_unique<Estado>(Estado{AbreZip(arquivo)});
}

void Compactador::ExtraiArquivos(const QString &mascara) {
    if (!estado)
        Abre();
    const std::vector<Tarefa> tarefas =
        Planeja(estado->zip.get(), PastaHost(pastaBase), mascara, recusados);
    ConfereEspaco(tarefas, pastaBase, medidor);
    ExtraiTarefas(arquivo, estado->zip.get(), tarefas, ModoExtracao::Grava);
}

void Compactador::ConfereArquivos(const QString &mascara) {
    if (!estado)
        Abre();
    const std::vector<Tarefa> tarefas =
        Planeja(estado->zip.get(), PastaHost(pastaBase), mascara, recusados);
    ExtraiTarefas(arquivo, estado->zip.get(), tarefas, ModoExtracao::SoConfere);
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
