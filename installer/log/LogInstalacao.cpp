/*
 * Routes every Qt message of a korva.* category through one process-wide state guarded by a mutex.
 * Manipulador flattens line breaks, masks registered secrets, stamps date, level and category,
 * keeps the line in memory and appends it to the open descriptor if there is one. Inicia resets
 * the state and installs the handler; DefinePastaSistema or DefineArquivo later open a file and
 * replay every kept line into it, so lines logged before any file existed still reach it. Encerra
 * writes to a file under the user's state folder when no file was ever opened, then closes it and
 * reinstalls the handler Inicia found.
 */
#include "installer/log/LogInstalacao.h"

#include "platform/Unidades.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace korva::instalador {

namespace {

const QString kNomeArquivo = "KORVA_INSTALL.log";
const QString kMascara = "********";

struct Estado {
    QMutex mutex;
    bool eco = false;
    QtMessageHandler anterior = nullptr;
    QStringList linhas; // every line of the run, in order
    // Texts replaced by kMascara in each line before it is kept or written; filled by
    // RegistraSegredo.
    QStringList segredos;
    korva::CaminhoWindows pastaSistema; // the folder whose LOG holds the file
    korva::CaminhoWindows arquivoDado;  // the file the run named instead of <system folder>\LOG
    // -1 while no file is open; lines then live only in linhas until a file opens or Encerra runs.
    int descritor = -1;
};

// Function-local static: one state for the whole process, built on first use.
Estado &EstadoAtual() {
    static Estado e;
    return e;
}

QString Nivel(QtMsgType tipo) {
    switch (tipo) {
    case QtDebugMsg:
        return "DEPURAÇÃO";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "AVISO";
    default:
        return "ERRO";
    }
}

// Loops because write may store fewer bytes than asked; retries on EINTR and stops silently on any
// other error or a zero-byte write, so a failing disk drops the rest of the line instead of
// stopping the run.
void GravaTudo(int descritor, const QByteArray &bytes) {
    const char *dados = bytes.constData();
    qsizetype falta = bytes.size();
    while (falta > 0) {
        const ssize_t gravados = ::write(descritor, dados, std::size_t(falta));
        if (gravados < 0 && errno == EINTR)
            continue;
        if (gravados <= 0)
            return;
        dados += gravados;
        falta -= gravados;
    }
}

// Each line is encoded as UTF-8 and gets a trailing LF.
void GravaNoArquivo(const Estado &e, const QString &linha) {
    if (e.descritor >= 0)
        GravaTudo(e.descritor, linha.toUtf8() + '\n');
}

// A new file only; an existing name that is a link is refused (O_NOFOLLOW).
int AbreParaAcrescentar(const korva::CaminhoLocal &caminho) {
    // O_CLOEXEC keeps the descriptor out of child processes; the 0644 mode applies only when the
    // file is created.
    return ::open(caminho.nativo().constData(),
                  O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// XDG_STATE_HOME when set and non-empty, else ~/.local/state; with no variable and home /home/u
// the result is /home/u/.local/state/korva.
QString PastaReserva() {
    QString estadoUsuario = qEnvironmentVariable("XDG_STATE_HOME");
    if (estadoUsuario.isEmpty())
        estadoUsuario = QDir::homePath() + "/.local/state";
    return estadoUsuario + "/korva";
}

// Uses the local 8-bit encoding, unlike the UTF-8 file.
void AvisaNaSaidaDeErros(const QString &texto) {
    std::fputs((texto + '\n').toLocal8Bit().constData(), stderr);
}

void Manipulador(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensagem) {
    Estado &e = EstadoAtual();
    const QString categoria = QString::fromUtf8(contexto.category ? contexto.category : "");
    // A message with no category becomes an empty string and is passed on as well.
    if (!categoria.startsWith("korva.")) {
        if (e.anterior)
            e.anterior(tipo, contexto, mensagem);
        return;
    }
    // Locked only after the category test, so foreign messages never wait on the mutex.
    QMutexLocker trava(&e.mutex);
    QString texto = mensagem;
    // Line breaks become " | " so each message stays one line: "a\r\nb" gives "a | b".
    static const QRegularExpression quebras("\r\n|\r|\n");
    texto.replace(quebras, " | ");
    for (const QString &segredo : std::as_const(e.segredos))
        texto.replace(segredo, kMascara);
    // mid(6) drops "korva.", so category korva.instalador shows as [instalador].
    const QString linha = QString("%1 %2 [%3] %4")
                              .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz"),
                                   Nivel(tipo), categoria.mid(6), texto);
    e.linhas << linha;
    GravaNoArquivo(e, linha);
    // The echo prints the same masked line the file receives.
    if (e.eco)
        std::fputs((linha + '\n').toLocal8Bit().constData(), stderr);
}

// The log's file inside a system folder.
korva::CaminhoWindows ArquivoNaPasta(const korva::CaminhoWindows &pastaSistema) {
    return pastaSistema / "LOG" / kNomeArquivo;
}

// Opens the file and writes every line so far into it; answers false, said on standard error,
// when it cannot be opened.
bool AbreArquivo(Estado &e, const korva::CaminhoWindows &arquivo) {
    // errno is read right after open so it belongs to that call; motivo is used only when the
    // descriptor is negative, and a korva::Erro from NoHost replaces it.
    int descritor = -1;
    QString motivo;
    try {
        descritor = AbreParaAcrescentar(korva::NoHost(arquivo));
        motivo = QString::fromLocal8Bit(std::strerror(errno));
    } catch (const korva::Erro &erro) {
        motivo = erro.mensagem();
    }
    if (descritor < 0) {
        AvisaNaSaidaDeErros(QString("Não foi possível abrir o registro da instalação %1 (%2).")
                                .arg(arquivo.texto(), motivo));
        return false;
    }
    // The old descriptor is closed only once the new one opened, so a failed switch keeps writing
    // to the old file.
    if (e.descritor >= 0)
        ::close(e.descritor);
    e.descritor = descritor;
    // Replays every kept line, so each newly opened file gets the whole run from its start.
    for (const QString &linha : std::as_const(e.linhas))
        GravaNoArquivo(e, linha);
    return true;
}

} // namespace

namespace LogInstalacao {

void Inicia(bool ecoNaSaidaDeErros) {
    Estado &e = EstadoAtual();
    {
        // A new run: nothing of an earlier one in the same process is kept.
        QMutexLocker trava(&e.mutex);
        if (e.descritor >= 0)
            ::close(e.descritor);
        e.descritor = -1;
        e.linhas.clear();
        e.segredos.clear();
        e.pastaSistema = {};
        e.arquivoDado = {};
        e.eco = ecoNaSaidaDeErros;
    }
    // Comparing with Manipulador keeps a second Inicia from storing this handler as the previous
    // one, which would make it forward foreign messages to itself.
    const QtMessageHandler anterior = qInstallMessageHandler(Manipulador);
    if (anterior != Manipulador)
        e.anterior = anterior;
}

void DefinePastaSistema(const korva::CaminhoWindows &pastaSistema) {
    Estado &e = EstadoAtual();
    QMutexLocker trava(&e.mutex);
    // Once DefineArquivo chose a file, system folders are ignored; the same folder with its file
    // already open does nothing, so lines are not replayed twice.
    if (!e.arquivoDado.vazio() || (pastaSistema == e.pastaSistema && e.descritor >= 0))
        return;
    if (AbreArquivo(e, ArquivoNaPasta(pastaSistema)))
        e.pastaSistema = pastaSistema;
}

void DefineArquivo(const korva::CaminhoWindows &arquivo) {
    Estado &e = EstadoAtual();
    QMutexLocker trava(&e.mutex);
    if (AbreArquivo(e, arquivo)) {
        // arquivoDado makes later DefinePastaSistema calls return early, and the cleared folder
        // makes Local name this file; on failure neither field changes.
        e.arquivoDado = arquivo;
        e.pastaSistema = {};
    }
}

void RegistraSegredo(const QString &segredo) {
    Estado &e = EstadoAtual();
    QMutexLocker trava(&e.mutex);
    // Empty texts and duplicates are not added, so each secret is listed once.
    if (!segredo.isEmpty() && !e.segredos.contains(segredo))
        e.segredos << segredo;
}

QString Local() {
    Estado &e = EstadoAtual();
    QMutexLocker trava(&e.mutex);
    if (e.descritor >= 0 && !e.arquivoDado.vazio())
        return e.arquivoDado.texto();
    if (e.descritor >= 0)
        return ArquivoNaPasta(e.pastaSistema).texto();
    // With no file open this names the fallback path Encerra would write to, even before anything
    // is there.
    return PastaReserva() + '/' + kNomeArquivo;
}

void Encerra() {
    Estado &e = EstadoAtual();
    QMutexLocker trava(&e.mutex);
    // The fallback file is written only when no file was opened and there are lines; if it cannot
    // be opened, descritor stays -1 and GravaNoArquivo skips every line.
    if (e.descritor < 0 && !e.linhas.isEmpty() && QDir().mkpath(PastaReserva())) {
        e.descritor = AbreParaAcrescentar(korva::CaminhoLocal(PastaReserva()) / kNomeArquivo);
        for (const QString &linha : std::as_const(e.linhas))
            GravaNoArquivo(e, linha);
    }
    if (e.descritor >= 0)
        ::close(e.descritor);
    e.descritor = -1;
    e.linhas.clear();
    e.pastaSistema = {};
    e.arquivoDado = {};
    // Passing a null handler back to Qt restores its default handler.
    qInstallMessageHandler(e.anterior);
    e.anterior = nullptr;
}

} // namespace LogInstalacao

} // namespace korva::instalador
