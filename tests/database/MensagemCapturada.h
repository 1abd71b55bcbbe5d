#pragma once

#include "shared/ui/AplicacaoGravadora.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

// Records the numbered message dialogs that the recorder shows: the number label and the text
// (line ends as plain line feeds), in order.
struct MensagemCapturada {
    QString numero;
    QString texto;
};

inline void CapturaMensagens(korva::AplicacaoGravadora &gravadora, QList<MensagemCapturada> &lista,
                             int quantidade = 8) {
    for (int i = 0; i < quantidade; ++i)
        gravadora.aoMostrarModal([&lista](QWidget &janela) {
            const auto *memo = janela.findChild<QPlainTextEdit *>("MmMensagem");
            const auto *numero = janela.findChild<QLabel *>("LblNumeroMensagem");
            QString texto = memo ? memo->toPlainText() : QString();
            lista.append({numero ? numero->text() : QString(), texto.remove('\r')});
        });
}
