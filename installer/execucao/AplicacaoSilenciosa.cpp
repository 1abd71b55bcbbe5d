/*
 * Two application objects for a run without windows. AplicacaoSilenciosa answers every dialog at
 * once and keeps the cursor and clipboard text only in its own fields. AplicacaoRegistrada owns
 * another application object, logs each message box and error box, and hands every call on to it.
 * A value set on a silent object, such as the cursor or the clipboard text, reads back unchanged
 * until it is set again.
 */
#include "installer/execucao/AplicacaoSilenciosa.h"

#include "shared/ui/OpcoesMensagem.h"
#include "shared/ui/RegistroMensagens.h"

#include "platform/Erro.h"

#include <QCoreApplication>

namespace korva::instalador {

using korva::Cursor;

// The answer is the result code of the first button the style lists, the button the header calls
// the default; the text and title are ignored.
int AplicacaoSilenciosa::MessageBox(const QString &, const QString &, unsigned estilo) {
    return korva::BotoesDoEstilo(estilo).first().resposta;
}

int AplicacaoSilenciosa::ExibeMensagem(const korva::MensagemNumerada &mensagem) {
    return korva::RespostaPadrao(mensagem);
}

// The error text is dropped; when wrapped by AplicacaoRegistrada it has already been logged before
// this is reached.
void AplicacaoSilenciosa::MostraErro(const QString &) {}

// Pending events still run, so work queued on the core application goes on with no window shown.
void AplicacaoSilenciosa::ProcessMessages() {
    QCoreApplication::processEvents();
}

void AplicacaoSilenciosa::Sleep(int) {}

int AplicacaoSilenciosa::ShowModal(QWidget &) {
    throw korva::Erro("Uma janela não pode ser mostrada na instalação sem janelas.");
}

Cursor AplicacaoSilenciosa::cursor() const {
    return cursorAtual;
}

void AplicacaoSilenciosa::setCursor(Cursor cursor) {
    cursorAtual = cursor;
}

// Nothing is opened, and false says so.
bool AplicacaoSilenciosa::AbreNoShell(const QString &) {
    return false;
}

// Only this object holds the text; reading it back gives the last text set.
void AplicacaoSilenciosa::setTextoAreaTransferencia(const QString &texto) {
    areaTransferencia = texto;
}

QString AplicacaoSilenciosa::textoAreaTransferencia() const {
    return areaTransferencia;
}

// This asks the core application's event loop to end with status 0; the call itself returns to its
// caller.
void AplicacaoSilenciosa::Terminate() {
    QCoreApplication::exit(0);
}

AplicacaoRegistrada::AplicacaoRegistrada(std::unique_ptr<korva::Aplicacao> base)
    : base(std::move(base)) {}

// The wrapped object answers first. Its code is then matched against the style's buttons to find
// the caption to log: with no match the caption stays empty, and if several buttons share the code
// the last one listed wins.
int AplicacaoRegistrada::MessageBox(const QString &texto, const QString &titulo, unsigned estilo) {
    const int resposta = base->MessageBox(texto, titulo, estilo);
    QString botao;
    for (const korva::BotaoMensagem &b : korva::BotoesDoEstilo(estilo))
        if (b.resposta == resposta)
            botao = QString::fromUtf8(b.legenda);
    RegistraMensagem(-1, titulo, texto, estilo, botao);
    return resposta;
}

// Numbered messages pass through with no log line of their own here.
int AplicacaoRegistrada::ExibeMensagem(const korva::MensagemNumerada &mensagem) {
    return base->ExibeMensagem(mensagem);
}

// The line is logged at critical level before the wrapped object sees the error, so it is kept
// even when that object shows nothing.
void AplicacaoRegistrada::MostraErro(const QString &mensagem) {
    qCCritical(lcMensagens).noquote() << "Erro:" << mensagem;
    base->MostraErro(mensagem);
}

void AplicacaoRegistrada::ProcessMessages() {
    base->ProcessMessages();
}

void AplicacaoRegistrada::Sleep(int milissegundos) {
    base->Sleep(milissegundos);
}

int AplicacaoRegistrada::ShowModal(QWidget &janela) {
    return base->ShowModal(janela);
}

Cursor AplicacaoRegistrada::cursor() const {
    return base->cursor();
}

void AplicacaoRegistrada::setCursor(Cursor cursor) {
    base->setCursor(cursor);
}

bool AplicacaoRegistrada::AbreNoShell(const QString &caminhoOuEndereco) {
    return base->AbreNoShell(caminhoOuEndereco);
}

void AplicacaoRegistrada::setTextoAreaTransferencia(const QString &texto) {
    base->setTextoAreaTransferencia(texto);
}

QString AplicacaoRegistrada::textoAreaTransferencia() const {
    return base->textoAreaTransferencia();
}

void AplicacaoRegistrada::Terminate() {
    base->Terminate();
}

} // namespace korva::instalador
