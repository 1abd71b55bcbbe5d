#pragma once

#include "platform/Aplicacao.h"

#include <QString>
#include <QStringList>

#include <array>

namespace korva {

// The message dialog's style code split into the image to show and the button set.
struct OpcoesDecompostas {
    int icone;    // 0 error, 1 question, 2 warning, 3 information
    int conjunto; // 0 OK, 1 OK/Cancel, 2 none, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel
};

// Only one icon code is removed, so a value that still exceeds 5 names no button set.
OpcoesDecompostas DecompoeOpcoes(int opcoes);

// One of the three option buttons; a button with an empty caption stays hidden.
struct BotaoOpcao {
    QString legenda;
    int resposta = 0;

    bool visivel() const { return !legenda.isEmpty(); }
};

struct BotoesMensagem {
    std::array<BotaoOpcao, 3> botoes; // BtnOpcao1, BtnOpcao2, BtnOpcao3
    int padrao = -1;                  // index of the default button; -1 for none
    bool usaTempoEspera = false;      // only the OK-only set closes by itself
};

// The buttons of a set: captions ("&" marks the accelerator), answers and the default button
// chosen by botaoPadrao (0, 256 or 512). Custom captions apply to the two-button sets OK/Cancel
// and Yes/No only, and only when at least two are given.
BotoesMensagem BotoesDoConjunto(int conjunto, int botaoPadrao, const QStringList &legendas);

// The buttons of a numbered message, from its options.
BotoesMensagem BotoesDaMensagem(const MensagemNumerada &mensagem);

// The answer of a numbered message shown without windows: what its default button answers (0
// when its set has none).
int RespostaPadrao(const MensagemNumerada &mensagem);

} // namespace korva
