#include "untLib_Mensagem.h"

#include "Aplicacao.h"
#include "Componentes.h"
#include "Informacao.h"
#include "ListaImagens.h"
#include "OpcoesMensagem.h"
#include "RegistroFormularios.h"
#include "RegistroMensagens.h"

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

bool &semJanela() {
    static bool semJanela = false;
    return semJanela;
}

// The log line of a numbered message: the dialog's caption and image, the answering button.
void Registra(int numero, const QString &titulo, const QString &texto,
              const OpcoesDecompostas &opcoes, const BotoesMensagem &botoes, int resposta) {
    QString botao = resposta == 10 ? QString("confirmado") : QString();
    for (const BotaoOpcao &b : botoes.botoes)
        if (b.visivel() && b.resposta == resposta && botao.isEmpty())
            botao = b.legenda;
    RegistraMensagem(numero, titulo, texto, unsigned(MB_ICONERROR) * (opcoes.icone + 1), botao);
}

} // namespace

void ExibeMensagensSemJanela(bool ativo) {
    semJanela() = ativo;
}

int ExibeMensagem(int Numero, const QString &Texto, int Opcoes, const QString &TextoConfirmacao,
                  const QString &CaminhoArquivo, int TempoEspera, const QStringList &Botoes,
                  int BotaoPadrao, bool MantemCursorPadrao, const QString &SQL) {
    const OpcoesDecompostas opcoes = DecompoeOpcoes(Opcoes);
    const BotoesMensagem botoes = BotoesDoConjunto(opcoes.conjunto, BotaoPadrao, Botoes);
    if (semJanela()) {
        const int resposta = botoes.padrao < 0 ? 0 : botoes.botoes[botoes.padrao].resposta;
        Registra(Numero, QString::fromLatin1(TituloPrograma), TextoMensagem(Numero) + Texto, opcoes,
                 botoes, resposta);
        return resposta;
    }

    const Cursor cursorAnterior = Application().cursor();
    const std::unique_ptr<QWidget> formulario(CriaFormulario("TFrmMensagem", nullptr));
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
    const int resposta = memo.property("Tag").toInt();
    Registra(Numero, formulario->windowTitle(), memo.toPlainText(), opcoes, botoes, resposta);
    return resposta;
}
