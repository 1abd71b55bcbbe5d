#pragma once

#include "platform/Aplicacao.h"

#include <QList>
#include <QString>

#include <functional>

namespace korva {

// Application object for tests: records every call in order and answers at once from a
// script, so message boxes, pauses and modal windows never wait.
class AplicacaoGravadora : public Aplicacao {
public:
    enum class Tipo {
        Mensagem,
        Erro,
        ProcessaMensagens,
        Pausa,
        Modal,
        Cursor,
        Shell,
        AreaTransferencia,
        Termino
    };

    struct Chamada {
        Tipo tipo;
        QString titulo;  // message box caption; class name of a modal window
        QString texto;   // message text, shell address, clipboard text
        unsigned estilo; // message box style flags; the cursor for Tipo::Cursor
        int duracao;     // pause length in milliseconds
    };

    // Answers for the next message boxes, in order; when none is left the box answers its
    // default button: the first of its set (IDOK, IDABORT, IDYES or IDRETRY) unless a
    // MB_DEFBUTTON flag names another.
    void respondeMensagens(QList<int> respostas);
    // Action for the next modal show: it receives the window, shown but not blocking, and may
    // click its buttons; ShowModal returns once the action returned. Without a scripted action
    // the window is only shown and hidden again.
    void aoMostrarModal(std::function<void(QWidget &)> acao);
    // Called after every recorded call, for tests that sample the widgets at each step.
    void setObservador(std::function<void(const Chamada &)> observador);

    const QList<Chamada> &chamadas() const { return registro; }
    QList<Chamada> chamadas(Tipo tipo) const;
    void limpa();

    int MessageBox(const QString &texto, const QString &titulo, unsigned estilo) override;
    int ExibeMensagem(const MensagemNumerada &mensagem) override;
    void MostraErro(const QString &mensagem) override;
    void ProcessMessages() override;
    void Sleep(int milissegundos) override;
    int ShowModal(QWidget &janela) override;
    Cursor cursor() const override;
    void setCursor(Cursor cursor) override;
    bool AbreNoShell(const QString &caminhoOuEndereco) override;
    void setTextoAreaTransferencia(const QString &texto) override;
    QString textoAreaTransferencia() const override;
    void Terminate() override;

private:
    void grava(Chamada chamada);

    QList<Chamada> registro;
    QList<int> respostasMensagens;
    QList<std::function<void(QWidget &)>> acoesModais;
    std::function<void(const Chamada &)> observador;
    Cursor cursorAtual = Cursor::Padrao;
    QString areaTransferencia;
};

// Installs a fresh recorder as the application object and answers it.
AplicacaoGravadora &InstalaGravadora();

} // namespace korva
