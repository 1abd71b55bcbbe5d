#include "shared/ui/OpcoesMensagem.h"

#include "platform/Aplicacao.h"

namespace korva {

OpcoesDecompostas DecompoeOpcoes(int opcoes) {
    if (opcoes <= 5)
        return {0, opcoes};
    const struct {
        int codigo;
        int icone;
    } icones[] = {
        {MB_ICONINFORMATION, 3}, {MB_ICONWARNING, 2}, {MB_ICONQUESTION, 1}, {MB_ICONERROR, 0}};
    for (const auto &[codigo, icone] : icones)
        if (opcoes >= codigo)
            return {icone, opcoes - codigo};
    return {0, opcoes};
}

namespace {

const BotaoOpcao Ok{"&Ok", IDOK};
const BotaoOpcao Cancelar{"&Cancelar", IDCANCEL};
const BotaoOpcao Sim{"&Sim", IDYES};
const BotaoOpcao Nao{"&Não", IDNO};
const BotaoOpcao Repetir{"&Repetir", IDRETRY};

// Second button by default; any other choice makes the third the default.
int SegundoOuTerceiro(int botaoPadrao) {
    return botaoPadrao == 0 ? 1 : 2;
}

int PadraoSimNaoCancelar(int botaoPadrao) {
    switch (botaoPadrao) {
    case 0:
        return 0;
    case 256:
        return 1;
    case 512:
        return 2;
    default:
        return -1;
    }
}

} // namespace

BotoesMensagem BotoesDoConjunto(int conjunto, int botaoPadrao, const QStringList &legendas) {
    BotoesMensagem b;
    switch (conjunto) {
    case MB_OK:
        b.botoes = {BotaoOpcao(), BotaoOpcao(), Ok};
        b.padrao = 2;
        b.usaTempoEspera = true;
        break;
    case MB_OKCANCEL:
        b.botoes = {BotaoOpcao(), Ok, Cancelar};
        b.padrao = SegundoOuTerceiro(botaoPadrao);
        break;
    case MB_YESNOCANCEL:
        b.botoes = {Sim, Nao, Cancelar};
        b.padrao = PadraoSimNaoCancelar(botaoPadrao);
        break;
    case MB_YESNO:
        b.botoes = {BotaoOpcao(), Sim, Nao};
        b.padrao = SegundoOuTerceiro(botaoPadrao);
        break;
    case MB_RETRYCANCEL:
        b.botoes = {BotaoOpcao(), Repetir, Cancelar};
        b.padrao = SegundoOuTerceiro(botaoPadrao);
        break;
    default:
        break;
    }
    if ((conjunto == MB_OKCANCEL || conjunto == MB_YESNO) && legendas.size() >= 2) {
        b.botoes[1].legenda = "&" + legendas[0];
        b.botoes[2].legenda = "&" + legendas[1];
    }
    return b;
}

BotoesMensagem BotoesDaMensagem(const MensagemNumerada &mensagem) {
    return BotoesDoConjunto(DecompoeOpcoes(mensagem.opcoes).conjunto, mensagem.botaoPadrao,
                            mensagem.botoes);
}

int RespostaPadrao(const MensagemNumerada &mensagem) {
    const BotoesMensagem botoes = BotoesDaMensagem(mensagem);
    return botoes.padrao < 0 ? 0 : botoes.botoes[botoes.padrao].resposta;
}

} // namespace korva
