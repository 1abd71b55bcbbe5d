#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace korva {

// Windows message-box style flags: a button set plus an icon, and which button is the default
// (the first unless a MB_DEFBUTTON flag names another).
enum EstiloMensagem : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

// Windows dialog answers.
enum RespostaMensagem : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// A button of a message box: its caption ("&" marks the accelerator) and the answer it gives.
struct BotaoMensagem {
    const char *legenda;
    int resposta;
};

// The buttons of the style's button set, in order.
QList<BotaoMensagem> BotoesDoEstilo(unsigned estilo);

enum class Cursor { Padrao, Ampulheta, Ajuda };

// A numbered message of the system's message dialog, as the message routine (ExibeMensagem)
// asks for it: its number, the whole text shown (catalogue text and the caller's), and the
// dialog's options as the caller gave them.
struct MensagemNumerada {
    int numero = 0;
    QString texto;
    int opcoes = 0;
    QString textoConfirmacao;
    QString caminhoArquivo;
    int tempoEspera = 0;
    QStringList botoes;
    int botaoPadrao = 0;
    bool mantemCursorPadrao = true;
    QString sql;
};

// The process-wide application object: every message box, pause, pass of the message pump,
// modal show, cursor change, shell request and clipboard access of the system goes through it.
// Nothing is installed by default: the program and KorvaLib install the Qt implementation
// (korva_platform_janelas), tests install a recorder that answers at once.
class Aplicacao {
public:
    virtual ~Aplicacao();

    // Message box with a caption, a text and Windows style flags; answers an ID* code.
    virtual int MessageBox(const QString &texto, const QString &titulo, unsigned estilo) = 0;
    // Shows a numbered message and answers the code of what ended it (see ExibeMensagem): an
    // application object with windows shows the message dialog, one without answers at once
    // as the dialog's default button would. The message routines reach the screen only
    // through here, so the parts of the system without windows never link them.
    virtual int ExibeMensagem(const MensagemNumerada &mensagem) = 0;
    // Shows an error that escaped an event handler: the standard error box.
    virtual void MostraErro(const QString &mensagem) = 0;
    // One pass of the message pump: pending events are handled, pending paints done.
    virtual void ProcessMessages() = 0;
    // Blocking pause of the user-interface thread.
    virtual void Sleep(int milissegundos) = 0;
    // Shows a window modally and returns when it is hidden; answers its result code
    // (QDialog::result() for dialogs, 0 otherwise).
    virtual int ShowModal(QWidget &janela) = 0;

    virtual Cursor cursor() const = 0;
    virtual void setCursor(Cursor cursor) = 0;

    // Shell "open" of a host path or a web address; answers whether the request was taken.
    virtual bool AbreNoShell(const QString &caminhoOuEndereco) = 0;

    virtual void setTextoAreaTransferencia(const QString &texto) = 0;
    virtual QString textoAreaTransferencia() const = 0;

    // Ends the program once control returns to the message loop.
    virtual void Terminate() = 0;
};

// The installed application object. Installing replaces (and frees) the previous one.
// Raises std::logic_error when none is installed: a program that forgot to install one fails
// at its first use instead of running with an object it did not choose.
Aplicacao &Application();
void InstalaAplicacao(std::unique_ptr<Aplicacao> aplicacao);
// Whether an application object is installed (a program without one has no window to keep).
bool AplicacaoInstalada();

// Runs an event handler; an error escaping it is shown as the standard error box with the
// error's own message, and the program goes on.
void ExecutaEvento(const std::function<void()> &manipulador);

// Runs a blocking wait (a call that waits on the network) on a thread of its own while the
// calling user-interface thread keeps passing the message pump, so that its windows stay
// painted; returns when the work ends and raises what the work raised. The work touches no
// window, and nothing else uses what it uses until it ends. Without an application object (a
// program without windows, or one past the end of its own) it only waits.
void ExecutaMantendoJanelas(const std::function<void()> &trabalho);

} // namespace korva
