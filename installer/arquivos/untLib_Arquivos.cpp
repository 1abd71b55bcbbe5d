#include "installer/arquivos/untLib_Arquivos.h"

#include "installer/log/LogInstalador.h"

#include "platform/Aplicacao.h"
#include "platform/AreaTrabalho.h"
#include "platform/Compactador.h"
#include "platform/Descritor.h"
#include "platform/ErroSistema.h"
#include "platform/Unidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

const QString kTituloAtualizacao = "KORVA Update";

// The name with the extension of its last name replaced by ".Old" (appended when it has none).
QString NomeBackup(const QString &caminho) {
    const qsizetype barra = caminho.lastIndexOf('/');
    const qsizetype ponto = caminho.lastIndexOf('.');
    return (ponto > barra ? caminho.left(ponto) : caminho) + ".Old";
}

// A mask that names one existing file moves it aside to its ".Old" name, unless that name is
// taken; wildcards name no file.
void MoveParaBackup(const QString &caminho) {
    if (caminho.contains('*') || caminho.contains('?'))
        return;
    const QString backup = NomeBackup(caminho);
    if (QFileInfo(caminho).isFile() && !QFileInfo::exists(backup))
        QFile::rename(caminho, backup);
}

// A folder root makes inside a user's folder belongs to that user, as the folder around it
// does: the workstation's user writes the system's LOG, UPDATE and TEMP after an installation
// run as root. Both folders are held by descriptors, never followed through a link; a failure
// leaves the folder root's, which only the user's writes notice.
void DaAoDonoDaPastaAcima(const QString &host, const QString &pasta) {
    if (::geteuid() != 0)
        return;
    const korva::Descritor acima(::open(QFile::encodeName(QFileInfo(host).path()).constData(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat dados {};
    if (!acima.valido() || ::fstat(acima.fd(), &dados) != 0 || dados.st_uid == 0)
        return;
    const korva::Descritor feita(::openat(acima.fd(),
                                          QFile::encodeName(QFileInfo(host).fileName()).constData(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!feita.valido() || ::fchown(feita.fd(), dados.st_uid, dados.st_gid) != 0)
        qCWarning(korvaInstalador).noquote()
            << QStringLiteral("A pasta %1 continua do administrador: %2.")
                   .arg(pasta, korva::MotivoErroSistema(errno));
}

} // namespace

bool CriaPasta(const QString &pasta) {
    try {
        const QString host = korva::NoHost(korva::CaminhoWindows(pasta)).texto();
        if (QFileInfo(host).isDir())
            return true;
        errno = 0;
        if (QDir().mkdir(host)) {
            DaAoDonoDaPastaAcima(host, pasta);
            return true;
        }
        qCWarning(korvaInstalador).noquote()
            << QStringLiteral("Não foi possível criar a pasta %1: %2.")
                   .arg(pasta, korva::MotivoErroSistema(errno ? errno : EIO));
        return false;
    } catch (const korva::ErroUnidade &erro) {
        // an invalid path: false, as for a folder that cannot be made
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
        return false;
    }
}

bool DescompactaArquivo(const QString &pasta, const QString &mascara, const QString &arquivo) {
    korva::CaminhoLocal pastaHost, arquivoHost;
    try {
        pastaHost = korva::NoHost(korva::CaminhoWindows(pasta));
        arquivoHost = pastaHost / arquivo;
    } catch (const korva::ErroUnidade &erro) {
        // a folder that names no host folder holds no archive
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
    if (!pastaHost.vazio())
        MoveParaBackup(pastaHost.texto() + '/' + mascara);
    if (arquivoHost.vazio() || !QFileInfo(arquivoHost.texto()).isFile()) {
        korva::Application().MessageBox("Arquivo não localizado:\r" + pasta + '\\' + arquivo,
                                        kTituloAtualizacao, korva::MB_OK | korva::MB_ICONERROR);
        return false;
    }
    try {
        korva::Compactador compactador(arquivoHost, pastaHost);
        compactador.Abre();
        compactador.ExtraiArquivos(mascara);
        return true;
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote()
            << QStringLiteral("Descompactação de %1\\%2: %3").arg(pasta, arquivo, erro.mensagem());
        // The fixed text, then the reason on a line of its own (a full disk says how much room
        // it lacks).
        korva::Application().MessageBox("Falha na descompactação do arquivo em\r" + pasta +
                                            "\rEntre em contato com o Suporte Montrel.\r" +
                                            erro.mensagem(),
                                        kTituloAtualizacao, korva::MB_OK | korva::MB_ICONERROR);
        return false;
    }
}

void CriaAtalhoAreaTrabalho(const QString &alvo, const QString &pastaTrabalho,
                            const QString &nome) {
    QString pasta = pastaTrabalho;
    if (!pasta.endsWith('\\') && !pasta.endsWith('/'))
        pasta += '\\';
    pasta = pasta.trimmed();
    korva::CriaLancador(korva::PastaAreaTrabalho(), nome,
                        korva::NoHost(korva::CaminhoWindows(alvo)),
                        korva::NoHost(korva::CaminhoWindows(pasta)));
}

} // namespace korva::instalador
