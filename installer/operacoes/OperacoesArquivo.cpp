/*
 * Carries out the installation steps that change files: making a folder, writing a whole file,
 * deleting a file and unpacking a ZIP archive into a folder. Before a file step changes anything,
 * it passes the host paths it will touch to CopiasAnteriores::Guarda. Guarda notes them in the
 * run's journal and keeps a second name beside each file that exists. desfaz then calls Restaura,
 * which gives each file back newest first and removes the new ones. Every check goes through
 * MotivoDaVerificacao, mostly around MotivoSemGravacao, which looks at the nearest existing folder
 * for write permission and free space. The libzip helpers either list the files an unpacking will
 * produce or read the names and sizes an in-memory archive declares.
 */
#include "installer/operacoes/OperacoesArquivo.h"

#include "installer/arquivos/InventarioPasta.h"
#include "installer/arquivos/untLib_Arquivos.h"
#include "installer/log/LogInstalador.h"
#include "installer/registro/Diario.h"

#include "platform/Erro.h"
#include "platform/ErroSistema.h"
#include "platform/EspacoLivre.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

// The nearest folder of the path that exists: what a check can look at before the folders
// that earlier operations make exist.
QString PastaExistente(const QString &host) {
    // Starts from the parent folder and climbs until a folder exists or the root is reached.
    // Example: for /a/b/c/f.txt where only /a exists, it tries /a/b/c, then /a/b, and answers /a.
    QFileInfo info(QFileInfo(host).absolutePath());
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

// Appended to the host path of a kept file; EhCopia recognises copies by it, so
// RegistraArquivosGravados never lists them as written files.
const char kSufixoCopia[] = ".korva-anterior";

} // namespace

OpCriaPasta::OpCriaPasta(korva::CaminhoWindows pasta) : pasta(std::move(pasta)) {}

QString OpCriaPasta::Descricao() const {
    return "Criar a pasta " + pasta.texto();
}

void OpCriaPasta::executa() {
    // Recorded before CriaPasta runs, so desfaz, even after a failure, removes only a folder that
    // was absent when this step began.
    criada = !QFileInfo(korva::NoHost(pasta).texto()).isDir();
    if (!CriaPasta(pasta.texto()))
        throw korva::Erro(QString("Não foi possível criar a pasta %1.").arg(pasta.texto()));
}

void OpCriaPasta::desfaz() {
    // rmdir removes only an empty folder. When it throws, criada stays true, so a later desfaz
    // tries again; after a success it is reset and a second desfaz does nothing.
    if (criada && !QDir().rmdir(korva::NoHost(pasta).texto()))
        throw korva::Erro(
            QString("A pasta %1 não foi removida: ela não está vazia.").arg(pasta.texto()));
    criada = false;
}

std::optional<QString> OpCriaPasta::verifica() const {
    return MotivoDaVerificacao([&]() -> std::optional<QString> {
        const korva::CaminhoLocal host = korva::NoHost(pasta);
        const QFileInfo info(host.texto());
        // A folder that is already there means executa has nothing to do and cannot fail.
        if (info.isDir())
            return std::nullopt;
        if (info.exists())
            return QString("%1 existe e não é uma pasta").arg(pasta.texto());
        // With no size given, only write permission on the nearest existing folder is judged; the
        // free-space test compares against 0 and cannot fail.
        return MotivoSemGravacao(host);
    });
}

// The archive is opened read-only; an unreadable one gives an empty list and the unpacking itself
// reports the error. Only the last component after either separator is kept. Example:
// "dados/sub\\a.dll" becomes <pasta>/a.dll, while a folder entry "dados/" gives an empty name and
// is skipped. Two entries with the same last name give the same path twice; Guarda skips the
// repeat.
QList<korva::CaminhoLocal> ArquivosDasEntradas(const korva::CaminhoLocal &arquivoZip,
                                               const korva::CaminhoWindows &pasta) {
    int erro = 0;
    zip_t *zip = zip_open(arquivoZip.nativo().constData(), ZIP_RDONLY, &erro);
    if (!zip)
        return {};
    const korva::CaminhoLocal pastaHost = korva::NoHost(pasta);
    QList<korva::CaminhoLocal> arquivos;
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char *nome = zip_get_name(zip, zip_uint64_t(i), 0);
        if (!nome)
            continue;
        const QString guardado = QString::fromUtf8(nome);
        const QString ultimo =
            guardado.mid(std::max(guardado.lastIndexOf(u'/'), guardado.lastIndexOf(u'\\')) + 1);
        if (!ultimo.isEmpty() && ultimo != u"." && ultimo != u"..")
            arquivos.append(pastaHost / ultimo);
    }
    zip_discard(zip);
    return arquivos;
}

// The buffer source refers to the caller's bytes without copying them (freep 0), so the view must
// stay valid until zip_discard. When opening fails, libzip leaves the source to the caller, so it
// is freed here; on success zip_discard frees it.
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
        // Only sizes and names that libzip marks valid count, and an entry whose stat fails is
        // skipped. The total is the sum of the uncompressed sizes.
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
    // An unreadable archive gives 0, so a free-space test that uses this size cannot fail.
    return conteudo ? conteudo->tamanho : 0;
}

// Turns a korva::Erro raised inside a check into its message, so a check reports a reason instead
// of throwing. Other exceptions pass through.
std::optional<QString>
MotivoDaVerificacao(const std::function<std::optional<QString>()> &verificacao) {
    try {
        return verificacao();
    } catch (const korva::Erro &erro) {
        return erro.mensagem();
    }
}

std::optional<QString> MotivoSemGravacao(const korva::CaminhoLocal &arquivo,
                                         std::uint64_t tamanho) {
    const QString &caminho = arquivo.exibido();
    if (QFileInfo(arquivo.texto()).isDir())
        return QString("%1 é uma pasta").arg(caminho);
    const QString pasta = PastaExistente(arquivo.texto());
    // With the effective user: the one that would write.
    if (::faccessat(AT_FDCWD, QFile::encodeName(pasta).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QString("sem permissão de escrita na pasta que receberia %1 (%2)")
            .arg(caminho, korva::MotivoErroSistema(errno));
    const auto livre = korva::EspacoLivre(korva::CaminhoLocal(pasta));
    // When the free space cannot be found, this is not treated as a failure; with tamanho 0 this
    // test never fails.
    if (livre && *livre < tamanho)
        return QString("espaço livre insuficiente para %1 (%2 bytes livres, %3 necessários)")
            .arg(caminho)
            .arg(*livre)
            .arg(tamanho);
    return std::nullopt;
}

// Every copy still noted is unlinked. After Restaura the list is empty, so only the copies of a
// step that was not undone are removed here.
CopiasAnteriores::~CopiasAnteriores() {
    for (const Copia &c : copias)
        if (!c.copia.vazio())
            ::unlink(c.copia.nativo().constData());
}

// Works in two passes. The first collects every new file and notes all of them in the journal. The
// second makes the copies, so the journal knows each file before anything on disk changes.
void CopiasAnteriores::Guarda(const QList<korva::CaminhoLocal> &arquivos) {
    std::vector<std::pair<Copia, struct stat>> novas;
    QList<QPair<korva::CaminhoLocal, korva::CaminhoLocal>> notas;
    QSet<QString> nestaVez;
    for (const korva::CaminhoLocal &arquivo : arquivos) {
        const QString &host = arquivo.texto();
        // A path kept by an earlier call, or repeated in this list, is kept once, so the oldest
        // previous state is the one restored.
        if (guardados.contains(host) || nestaVez.contains(host))
            continue;
        nestaVez.insert(host);
        struct stat dados {};
        korva::CaminhoLocal copia;
        // lstat does not follow a symbolic link, so a link is kept as itself. A path that does not
        // exist leaves copia empty, which marks the file as new.
        if (::lstat(arquivo.nativo().constData(), &dados) == 0) {
            if (S_ISDIR(dados.st_mode))
                continue; // a folder is never written over: the write itself fails
            copia = korva::CaminhoLocal(host + kSufixoCopia);
            // A copy a killed run left is never taken for this one's.
            ::unlink(copia.nativo().constData());
        }
        novas.push_back({{arquivo, copia}, dados});
        notas.append({arquivo, copia});
    }
    // The journal knows every file before any copy exists or any file changes.
    if (Diario *diario = Diario::Atual(); diario && !notas.isEmpty())
        diario->Arquivos(notas);
    for (const auto &[nova, dados] : novas) {
        const QByteArray origem = nova.arquivo.nativo();
        const QByteArray destino = nova.copia.nativo();
        // A second name where the file system allows one; otherwise a copy with the same mode
        // and, as far as this run may give it, the same owner.
        if (!nova.copia.vazio() && ::link(origem.constData(), destino.constData()) != 0 &&
            !(S_ISREG(dados.st_mode) && QFile::copy(nova.arquivo.texto(), nova.copia.texto()) &&
              ::chmod(destino.constData(), dados.st_mode & 07777) == 0 &&
              (::chown(destino.constData(), dados.st_uid, dados.st_gid) == 0 || errno == EPERM)))
            korva::LevantaErroSistema("guardar a cópia anterior do arquivo", nova.arquivo.exibido(),
                                      errno);
        // Added only once the copy exists, so Restaura and the destructor deal only with copies
        // that are really there. Copies made before a failure stay noted.
        copias.push_back(nova);
        guardados.insert(nova.arquivo.texto());
    }
}

bool CopiasAnteriores::EhCopia(const QString &nome) {
    return nome.endsWith(QLatin1String(kSufixoCopia));
}

// Works from the back of the list, so the newest change is undone first. An entry is popped only
// after it has been restored, so after a throw it is still there for the next attempt.
void CopiasAnteriores::Restaura() {
    while (!copias.empty()) {
        const Copia c = copias.back();
        if (c.copia.vazio()) {
            // Not there (a write that failed before it made the file): nothing to remove.
            if (::unlink(c.arquivo.nativo().constData()) != 0 && errno != ENOENT &&
                errno != ENOTDIR)
                korva::LevantaErroSistema("apagar o arquivo", c.arquivo.exibido(), errno);
        } else if (const int erro = DevolveCopia(c.copia, c.arquivo)) {
            korva::LevantaErroSistema("devolver o arquivo anterior", c.arquivo.exibido(), erro);
        }
        guardados.remove(c.arquivo.texto());
        copias.pop_back();
    }
}

std::optional<ArquivoRegistrado>
OperacaoArquivos::ResumoConhecido(const korva::CaminhoWindows &caminho) const {
    return resumos.De(caminho);
}

void OperacaoArquivos::desfaz() {
    copias.Restaura();
    // After an undo the step has written nothing that the record should list.
    gravados.clear();
}

OpGravaArquivo::OpGravaArquivo(korva::CaminhoWindows arquivo, QByteArray conteudo,
                               bool desfazNaFalha)
    : arquivo(std::move(arquivo)), conteudo(std::move(conteudo)), desfazNaFalha(desfazNaFalha) {}

OpGravaArquivo::OpGravaArquivo(korva::CaminhoWindows arquivo, std::function<QByteArray()> conteudo,
                               bool desfazNaFalha)
    : arquivo(std::move(arquivo)), faz(std::move(conteudo)), desfazNaFalha(desfazNaFalha) {}

QString OpGravaArquivo::Descricao() const {
    if (!conteudo)
        return "Gravar o arquivo " + arquivo.texto();
    return QString("Gravar o arquivo %1 (%2 bytes)").arg(arquivo.texto()).arg(conteudo->size());
}

void OpGravaArquivo::executa() {
    const korva::CaminhoLocal host = korva::NoHost(arquivo);
    // The bytes are made before anything is kept or written, so a failing faz changes nothing.
    // With the function constructor conteudo stays empty: Descricao omits the size and verifica
    // tests no free space.
    const QByteArray bytes = conteudo ? *conteudo : faz();
    // Keeps and journals the previous file before GravaArquivo replaces it. If the write then
    // throws, desfaz can still restore the file or remove the new one.
    copias.Guarda(host);
    korva::GravaArquivo(host, bytes);
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << arquivo.texto();
    // Set only once the write has succeeded.
    gravados = {arquivo};
}

std::optional<QString> OpGravaArquivo::verifica() const {
    return MotivoDaVerificacao([&] {
        return MotivoSemGravacao(korva::NoHost(arquivo),
                                 std::uint64_t(conteudo ? conteudo->size() : 0));
    });
}

OpApagaArquivo::OpApagaArquivo(korva::CaminhoWindows arquivo) : arquivo(std::move(arquivo)) {}

QString OpApagaArquivo::Descricao() const {
    return "Apagar o arquivo " + arquivo.texto();
}

void OpApagaArquivo::executa() {
    const korva::CaminhoLocal host = korva::NoHost(arquivo);
    // A path that is missing, or is not a regular file, is left alone with nothing noted. An
    // unlink failure below is only logged. gravados stays empty either way.
    if (!QFileInfo(host.texto()).isFile())
        return;
    copias.Guarda(host);
    if (::unlink(host.nativo().constData()) != 0)
        qCWarning(korvaInstalador).noquote() << "Não foi possível apagar" << arquivo.texto() << ":"
                                             << korva::MotivoErroSistema(errno);
}

std::optional<QString> OpApagaArquivo::verifica() const {
    return MotivoDaVerificacao([&] { return MotivoSemGravacao(korva::NoHost(arquivo)); });
}

OpDescompacta::OpDescompacta(korva::CaminhoWindows pasta, QString arquivoZip, std::uint64_t tamanho)
    : pasta(std::move(pasta)), arquivoZip(std::move(arquivoZip)), tamanho(tamanho) {}

QString OpDescompacta::Descricao() const {
    return QString("Descompactar o arquivo %1\\%2 na pasta %1").arg(pasta.texto(), arquivoZip);
}

void OpDescompacta::executa() {
    const korva::CaminhoLocal pastaHost = korva::NoHost(pasta);
    // The files the entries will replace are kept before unpacking, and the inventory is taken
    // after that, so the kept copies are not counted as gained files.
    copias.Guarda(ArquivosDasEntradas(pastaHost / arquivoZip, pasta));
    const InventarioPasta inventario(pastaHost);
    const bool descompactado = DescompactaArquivo(pasta.texto(), "*.*", arquivoZip);
    // Recorded before the failure check, so the log names the files written even by an unpacking
    // that failed. desfaz clears the list again.
    gravados = RegistraArquivosGravados(inventario, pasta);
    const QString zip = (pasta / arquivoZip).texto();
    if (!descompactado)
        throw korva::Erro("Falha ao descompactar " + zip);
    qCInfo(korvaInstalador).noquote() << "Descompactado:" << zip;
}

std::optional<QString> OpDescompacta::verifica() const {
    // The archive's own path is checked, with the entries' total size against the folder's free
    // space.
    return MotivoDaVerificacao(
        [&] { return MotivoSemGravacao(korva::NoHost(pasta / arquivoZip), tamanho); });
}

QList<korva::CaminhoWindows> RegistraArquivosGravados(const InventarioPasta &inventario,
                                                      const korva::CaminhoWindows &pasta) {
    QList<korva::CaminhoWindows> gravados;
    // The inventory answers names relative to the folder; each is joined to the Windows folder
    // path to make a Windows path.
    for (const QString &nome : inventario.Gravados()) {
        if (CopiasAnteriores::EhCopia(nome))
            continue;
        gravados << pasta / nome;
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << gravados.last().texto();
    }
    return gravados;
}

} // namespace korva::instalador
