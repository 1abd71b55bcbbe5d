#pragma once

#include <QPointer>
#include <QWidget>

// The wait window: borderless, on top, with a banner, a bar and one status line
// (LblMensagem) that AtualizaProcessando changes from anywhere in the program.
class TfrmProcessando : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProcessando(QWidget *dono = nullptr);

    // Grows each time a progress window is shown or activated: the highest is the topmost.
    quint64 OrdemEmpilhamento() const { return ordemEmpilhamento; }

protected:
    bool event(QEvent *evento) override;

private:
    void CriaComponentes();
    void VemParaFrente();

    quint64 ordemEmpilhamento = 0;
};

// Creates and shows a progress window owned by Dono with the status line Mensagem; with
// MostraPercentual its bar shows the percentage of Maximo, else the text "Aguarde...".
// Never raises: answers none when the window could not be made. The caller closes and frees
// the window.
QWidget *AbreProcessando(QWidget *Dono, const QString &Mensagem, bool MostraPercentual, int Maximo);

// Closes and frees a progress window that AbreProcessando answered, if it is still there.
void FechaProcessando(QPointer<QWidget> &janela);

// Puts Mensagem on the status line of the topmost progress window and repaints it at once,
// for a caller that keeps the user-interface thread busy. Without a progress window: nothing.
void AtualizaProcessando(const QString &Mensagem);
