#include "platform/dados/TClientDataSet.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TLocalConnection.h"

namespace korva {

TClientDataSet::TClientDataSet(QObject *dono) : QObject(dono) {}

void TClientDataSet::Open() {
    if (ativo)
        return;
    if (!RemoteServer)
        throw EDatabaseError(QString("%1: nenhum servidor remoto definido.").arg(objectName()));
    if (ProviderName.isEmpty())
        throw EDatabaseError(QString("%1: nenhum provedor definido.").arg(objectName()));
    pacote = RemoteServer->Provedor(ProviderName).Fornece(CommandText);
    ativo = true;
    atual = pacote.linhas.empty() ? -1 : 0;
    fim = pacote.linhas.empty();
    Avisa(true);
}

void TClientDataSet::Close() {
    if (!ativo)
        return;
    pacote = PacoteDados();
    ativo = false;
    atual = -1;
    fim = true;
    Avisa(true);
}

void TClientDataSet::First() {
    MoveTo(0);
    fim = pacote.linhas.empty();
}

void TClientDataSet::Last() {
    MoveTo(int(pacote.linhas.size()) - 1);
}

void TClientDataSet::Next() {
    if (atual + 1 < int(pacote.linhas.size()))
        MoveTo(atual + 1);
    else
        fim = true;
}

void TClientDataSet::Prior() {
    if (atual > 0)
        MoveTo(atual - 1);
}

bool TClientDataSet::MoveTo(int linha) {
    if (linha < 0 || linha >= int(pacote.linhas.size()))
        return false;
    fim = false;
    if (linha != atual) {
        atual = linha;
        Avisa(false);
    }
    return true;
}

void TClientDataSet::EnableControls() {
    if (desabilitado > 0 && --desabilitado == 0) {
        if (dadosPendentes)
            emit DadosAlterados();
        else if (linhaPendente)
            emit LinhaAlterada(atual);
        dadosPendentes = linhaPendente = false;
    }
}

void TClientDataSet::Avisa(bool dados) {
    if (desabilitado > 0) {
        (dados ? dadosPendentes : linhaPendente) = true;
        return;
    }
    if (dados)
        emit DadosAlterados();
    else
        emit LinhaAlterada(atual);
}

int TClientDataSet::IndiceCampo(const QString &nome) const {
    for (std::size_t i = 0; i < pacote.definicoes.size(); ++i)
        if (pacote.definicoes[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    throw EDatabaseError(QString("%1: campo '%2' não encontrado.").arg(objectName(), nome));
}

TField TClientDataSet::Valor(int linha, int coluna) const {
    if (!ativo)
        throw EDatabaseError(QString("%1: o conjunto de dados está fechado.").arg(objectName()));
    if (linha < 0 || linha >= int(pacote.linhas.size()) || coluna < 0 ||
        coluna >= int(pacote.definicoes.size()))
        throw EDatabaseError(QString("%1: nenhum registro atual.").arg(objectName()));
    return TField(pacote.definicoes[coluna], pacote.linhas[linha][coluna]);
}

TField TClientDataSet::FieldByName(const QString &nome) const {
    if (!ativo)
        throw EDatabaseError(QString("%1: o conjunto de dados está fechado.").arg(objectName()));
    return Valor(atual, IndiceCampo(nome));
}

TField TClientDataSet::Fields(int indice) const {
    return Valor(atual, indice);
}

} // namespace korva
