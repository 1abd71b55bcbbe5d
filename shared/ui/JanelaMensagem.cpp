#include "shared/ui/JanelaMensagem.h"

#include "shared/ui/Componentes.h"
#include "shared/ui/ListaImagens.h"
#include "shared/ui/OpcoesMensagem.h"
#include "shared/ui/RegistroFormularios.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace korva {

namespace {

void DefineBotoes(QWidget &formulario, const BotoesMensagem &botoes) {
    const char *nomes[] = {"BtnOpcao1", "BtnOpcao2", "BtnOpcao3"};
    for (int i = 0; i < 3; ++i) {
        auto &botao = Componente<QPushButton>(formulario, nomes[i]);
        const BotaoOpcao &opcao = botoes.botoes[i];
        if (opcao.visivel()) {
            botao.setText(opcao.legenda);
            botao.setProperty("Tag", opcao.resposta);
            botao.setVisible(true);
        }
        botao.setDefault(i == botoes.padrao);
    }
}

} // namespace

int MostraJanelaMensagem(const MensagemNumerada &mensagem) {
    const OpcoesDecompostas opcoes = DecompoeOpcoes(mensagem.opcoes);
    const BotoesMensagem botoes = BotoesDaMensagem(mensagem);
    const Cursor cursorAnterior = Application().cursor();
    const std::unique_ptr<QWidget> formulario(CriaFormulario("TFrmMensagem", nullptr));
    DefineBotoes(*formulario, botoes);
    if (botoes.usaTempoEspera)
        Componente<QTimer>(*formulario, "TmrTempoEspera")
            .setInterval(qMax(0, mensagem.tempoEspera));

    Componente<QLabel>(*formulario, "ImgMensagem")
        .setPixmap(Componente<ListaImagens>(*formulario, "ImgLstMensagem").imagem(opcoes.icone));
    auto &memo = Componente<QPlainTextEdit>(*formulario, "MmMensagem");
    memo.setPlainText(mensagem.texto);

    Componente<QLabel>(*formulario, "LblNumeroMensagem").setText(QString::number(mensagem.numero));
    Componente<QCheckBox>(*formulario, "ChkBxConfirmacao").setText(mensagem.textoConfirmacao);
    Componente<QLabel>(*formulario, "LblAbrirLocalArquivo")
        .setProperty("HelpKeyword", mensagem.caminhoArquivo);
    auto &botaoSQL = Componente<QToolButton>(*formulario, "SpdBtnSQL");
    botaoSQL.setVisible(!mensagem.sql.isEmpty());
    botaoSQL.setProperty("HelpKeyword", mensagem.sql);

    Application().setCursor(Cursor::Padrao);
    Application().ShowModal(*formulario);
    if (!mensagem.mantemCursorPadrao)
        Application().setCursor(cursorAnterior);
    return memo.property("Tag").toInt();
}

} // namespace korva
