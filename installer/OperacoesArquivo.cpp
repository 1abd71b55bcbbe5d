#include "OperacoesArquivo.h"

#include "Erro.h"
#include "ErroSistema.h"
#include "EspacoLivre.h"
#include "GravaArquivo.h"
#include "Unidades.h"
#include "untLib_Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

std::optional<QString> SemEscrita(const QString &pastaHost, const QString &caminho) {
    // With the effective user: the one that would write.
    if (::faccessat(AT_FDCWD, QFile::encodeName(pastaHost).constData(), W_OK | X_OK, AT_EACCESS) !=
        0)
        return QString("sem permissão de escrita na pasta que receberia %1 (%2)")
            .arg(caminho, korva::MotivoErroSistema(errno));
    return std::nullopt;
}

} // namespace

OpCriaPasta::OpCriaPasta(QString pasta) : pasta(std::move(pasta)) {}

QString OpCriaPasta::Descricao() const {
    return "Criar a pasta " + pasta;
}

void OpCriaPasta::executa() {
    criada = !QFileInfo(korva::CaminhoHost(pasta)).isDir();
    if (!CriaPasta(pasta))
        throw korva::Erro(QString("Não foi possível criar a pasta %1.").arg(pasta));
}

void OpCriaPasta::desfaz() {
    if (criada && !QDir().rmdir(korva::CaminhoHost(pasta)))
        throw korva::Erro(QString("A pasta %1 não foi removida: ela não está vazia.").arg(pasta));
    criada = false;
}

std::optional<QString> OpCriaPasta::verifica() const {
    try {
        const QString host = korva::CaminhoHost(pasta);
        const QFileInfo info(host);
        if (info.isDir())
            return std::nullopt;
        if (info.exists())
            return QString("%1 existe e não é uma pasta").arg(pasta);
        return SemEscrita(PastaExistente(host), pasta);
    } catch (const korva::Erro &erro) {
        return erro.mensagem();
    }
}

OpGravaArquivo::OpGravaArquivo(QString arquivo, QByteArray conteudo, bool desfazNaFalha)
    : arquivo(std::move(arquivo)), conteudo(std::move(conteudo)), desfazNaFalha(desfazNaFalha) {}

QString OpGravaArquivo::Descricao() const {
    return QString("Gravar o arquivo %1 (%2 bytes)").arg(arquivo).arg(conteudo.size());
}

void OpGravaArquivo::executa() {
    const QString host = korva::CaminhoHost(arquivo);
    anterior.reset();
    struct stat dados {};
    if (::lstat(QFile::encodeName(host).constData(), &dados) == 0 && S_ISREG(dados.st_mode)) {
        QFile atual(host);
        if (!atual.open(QIODevice::ReadOnly))
            korva::LevantaErroSistema("ler o arquivo", arquivo, EACCES);
        anterior = Anterior{atual.readAll(), dados.st_mode & 07777, dados.st_uid, dados.st_gid};
    }
    korva::GravaArquivo(arquivo, conteudo);
    executada = true;
}

void OpGravaArquivo::desfaz() {
    if (!executada)
        return;
    const QString host = korva::CaminhoHost(arquivo);
    if (!anterior) {
        if (!QFile::remove(host) && QFileInfo::exists(host))
            korva::LevantaErroSistema("apagar o arquivo", arquivo, errno ? errno : EACCES);
    } else {
        korva::GravaArquivo(arquivo, anterior->bytes, int(anterior->modo));
        // Only a privileged run can give the file back to another owner; otherwise it is ours.
        if (::chown(QFile::encodeName(host).constData(), anterior->dono, anterior->grupo) != 0 &&
            errno != EPERM)
            korva::LevantaErroSistema("devolver o dono do arquivo", arquivo, errno);
    }
    executada = false;
}

std::optional<QString> OpGravaArquivo::verifica() const {
    try {
        const QString host = korva::CaminhoHost(arquivo);
        if (QFileInfo(host).isDir())
            return QString("%1 é uma pasta").arg(arquivo);
        const QString pasta = PastaExistente(host);
        if (const auto motivo = SemEscrita(pasta, arquivo))
            return motivo;
        const auto livre = korva::EspacoLivre(QFile::encodeName(pasta));
        if (livre && *livre < std::uint64_t(conteudo.size()))
            return QString("espaço livre insuficiente para %1 (%2 bytes livres, %3 necessários)")
                .arg(arquivo)
                .arg(*livre)
                .arg(conteudo.size());
        return std::nullopt;
    } catch (const korva::Erro &erro) {
        return erro.mensagem();
    }
}

QStringList OpGravaArquivo::Gravados() const {
    return executada ? QStringList{arquivo} : QStringList();
}
