#pragma once

#include "platform/dados/TDataSetProvider.h"
#include "platform/dados/TField.h"

#include <QObject>
#include <QString>

#include <vector>

namespace korva {

class TLocalConnection;

// Rows held in memory, fetched from a provider of a server module: the remote server is the
// module's connection point, the provider is named, and the client's own command text is
// sent along. Large objects are fetched on demand and can be streamed to a file.
class TClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *dono = nullptr);

    TLocalConnection *RemoteServer = nullptr;
    QString ProviderName;
    QString CommandText;

    // Raises EDatabaseError when there is no remote server, no such provider, or when the
    // provider fails; the dataset then stays closed.
    void Open();
    void Close();
    bool Active() const { return ativo; }

    int RecordCount() const { return int(pacote.linhas.size()); }
    int RecNo() const { return atual + 1; } // 1-based, 0 when empty
    bool IsEmpty() const { return pacote.linhas.empty(); }
    bool Eof() const { return fim; }
    bool Bof() const { return atual <= 0; }
    void First();
    void Next();
    void Prior();
    void Last();
    // Moves to the row (0-based); answers false for a row that does not exist.
    bool MoveTo(int linha);

    int FieldCount() const { return int(pacote.definicoes.size()); }
    const std::vector<DefinicaoCampo> &Definicoes() const { return pacote.definicoes; }
    // Raises EDatabaseError when closed, without a current row, or for an unknown name.
    TField FieldByName(const QString &nome) const;
    TField Fields(int indice) const;
    // A value of any row, for grids.
    TField Valor(int linha, int coluna) const;

    // While disabled, the dataset tells no view about its changes; enabling tells them once.
    void DisableControls() { ++desabilitado; }
    void EnableControls();
    bool ControlsDisabled() const { return desabilitado > 0; }

signals:
    // The rows or columns changed (open, close).
    void DadosAlterados();
    // The current row changed.
    void LinhaAlterada(int linha);

private:
    void Avisa(bool dados);
    int IndiceCampo(const QString &nome) const;

    PacoteDados pacote;
    bool ativo = false;
    bool fim = true;
    int atual = -1;
    int desabilitado = 0;
    bool dadosPendentes = false;
    bool linhaPendente = false;
};

} // namespace korva
