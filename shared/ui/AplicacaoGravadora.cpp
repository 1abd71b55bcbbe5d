#include "shared/ui/AplicacaoGravadora.h"

#include "shared/ui/JanelaMensagem.h"

#include <QDialog>
#include <QWidget>

namespace korva {

void AplicacaoGravadora::respondeMensagens(QList<int> respostas) {
    respostasMensagens += respostas;
}

void AplicacaoGravadora::aoMostrarModal(std::function<void(QWidget &)> acao) {
    acoesModais.append(std::move(acao));
}

void AplicacaoGravadora::setObservador(std::function<void(const Chamada &)> novo) {
    observador = std::move(novo);
}

QList<AplicacaoGravadora::Chamada> AplicacaoGravadora::chamadas(Tipo tipo) const {
    QList<Chamada> filtradas;
    for (const Chamada &c : registro)
        if (c.tipo == tipo)
            filtradas.append(c);
    return filtradas;
}

void AplicacaoGravadora::limpa() {
    registro.clear();
    respostasMensagens.clear();
    acoesModais.clear();
}

void AplicacaoGravadora::grava(Chamada chamada) {
    registro.append(chamada);
    if (observador)
        observador(chamada);
}

int AplicacaoGravadora::MessageBox(const QString &texto, const QString &titulo, unsigned estilo) {
    grava({Tipo::Mensagem, titulo, texto, estilo, 0});
    if (!respostasMensagens.isEmpty())
        return respostasMensagens.takeFirst();
    const QList<BotaoMensagem> botoes = BotoesDoEstilo(estilo);
    return botoes.value((estilo & 0xF00) >> 8, botoes.first()).resposta;
}

int AplicacaoGravadora::ExibeMensagem(const MensagemNumerada &mensagem) {
    return MostraJanelaMensagem(mensagem);
}

void AplicacaoGravadora::MostraErro(const QString &mensagem) {
    grava({Tipo::Erro, QString(), mensagem, 0, 0});
}

void AplicacaoGravadora::ProcessMessages() {
    grava({Tipo::ProcessaMensagens, QString(), QString(), 0, 0});
}

void AplicacaoGravadora::Sleep(int milissegundos) {
    grava({Tipo::Pausa, QString(), QString(), 0, milissegundos});
}

int AplicacaoGravadora::ShowModal(QWidget &janela) {
    grava({Tipo::Modal, QString::fromLatin1(janela.metaObject()->className()), janela.windowTitle(),
           0, 0});
    janela.show();
    if (!acoesModais.isEmpty())
        acoesModais.takeFirst()(janela);
    janela.hide();
    if (auto *dialogo = qobject_cast<QDialog *>(&janela))
        return dialogo->result();
    return 0;
}

Cursor AplicacaoGravadora::cursor() const {
    return cursorAtual;
}

void AplicacaoGravadora::setCursor(Cursor cursor) {
    cursorAtual = cursor;
    grava({Tipo::Cursor, QString(), QString(), static_cast<unsigned>(cursor), 0});
}

bool AplicacaoGravadora::AbreNoShell(const QString &caminhoOuEndereco) {
    grava({Tipo::Shell, QString(), caminhoOuEndereco, 0, 0});
    return true;
}

void AplicacaoGravadora::setTextoAreaTransferencia(const QString &texto) {
    areaTransferencia = texto;
    grava({Tipo::AreaTransferencia, QString(), texto, 0, 0});
}

QString AplicacaoGravadora::textoAreaTransferencia() const {
    return areaTransferencia;
}

void AplicacaoGravadora::Terminate() {
    grava({Tipo::Termino, QString(), QString(), 0, 0});
}

AplicacaoGravadora &InstalaGravadora() {
    auto gravadora = std::make_unique<AplicacaoGravadora>();
    AplicacaoGravadora &referencia = *gravadora;
    InstalaAplicacao(std::move(gravadora));
    return referencia;
}

} // namespace korva
