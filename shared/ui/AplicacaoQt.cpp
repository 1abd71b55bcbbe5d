#include "shared/ui/AplicacaoQt.h"

#include "shared/ui/EnterAcionaBotao.h"
#include "shared/ui/JanelaMensagem.h"
#include "shared/ui/Traducoes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QUrl>

namespace korva {

namespace {

QMessageBox::Icon IconeDoEstilo(unsigned estilo) {
    switch (estilo & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::ButtonRole PapelDaResposta(int resposta) {
    switch (resposta) {
    case IDYES:
        return QMessageBox::YesRole;
    case IDNO:
        return QMessageBox::NoRole;
    case IDCANCEL:
    case IDABORT:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

Qt::CursorShape FormaDoCursor(Cursor cursor) {
    switch (cursor) {
    case Cursor::Ampulheta:
        return Qt::WaitCursor;
    case Cursor::Ajuda:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

// A box belongs to no window: a parent could be deleted while the box's loop runs (a window
// released with deleteLater is, by that very loop), taking the box with it. It lives on the
// heap, watched, so that whatever deletes it meanwhile answers IDCANCEL instead of freeing it
// twice.
int AplicacaoQt::MessageBox(const QString &texto, const QString &titulo, unsigned estilo) {
    const QPointer<QMessageBox> caixa =
        new QMessageBox(IconeDoEstilo(estilo), titulo, texto, QMessageBox::NoButton, nullptr);
    QHash<QAbstractButton *, int> respostas;
    const qsizetype padrao = (estilo & 0xF00) >> 8;
    for (const BotaoMensagem &b : BotoesDoEstilo(estilo)) {
        QPushButton *botao =
            caixa->addButton(QString::fromUtf8(b.legenda), PapelDaResposta(b.resposta));
        if (respostas.size() == padrao)
            caixa->setDefaultButton(botao);
        respostas.insert(botao, b.resposta);
    }
    caixa->exec();
    if (!caixa)
        return IDCANCEL;
    const int resposta = respostas.value(caixa->clickedButton(), IDCANCEL);
    delete caixa.data();
    return resposta;
}

int AplicacaoQt::ExibeMensagem(const MensagemNumerada &mensagem) {
    return MostraJanelaMensagem(mensagem);
}

void AplicacaoQt::MostraErro(const QString &mensagem) {
    QString texto = mensagem;
    if (!texto.isEmpty() && !texto.endsWith('.'))
        texto += '.';
    MessageBox(texto, QApplication::applicationName(), MB_OK | MB_ICONERROR);
}

void AplicacaoQt::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AplicacaoQt::Sleep(int milissegundos) {
    if (milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(milissegundos));
}

int AplicacaoQt::ShowModal(QWidget &janela) {
    if (auto *dialogo = qobject_cast<QDialog *>(&janela))
        return dialogo->exec();
    QPointer<QWidget> guarda(&janela);
    const Qt::WindowModality anterior = janela.windowModality();
    janela.setWindowModality(Qt::ApplicationModal);
    janela.show();
    QEventLoop laco;
    while (guarda && guarda->isVisible())
        laco.processEvents(QEventLoop::WaitForMoreEvents);
    if (guarda)
        guarda->setWindowModality(anterior);
    return 0;
}

Cursor AplicacaoQt::cursor() const {
    return cursorAtual;
}

void AplicacaoQt::setCursor(Cursor cursor) {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (cursor != Cursor::Padrao)
        QApplication::setOverrideCursor(QCursor(FormaDoCursor(cursor)));
    cursorAtual = cursor;
}

bool AplicacaoQt::AbreNoShell(const QString &caminhoOuEndereco) {
    const QUrl url = QFileInfo(caminhoOuEndereco).isAbsolute()
                         ? QUrl::fromLocalFile(caminhoOuEndereco)
                         : QUrl::fromUserInput(caminhoOuEndereco);
    return QDesktopServices::openUrl(url);
}

void AplicacaoQt::setTextoAreaTransferencia(const QString &texto) {
    QGuiApplication::clipboard()->setText(texto);
}

QString AplicacaoQt::textoAreaTransferencia() const {
    return QGuiApplication::clipboard()->text();
}

void AplicacaoQt::Terminate() {
    QCoreApplication::exit(0);
}

QApplicationKorva::QApplicationKorva(int &argc, char **argv) : QApplication(argc, argv) {
    installEventFilter(new EnterAcionaBotao(this));
    CarregaTraducoes();
}

bool QApplicationKorva::notify(QObject *receptor, QEvent *evento) {
    bool tratado = false;
    ExecutaEvento([&] { tratado = QApplication::notify(receptor, evento); });
    return tratado;
}

} // namespace korva
