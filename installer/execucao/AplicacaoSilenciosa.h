#pragma once

#include "platform/Aplicacao.h"

#include <memory>

namespace korva::instalador {

// The application object of an installation without windows: a message box answers at once as
// its first (default) button would, a numbered message as its dialog's default button would, a
// pause is skipped, the message pump runs the pending events of the core application; no
// window can be shown.
class AplicacaoSilenciosa : public korva::Aplicacao {
public:
    int MessageBox(const QString &texto, const QString &titulo, unsigned estilo) override;
    int ExibeMensagem(const korva::MensagemNumerada &mensagem) override;
    void MostraErro(const QString &mensagem) override;
    void ProcessMessages() override;
    void Sleep(int milissegundos) override;
    // Raises korva::Erro: nothing of an installation without windows shows a window.
    int ShowModal(QWidget &janela) override;
    korva::Cursor cursor() const override;
    void setCursor(korva::Cursor cursor) override;
    bool AbreNoShell(const QString &caminhoOuEndereco) override;
    void setTextoAreaTransferencia(const QString &texto) override;
    QString textoAreaTransferencia() const override;
    void Terminate() override;

private:
    korva::Cursor cursorAtual = korva::Cursor::Padrao;
    QString areaTransferencia;
};

// Puts a log line (category korva.mensagens) for every message box and error box of the
// application object it wraps, with the button that answered; everything else passes through.
class AplicacaoRegistrada : public korva::Aplicacao {
public:
    explicit AplicacaoRegistrada(std::unique_ptr<korva::Aplicacao> base);

    int MessageBox(const QString &texto, const QString &titulo, unsigned estilo) override;
    int ExibeMensagem(const korva::MensagemNumerada &mensagem) override;
    void MostraErro(const QString &mensagem) override;
    void ProcessMessages() override;
    void Sleep(int milissegundos) override;
    int ShowModal(QWidget &janela) override;
    korva::Cursor cursor() const override;
    void setCursor(korva::Cursor cursor) override;
    bool AbreNoShell(const QString &caminhoOuEndereco) override;
    void setTextoAreaTransferencia(const QString &texto) override;
    QString textoAreaTransferencia() const override;
    void Terminate() override;

private:
    std::unique_ptr<korva::Aplicacao> base;
};

} // namespace korva::instalador
