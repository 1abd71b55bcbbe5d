/*
 * Reads, writes and updates the installation record kept as KORVA_INSTALACAO.json in the system
 * folder, and hashes installed files for it. LeRegistro opens the folder from its drive's root,
 * opens and parses the record, and hands the object to RegistroDoJson; JsonDoRegistro and
 * GravaRegistro go the other way. RegistraArquivos and RegistraModulos merge new entries through
 * Substitui, keyed by Windows path or by case-folded program name. ResumoArquivo opens a file
 * beneath its folder and returns its size and SHA-256, or reuses a known summary.
 */
#include "installer/registro/RegistroInstalacao.h"

#include "installer/log/LogInstalador.h"
#include "installer/registro/EsquemaRegistro.h"

#include "platform/Caminho.h"
#include "platform/CaminhoInterno.h"
#include "platform/Erro.h"
#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"
#include "platform/Sha256.h"
#include "platform/Unidades.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>

namespace korva::instalador {

namespace {

// Owner read-write, group read, others nothing.
constexpr int kModoRegistro = 0640;
const QString kNomeRegistro = QStringLiteral("KORVA_INSTALACAO.json");
// Far more than the record of any installation: a bigger file is not read.
constexpr qint64 kMaiorRegistro = qint64(64) << 20;

QJsonObject ParaJson(const ArquivoRegistrado &a) {
    return {{"caminho", a.caminho},
            {"tamanho", a.tamanho},
            {"sha256", a.sha256},
            {"operacao", a.operacao}};
}

QJsonObject ParaJson(const ModuloRegistrado &m) {
    QJsonObject modulo{{"numero", m.numero},
                       {"nome", m.nome},
                       {"programa", m.programa},
                       {"versao", m.versao},
                       {"sha256_arquivo", m.sha256Arquivo},
                       {"arquivos", QJsonArray::fromStringList(m.arquivos)},
                       {"atalho", m.atalho},
                       {"quando", m.quando.toUTC().toString(Qt::ISODate)}};
    // An empty signature state writes no assinatura key, which the schema reader accepts as
    // absent.
    if (!m.assinatura.isEmpty())
        modulo["assinatura"] = JsonAssinatura(m);
    return modulo;
}

// Each new item replaces the first item of the list with its key, else goes at the end: one
// pass over the list and one over the new items, whatever their number.
template <typename T, typename Chave>
void Substitui(QList<T> &lista, const QList<T> &novos, Chave chave) {
    QHash<std::invoke_result_t<Chave, const T &>, qsizetype> posicoes;
    posicoes.reserve(lista.size() + novos.size());
    // Walking backwards makes the lowest index of each key the last insert, so it wins; e.g. keys
    // [a,b,a] map a to 0.
    for (qsizetype i = lista.size(); i-- > 0;)
        posicoes.insert(chave(lista[i]), i); // the first of a key stays
    for (const T &item : novos) {
        const auto k = chave(item);
        if (const auto posicao = posicoes.constFind(k); posicao != posicoes.cend()) {
            // A new item that repeats an earlier new item's key also lands here, since appended
            // positions are recorded; e.g. novos [c,c] appends once and then overwrites that
            // entry.
            lista[*posicao] = item;
        } else {
            posicoes.insert(k, lista.size());
            lista << item;
        }
    }
}

QString ChavePrograma(const ModuloRegistrado &modulo) {
    // Case folding makes "PROG.EXE" and "prog.exe" one module.
    return modulo.programa.toCaseFolded();
}

} // namespace

QJsonObject JsonAssinatura(const ModuloRegistrado &modulo) {
    QJsonObject assinatura{{"estado", modulo.assinatura}};
    if (!modulo.idChave.isEmpty())
        assinatura["id_chave"] = modulo.idChave;
    return assinatura;
}

void RegistroInstalacao::RegistraArquivo(const ArquivoRegistrado &arquivo) {
    RegistraArquivos({arquivo});
}

void RegistroInstalacao::RegistraArquivos(const QList<ArquivoRegistrado> &novos) {
    Substitui(arquivos, novos,
              [](const ArquivoRegistrado &a) { return korva::CaminhoWindows(a.caminho); });
}

void RegistroInstalacao::RegistraModulo(const ModuloRegistrado &modulo) {
    RegistraModulos({modulo});
}

void RegistroInstalacao::RegistraModulos(const QList<ModuloRegistrado> &novos) {
    Substitui(modulos, novos, ChavePrograma);
}

korva::CaminhoWindows CaminhoDoModulo(const korva::CaminhoWindows &pastaSistema,
                                      const QString &arquivo) {
    // A bare name such as "app.exe" lies directly in the system folder; any separator or colon
    // means the text is already a path and is taken as is.
    if (arquivo.contains('\\') || arquivo.contains('/') || arquivo.contains(':'))
        return korva::CaminhoWindows(arquivo);
    return pastaSistema / arquivo;
}

bool ArquivoConfiguracao(const QString &registrado) {
    return registrado.endsWith(".ini", Qt::CaseInsensitive);
}

korva::CaminhoWindows CaminhoRegistro(const korva::CaminhoWindows &pastaSistema) {
    return pastaSistema / kNomeRegistro;
}

std::optional<RegistroInstalacao> LeRegistro(const korva::CaminhoWindows &pastaSistema) {
    const QString caminho = CaminhoRegistro(pastaSistema).texto();
    const auto ilegivel = [&](const QString &motivo) {
        return korva::Erro(
            QString("Não foi possível ler o registro da instalação %1: %2").arg(caminho, motivo));
    };
    std::optional<korva::PastaAberta> pasta;
    try {
        pasta = korva::PastaAberta::DaUnidade(pastaSistema);
    } catch (const korva::ErroCaminhoInterno &erro) {
        // A missing system folder means no installation, not an error; other path errors are
        // reported with the record's path.
        if (erro.codigo == ENOENT)
            return std::nullopt;
        throw ilegivel(erro.mensagem());
    } catch (const korva::ErroLinkNoCaminho &erro) {
        throw ilegivel(erro.mensagem());
    }
    // Never a FIFO, a device or a link in the record's place, and never a wait.
    const korva::CaminhoInterno nome(kNomeRegistro);
    struct stat dados {};
    // Only ENOENT from Estado means no record. Otherwise dados is passed to AbreLeitura, and its
    // size is checked below.
    if (pasta->Estado(nome, dados) == ENOENT)
        return std::nullopt;
    const korva::Descritor fd = pasta->AbreLeitura(nome, &dados);
    QFile arquivo;
    if (!fd.valido())
        throw ilegivel(errno == EINVAL ? QString("não é um arquivo comum")
                                       : korva::MotivoErroSistema(errno));
    if (dados.st_size > kMaiorRegistro)
        throw ilegivel(QString("tem %1 bytes, mais do que um registro tem").arg(dados.st_size));
    // DontCloseHandle leaves closing the descriptor to its owner, fd.
    if (!arquivo.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw ilegivel(arquivo.errorString());
    QJsonParseError erro;
    // The read is capped at the same limit, so a file grown after the size check still yields at
    // most 64 MiB.
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.read(kMaiorRegistro), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw korva::Erro(QString("O registro da instalação %1 está danificado: %2")
                              .arg(caminho, erro.errorString()));
    // Schema errors raise korva::Erro from RegistroDoJson, so a record that parses but breaks the
    // schema is never returned.
    return RegistroDoJson(documento.object(), pastaSistema);
}

QByteArray JsonDoRegistro(const RegistroInstalacao &registro) {
    QJsonArray arquivos, modulos;
    for (const ArquivoRegistrado &a : registro.arquivos)
        arquivos << ParaJson(a);
    for (const ModuloRegistrado &m : registro.modulos)
        modulos << ParaJson(m);
    // No parcial key is written; versaoEsquema is written as the record holds it.
    const QJsonObject o{{"versao_esquema", registro.versaoEsquema},
                        {"edicao", registro.edicao},
                        {"cliente", registro.cliente},
                        {"unidade", registro.unidade},
                        {"versao_programa", registro.versaoPrograma},
                        {"arquivos", arquivos},
                        {"modulos", modulos}};
    return QJsonDocument(o).toJson();
}

void GravaRegistro(const korva::CaminhoWindows &pastaSistema, const RegistroInstalacao &registro) {
    korva::GravaArquivo(korva::NoHost(CaminhoRegistro(pastaSistema)), JsonDoRegistro(registro),
                        kModoRegistro);
}

std::optional<ArquivoRegistrado> ResumosConhecidos::De(const korva::CaminhoWindows &caminho) const {
    const auto resumo = resumos.constFind(caminho.texto());
    // Lookup is by exact path text, so the same file spelled differently is not found.
    return resumo == resumos.cend() ? std::nullopt : std::optional(*resumo);
}

ArquivoRegistrado ResumoArquivo(const korva::CaminhoWindows &caminho, const QString &operacao,
                                const std::optional<ArquivoRegistrado> &conhecido) {
    if (!conhecido)
        return ResumoArquivo(caminho, operacao);
    // A known summary skips reading the file: its size and hash are reused with this path's text
    // and the new operation.
    return {caminho.texto(), conhecido->tamanho, conhecido->sha256, operacao};
}

namespace {

// The file opened for reading beneath its folder: a Windows path's folder reached from its
// drive's root without a link, a host path's folder opened as a whole; the file itself a
// regular one reached without a link, opened without blocking; erro holds the errno when it
// cannot.
korva::Descritor AbreParaResumo(const QString &caminho, int &erro) {
    QString texto = caminho;
    // Backslashes become slashes only to find the last separator; a path with none, or whose last
    // component is not a valid name, fails with EINVAL.
    texto.replace('\\', '/');
    const qsizetype barra = texto.lastIndexOf('/');
    const auto nome = korva::CaminhoInterno::De(texto.mid(barra + 1));
    if (barra < 0 || !nome) {
        erro = EINVAL;
        return korva::Descritor();
    }
    const QString pasta = texto.left(barra);
    const korva::PastaAberta aberta =
        caminho.startsWith('/')
            ? korva::PastaAberta::DoHost(korva::CaminhoLocal(pasta.isEmpty() ? "/" : pasta))
            : korva::PastaAberta::DaUnidade(korva::CaminhoWindows(pasta));
    korva::Descritor fd = aberta.AbreLeitura(*nome);
    // errno is taken right after the open, before other calls can change it.
    erro = errno;
    return fd;
}

} // namespace

ArquivoRegistrado ResumoArquivo(const korva::CaminhoWindows &arquivo, const QString &operacao) {
    // Never a wait on a FIFO, never a device's endless bytes, never through a link.
    const QString &caminho = arquivo.texto();
    korva::Descritor fd;
    int erro = 0;
    try {
        fd = AbreParaResumo(caminho, erro);
    } catch (const korva::Erro &falha) {
        throw korva::Erro(
            QString("Não foi possível ler o arquivo %1: %2").arg(caminho, falha.mensagem()));
    }
    const QString motivo =
        erro == EINVAL ? QString("não é um arquivo comum") : korva::MotivoErroSistema(erro);
    QFile lido;
    const std::optional<QString> sha256 =
        fd.valido() && lido.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
            ? korva::Sha256(lido)
            : std::nullopt;
    if (!sha256)
        throw korva::Erro(QString("Não foi possível ler o arquivo %1: %2")
                              .arg(caminho, fd.valido() ? lido.errorString() : motivo));
    // The size is QFile's, taken after hashing from the same descriptor.
    return {caminho, lido.size(), *sha256, operacao};
}

QHash<QString, QString> VersoesInstaladas(const korva::CaminhoWindows &pastaSistema) {
    QHash<QString, QString> versoes;
    try {
        // Keys are program names in uppercase, so lookups must use uppercase too. If LeRegistro
        // raises, the warning is logged and an empty map is returned.
        if (const auto registro = LeRegistro(pastaSistema))
            for (const ModuloRegistrado &m : registro->modulos)
                versoes.insert(m.programa.toUpper(), m.versao);
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
    return versoes;
}

} // namespace korva::instalador
