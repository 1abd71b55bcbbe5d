#include "untLib_Mensagem.h"

#include "Aplicacao.h"
#include "Componentes.h"
#include "ListaImagens.h"
#include "OpcoesMensagem.h"
#include "RegistroFormularios.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace korva;

QString TextoMensagem(int Numero) {
    switch (Numero) {
    case 114:
        return "\r\nData inicial não informada ou não é uma data válida.";
    case 115:
        return "\r\nData final não informada ou não é uma data válida.";
    case 116:
        return "\r\nData inicial é maior que a data atual.";
    case 117:
        return "\r\nData final é maior que a data atual.";
    case 118:
        return "\r\nData inicial é maior que a data final.";
    default:
        return QString();
    }
}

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

int ExibeMensagem(int Numero, const QString &Texto, int Opcoes, const QString &TextoConfirmacao,
                  const QString &CaminhoArquivo, int TempoEspera, const QStringList &Botoes,
                  int BotaoPadrao, bool MantemCursorPadrao, const QString &SQL) {
    const Cursor cursorAnterior = Application().cursor();
    const std::unique_ptr<QWidget> formulario(CriaFormulario("TFrmMensagem", nullptr));

    const OpcoesDecompostas opcoes = DecompoeOpcoes(Opcoes);
    const BotoesMensagem botoes = BotoesDoConjunto(opcoes.conjunto, BotaoPadrao, Botoes);
    DefineBotoes(*formulario, botoes);
    if (botoes.usaTempoEspera)
        Componente<QTimer>(*formulario, "TmrTempoEspera").setInterval(qMax(0, TempoEspera));

    Componente<QLabel>(*formulario, "ImgMensagem")
        .setPixmap(Componente<ListaImagens>(*formulario, "ImgLstMensagem").imagem(opcoes.icone));
    auto &memo = Componente<QPlainTextEdit>(*formulario, "MmMensagem");
    memo.setPlainText(TextoMensagem(Numero) + Texto);

    Componente<QLabel>(*formulario, "LblNumeroMensagem").setText(QString::number(Numero));
    Componente<QCheckBox>(*formulario, "ChkBxConfirmacao").setText(TextoConfirmacao);
    Componente<QLabel>(*formulario, "LblAbrirLocalArquivo")
        .setProperty("HelpKeyword", CaminhoArquivo);
    auto &botaoSQL = Componente<QToolButton>(*formulario, "SpdBtnSQL");
    botaoSQL.setVisible(!SQL.isEmpty());
    botaoSQL.setProperty("HelpKeyword", SQL);

    Application().setCursor(Cursor::Padrao);
    Application().ShowModal(*formulario);
    if (!MantemCursorPadrao)
        Application().setCursor(cursorAnterior);
    return memo.property("Tag").toInt();
}
