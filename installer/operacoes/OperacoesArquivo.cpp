#include "installer/operacoes/OperacoesArquivo.h"

#include "installer/registro/Diario.h"
#include "platform/Erro.h"
#include "platform/ErroSistema.h"
#include "platform/EspacoLivre.h"
#include "platform/GravaArquivo.h"
#include "installer/arquivos/InventarioPasta.h"
#include "installer/log/LogInstalador.h"
#include "platform/Unidades.h"
#include "installer/arquivos/untLib_Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <zip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The nearest folder of the path that exists: what a check can look at before the folders
// that earlier operations make exist.
QString PastaExistente(const QString &host) {
    QFileInfo info(QFileInfo(host).absolutePath());
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

const char kSufixoCopia[] = ".korva-anterior";

QByteArray Nome(const QString &host) {
    return QFile::encodeName(host);
}

} // namespace

OpCriaPasta::OpCriaPasta(QString pasta) : pasta(std::move(pasta)) {}

QString OpCriaPasta::Descricao() const {
    return "Criar a pasta " + pasta;
}

void OpCriaPasta::executa() {
    criada = !QFileInfo(korva::NoHost(korva::CaminhoWindows(pasta)).texto()).isDir();
    if (!CriaPasta(pasta))
        throw korva::Erro(QString("Não foi possível criar a pasta %1.").arg(pasta));
}

void OpCriaPasta::desfaz() {
    if (criada && !QDir().rmdir(korva::NoHost(korva::CaminhoWindows(pasta)).texto()))
        throw korva::Erro(QString("A pasta %1 não foi removida: ela não está vazia.").arg(pasta));
    criada = false;
}

std::optional<QString> OpCriaPasta::verifica() const {
    return MotivoDaVerificacao([&]() -> std::optional<QString> {
        const QString host = korva::NoHost(korva::CaminhoWindows(pasta)).texto();
        const QFileInfo info(host);
        if (info.isDir())
            return std::nullopt;
        if (info.exists())
            return QString("%1 existe e não é uma pasta").arg(pasta);
        return MotivoSemGravacao(host, pasta);
    });
}

QList<QPair<QString, QString>> ArquivosDasEntradas(const QString &arquivoHost,
                                                   const QString &pasta) {
    int erro = 0;
    zip_t *zip = zip_open(Nome(arquivoHost).constData(), ZIP_RDONLY, &erro);
    if (!zip)
        return {};
    const QString pastaHost = korva::NoHost(korva::CaminhoWindows(pasta)).texto();
    QList<QPair<QString, QString>> arquivos;
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char *nome = zip_get_name(zip, zip_uint64_t(i), 0);
        if (!nome)
            continue;
        const QString guardado = QString::fromUtf8(nome);
        const QString ultimo =
            guardado.mid(std::max(guardado.lastIndexOf(u'/'), guardado.lastIndexOf(u'\\')) + 1);
        if (!ultimo.isEmpty() && ultimo != u"." && ultimo != u"..")
            arquivos.append({pastaHost + '/' + ultimo, pasta + '\\' + ultimo});
    }
    zip_discard(zip);
    return arquivos;
}

std::optional<ConteudoZip> ConteudoDeclarado(QByteArrayView zip) {
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t *fonte = zip_source_buffer_create(zip.data(), zip_uint64_t(zip.size()), 0, &erro);
    zip_t *arquivo = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr;
    zip_error_fini(&erro);
    if (!arquivo) {
        if (fonte)
            zip_source_free(fonte);
        return std::nullopt;
    }
    ConteudoZip conteudo;
    const zip_int64_t entradas = zip_get_num_entries(arquivo, 0);
    for (zip_int64_t i = 0; i < entradas; ++i) {
        zip_stat_t dados;
        if (zip_stat_index(arquivo, zip_uint64_t(i), 0, &dados) != 0)
            continue;
        if (dados.valid & ZIP_STAT_SIZE)
            conteudo.tamanho += dados.size;
        if (dados.valid & ZIP_STAT_NAME)
            conteudo.nomes << QString::fromUtf8(dados.name);
    }
    zip_discard(arquivo);
    return conteudo;
}

std::uint64_t TamanhoDeclarado(QByteArrayView zip) {
    const auto conteudo = ConteudoDeclarado(zip);
    return conteudo ? conteudo->tamanho : 0;
}

std::optional<QString>
MotivoDaVerificacao(const std::function<std::optional<QString>()> &verificacao) {
    try {
        return verificacao();
    } catch (const korva::Erro &erro) {
        return erro.mensagem();
    }
}

std::optional<QString> MotivoSemGravacao(const QString &host, const QString &caminho,
                                         std::uint64_t tamanho) {
    if (QFileInfo(host).isDir())
        return QString("%1 é uma pasta").arg(caminho);
    const QString pasta = PastaExistente(host);
    // With the effective user: the one that would write.
    if (::faccessat(AT_FDCWD, Nome(pasta).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QString("sem permissão de escrita na pasta que receberia %1 (%2)")
            .arg(caminho, korva::MotivoErroSistema(errno));
    const auto livre = korva::EspacoLivre(korva::CaminhoLocal(pasta));
    if (livre && *livre < tamanho)
        return QString("espaço livre insuficiente para %1 (%2 bytes livres, %3 necessários)")
            .arg(caminho)
            .arg(*livre)
            .arg(tamanho);
    return std::nullopt;
}

CopiasAnteriores::~CopiasAnteriores() {
    for (const Copia &c : copias)
        if (!c.copia.isEmpty())
            ::unlink(Nome(c.copia).constData());
}

void CopiasAnteriores::Guarda(const QList<QPair<QString, QString>> &arquivos) {
    std::vector<std::pair<Copia, struct stat>> novas;
    QList<QPair<QString, QString>> notas;
    QSet<QString> nestaVez;
    for (const auto &[host, caminho] : arquivos) {
        if (guardados.contains(host) || nestaVez.contains(host))
            continue;
        nestaVez.insert(host);
        struct stat dados {};
        QString copia;
        if (::lstat(Nome(host).constData(), &dados) == 0) {
            if (S_ISDIR(dados.st_mode))
                continue; // a folder is never written over: the write itself fails
            copia = host + kSufixoCopia;
            // A copy a killed run left is never taken for this one's.
            ::unlink(Nome(copia).constData());
        }
        novas.push_back({{host, copia, caminho}, dados});
        notas.append({host, copia});
    }
    // The journal knows every file before any copy exists or any file changes.
    if (Diario *diario = Diario::Atual(); diario && !notas.isEmpty())
        diario->Arquivos(notas);
    for (const auto &[nova, dados] : novas) {
        const QByteArray origem = Nome(nova.host);
        const QByteArray destino = Nome(nova.copia);
        // A second name where the file system allows one; otherwise a copy with the same mode
        // and, as far as this run may give it, the same owner.
        if (!nova.copia.isEmpty() && ::link(origem.constData(), destino.constData()) != 0 &&
            !(S_ISREG(dados.st_mode) && QFile::copy(nova.host, nova.copia) &&
              ::chmod(destino.constData(), dados.st_mode & 07777) == 0 &&
              (::chown(destino.constData(), dados.st_uid, dados.st_gid) == 0 || errno == EPERM)))
            korva::LevantaErroSistema("guardar a cópia anterior do arquivo", nova.caminho, errno);
        copias.push_back(nova);
        guardados.insert(nova.host);
    }
}

bool CopiasAnteriores::EhCopia(const QString &nome) {
    return nome.endsWith(QLatin1String(kSufixoCopia));
}

void CopiasAnteriores::Restaura() {
    while (!copias.empty()) {
        const Copia c = copias.back();
        if (c.copia.isEmpty()) {
            // Not there (a write that failed before it made the file): nothing to remove.
            if (::unlink(Nome(c.host).constData()) != 0 && errno != ENOENT && errno != ENOTDIR)
                korva::LevantaErroSistema("apagar o arquivo", c.caminho, errno);
        } else if (const int erro = DevolveCopia(c.copia, c.host)) {
            korva::LevantaErroSistema("devolver o arquivo anterior", c.caminho, erro);
        }
        guardados.remove(c.host);
        copias.pop_back();
    }
}

std::optional<ArquivoRegistrado> OperacaoArquivos::ResumoConhecido(const QString &caminho) const {
    return resumos.De(caminho);
}

void OperacaoArquivos::desfaz() {
    copias.Restaura();
    gravados.clear();
}

OpGravaArquivo::OpGravaArquivo(QString arquivo, QByteArray conteudo, bool desfazNaFalha)
    : arquivo(std::move(arquivo)), conteudo(std::move(conteudo)), desfazNaFalha(desfazNaFalha) {}

OpGravaArquivo::OpGravaArquivo(QString arquivo, std::function<QByteArray()> conteudo,
                               bool desfazNaFalha)
    : arquivo(std::move(arquivo)), faz(std::move(conteudo)), desfazNaFalha(desfazNaFalha) {}

QString OpGravaArquivo::Descricao() const {
    if (!conteudo)
        return "Gravar o arquivo " + arquivo;
    return QString("Gravar o arquivo %1 (%2 bytes)").arg(arquivo).arg(conteudo->size());
}

void OpGravaArquivo::executa() {
    const korva::CaminhoLocal host = korva::NoHost(korva::CaminhoWindows(arquivo));
    const QByteArray bytes = conteudo ? *conteudo : faz();
    copias.Guarda(host.texto(), arquivo);
    korva::GravaArquivo(host, bytes);
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << arquivo;
    gravados = {arquivo};
}

std::optional<QString> OpGravaArquivo::verifica() const {
    return MotivoDaVerificacao([&] {
        return MotivoSemGravacao(korva::NoHost(korva::CaminhoWindows(arquivo)).texto(), arquivo,
                                 std::uint64_t(conteudo ? conteudo->size() : 0));
    });
}

OpApagaArquivo::OpApagaArquivo(QString arquivo) : arquivo(std::move(arquivo)) {}

QString OpApagaArquivo::Descricao() const {
    return "Apagar o arquivo " + arquivo;
}

void OpApagaArquivo::executa() {
    const QString host = korva::NoHost(korva::CaminhoWindows(arquivo)).texto();
    if (!QFileInfo(host).isFile())
        return;
    copias.Guarda(host, arquivo);
    if (::unlink(Nome(host).constData()) != 0)
        qCWarning(korvaInstalador).noquote()
            << "Não foi possível apagar" << arquivo << ":" << korva::MotivoErroSistema(errno);
}

std::optional<QString> OpApagaArquivo::verifica() const {
    return MotivoDaVerificacao([&] {
        return MotivoSemGravacao(korva::NoHost(korva::CaminhoWindows(arquivo)).texto(), arquivo);
    });
}

OpDescompacta::OpDescompacta(QString pasta, QString arquivoZip, std::uint64_t tamanho)
    : pasta(std::move(pasta)), arquivoZip(std::move(arquivoZip)), tamanho(tamanho) {}

QString OpDescompacta::Descricao() const {
    return QString("Descompactar o arquivo %1\\%2 na pasta %1").arg(pasta, arquivoZip);
}

void OpDescompacta::executa() {
    const QString pastaHost = korva::NoHost(korva::CaminhoWindows(pasta)).texto();
    copias.Guarda(ArquivosDasEntradas(pastaHost + '/' + arquivoZip, pasta));
    const InventarioPasta inventario(pastaHost);
    const bool descompactado = DescompactaArquivo(pasta, "*.*", arquivoZip);
    gravados = RegistraArquivosGravados(inventario, pasta);
    const QString zip = pasta + '\\' + arquivoZip;
    if (!descompactado)
        throw korva::Erro("Falha ao descompactar " + zip);
    qCInfo(korvaInstalador).noquote() << "Descompactado:" << zip;
}

std::optional<QString> OpDescompacta::verifica() const {
    return MotivoDaVerificacao([&] {
        return MotivoSemGravacao(korva::NoHost(korva::CaminhoWindows(pasta) / arquivoZip).texto(),
                                 pasta, tamanho);
    });
}

QStringList RegistraArquivosGravados(const InventarioPasta &inventario, const QString &pasta) {
    QStringList gravados;
    for (const QString &nome : inventario.Gravados()) {
        if (CopiasAnteriores::EhCopia(nome))
            continue;
        gravados << pasta + '\\' + nome;
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << gravados.last();
    }
    return gravados;
}
