// A small program that loads KorvaLib as an application does (dlopen, exports by name) and
// opens each of its windows, so a person can see and try them:
//
//   ExemploJanelas                       a window with the SMTP fields and one button per export
//   ExemploJanelas --captura erro F.png  opens the error window, saves a picture of it and ends
//                                        (also "mail" and "reconciliacao"); with
//                                        KORVA_SMTP_SERVIDOR, KORVA_SMTP_REMETENTE and
//                                        KORVA_SMTP_SENHA set, the automatic report goes first
//                                        and its message box is answered
//
// The library is taken from the program's own folder, or from the path in KORVALIB.

#include "korvalib/korvalib.h"

#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include <dlfcn.h>

namespace {

// A text of the shared allocator for one argument.
struct Texto {
    // Converts the text to Windows-1252 and copies it into memory from KorvaMM_CriaTexto. The
    // destructor releases it with KorvaMM_LiberaTexto, and copying is deleted so that it is
    // released exactly once.
    explicit Texto(const QString &valor) {
        const QByteArray bytes = korva::ParaCp1252(valor);
        texto = KorvaMM_CriaTexto(bytes.constData(), uint32_t(bytes.size()));
    }
    ~Texto() { KorvaMM_LiberaTexto(texto); }
    Texto(const Texto &) = delete;
    Texto &operator=(const Texto &) = delete;
    const char *get() const { return texto; }
    char *texto;
};

// The pointer types come from the header's declarations, so each call is checked against the
// exported signature.
struct Biblioteca {
    decltype(&::CriaEMail) CriaEMail = nullptr;
    decltype(&::MostrarErro) MostrarErro = nullptr;
    decltype(&::HandleReconcileError) HandleReconcileError = nullptr;
};

bool Abre(Biblioteca &k) {
    // KORVALIB, when set and not empty, overrides the default libKorvaLib.so in the executable's
    // own folder.
    QByteArray caminho = qgetenv("KORVALIB");
    if (caminho.isEmpty())
        caminho = QFile::encodeName(QCoreApplication::applicationDirPath() + "/libKorvaLib.so");
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at the first call. RTLD_LOCAL keeps the library's symbols out of global lookup.
    void *biblioteca = dlopen(caminho.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        std::fprintf(stderr, "KorvaLib: %s\n", dlerror());
        return false;
    }
    k.CriaEMail = reinterpret_cast<decltype(k.CriaEMail)>(dlsym(biblioteca, "CriaEMail"));
    k.MostrarErro = reinterpret_cast<decltype(k.MostrarErro)>(dlsym(biblioteca, "MostrarErro"));
    k.HandleReconcileError = reinterpret_cast<decltype(k.HandleReconcileError)>(
        dlsym(biblioteca, "HandleReconcileError"));
    // Returns true only when all three exports were found.
    return k.CriaEMail && k.MostrarErro && k.HandleReconcileError;
}

struct Conta {
    QString servidor, remetente, senha;
};

void MostraMail(const Biblioteca &k, const Conta &c) {
    // Each Texto lives until the function returns, which covers the whole blocking library call.
    Texto destino(QStringLiteral("suporte@montrel.example")), assunto(QStringLiteral("Teste")),
        servidor(c.servidor), remetente(c.remetente), senha(c.senha);
    k.CriaEMail(1, destino.get(), assunto.get(), nullptr, servidor.get(), remetente.get(),
                senha.get());
}

void MostraErro(const Biblioteca &k, const Conta &c) {
    Texto erro(QStringLiteral("Violação de acesso no endereço 0040A1B2.\r\nTabela VENDAS "
                              "bloqueada por outro usuário.")),
        sistema(QStringLiteral("KORVA Falcira")), terminal(QStringLiteral("CAIXA-01")),
        usuario(QStringLiteral("Maria")), formulario(QStringLiteral("FrmVendas")),
        remetente(c.remetente), senha(c.senha), servidor(c.servidor),
        sufixo(QStringLiteral("Falcira 3.1"));
    k.MostrarErro(erro.get(), sistema.get(), terminal.get(), usuario.get(), formulario.get(),
                  remetente.get(), senha.get(), servidor.get(), sufixo.get());
}

void MostraReconciliacao(const Biblioteca &k, const Conta &c) {
    QObject dados;
    dados.setObjectName(QStringLiteral("CDSClientes"));
    Texto mensagem(QStringLiteral("violation of PRIMARY KEY constraint \"PK_CLIENTES\"")),
        contexto(QStringLiteral("CLIENTES.ID = 7")), servidor(c.servidor), remetente(c.remetente),
        senha(c.senha), sufixo(QStringLiteral("Falcira 3.1")),
        sistema(QStringLiteral("KORVA Falcira")), terminal(QStringLiteral("CAIXA-01")),
        usuario(QStringLiteral("Maria")), formulario(QStringLiteral("FrmClientes"));
    // The struct holds pointers into mensagem and contexto, and both outlive the call.
    const KorvaErroReconciliacao erro{mensagem.get(), contexto.get()};
    const uint8_t acao = k.HandleReconcileError(
        &dados, KORVA_MODIFICADO, &erro, servidor.get(), remetente.get(), senha.get(), sufixo.get(),
        sistema.get(), terminal.get(), usuario.get(), formulario.get());
    // Any answer other than KORVA_ACAO_SKIP is printed as Abort.
    std::printf("HandleReconcileError: %s\n", acao == KORVA_ACAO_SKIP ? "Skip" : "Abort");
}

// Saves a picture of the first modal window that is not a message box and closes it; message
// boxes are answered with their first button.
int Captura(const Biblioteca &k, const QString &janela, const QString &arquivo) {
    // Stays 1 when no window is grabbed or when saving the picture fails.
    int resultado = 1;
    QTimer relogio;
    // The library calls below block in their own modal loops. The timer's events still run inside
    // those loops, so polling every 50 ms can find the window.
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *caixa = qobject_cast<QMessageBox *>(modal)) {
            // Message boxes, such as the one after the automatic report, are answered with their
            // first button so that the window to capture can appear.
            caixa->buttons().constFirst()->click();
            return;
        }
        // The timer is stopped before the grab so the window is not handled a second time while it
        // closes.
        relogio.stop();
        resultado = modal->grab().save(arquivo) ? 0 : 1;
        // Closing the modal window lets the blocking library call return, and Captura then returns
        // the saved result.
        modal->close();
    });
    relogio.start();
    const Conta conta{qEnvironmentVariable("KORVA_SMTP_SERVIDOR"),
                      qEnvironmentVariable("KORVA_SMTP_REMETENTE"),
                      qEnvironmentVariable("KORVA_SMTP_SENHA")};
    // Any window name other than mail or reconciliacao opens the error window.
    if (janela == QStringLiteral("mail"))
        MostraMail(k, conta);
    else if (janela == QStringLiteral("reconciliacao"))
        MostraReconciliacao(k, conta);
    else
        MostraErro(k, conta);
    return resultado;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Biblioteca k;
    if (!Abre(k))
        return 1;
    const QStringList argumentos = app.arguments();
    // Exactly three arguments after the program name, as in "--captura erro F.png", select capture
    // mode. Any other command line opens the window of buttons.
    if (argumentos.size() == 4 && argumentos[1] == QStringLiteral("--captura"))
        return Captura(k, argumentos[2], argumentos[3]);

    QWidget janela;
    janela.setWindowTitle(QStringLiteral("KorvaLib - janelas"));
    // Widgets made with new become children of janela once the layouts are installed on it, and
    // they are deleted with it.
    auto *servidor = new QLineEdit(qEnvironmentVariable("KORVA_SMTP_SERVIDOR"));
    auto *remetente = new QLineEdit(qEnvironmentVariable("KORVA_SMTP_REMETENTE"));
    // Unlike the two fields above, the password field is not filled from KORVA_SMTP_SENHA.
    auto *senha = new QLineEdit;
    senha->setEchoMode(QLineEdit::Password);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Servidor SMTP (host:porta)"), servidor);
    campos->addRow(QStringLiteral("E-mail do remetente"), remetente);
    campos->addRow(QStringLiteral("Senha"), senha);
    auto *layout = new QVBoxLayout(&janela);
    layout->addLayout(campos);
    // The lambda captures the field pointers by value, so each click reads the text the fields
    // hold at that moment.
    auto conta = [=] { return Conta{servidor->text(), remetente->text(), senha->text()}; };
    const std::pair<const char *, void (*)(const Biblioteca &, const Conta &)> botoes[] = {
        {"CriaEMail", MostraMail},
        {"MostrarErro", MostraErro},
        {"HandleReconcileError", MostraReconciliacao},
    };
    for (const auto &[nome, mostra] : botoes) {
        auto *botao = new QPushButton(QString::fromLatin1(nome));
        // k is captured by reference and stays alive in main until app.exec returns. mostra is
        // copied into the lambda.
        QObject::connect(botao, &QPushButton::clicked,
                         [&k, conta, mostra = mostra] { mostra(k, conta()); });
        layout->addWidget(botao);
    }
    janela.show();
    // Runs the event loop until the last window is closed.
    return app.exec();
}
