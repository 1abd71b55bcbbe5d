#pragma once

#include "platform/Aplicacao.h"

#include <QApplication>

namespace korva {

// The real application object over Qt.
class AplicacaoQt : public Aplicacao {
public:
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
    Cursor cursorAtual = Cursor::Padrao;
};

// QApplication that shows an error escaping an event handler as the standard error box
// (through the installed application object) instead of ending the program; Return presses the
// focused button of every window that is not a dialog (EnterAcionaBotao); Qt's own texts are
// Portuguese and the locale Brazilian (CarregaTraducoes).
class QApplicationKorva : public QApplication {
public:
    QApplicationKorva(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

} // namespace korva
