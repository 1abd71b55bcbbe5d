#pragma once

#include "installer/operacoes/Operacoes.h"

#include <QElapsedTimer>
#include <QHash>

namespace korva::instalador {

// Watches a list of operations for the run's result and the installation's record (see
// ResumoExecucao.h): each operation's outcome and duration, and of each completed one the
// files it wrote (size and SHA-256, read back from disk), the module it extracted and whether
// it changed anything.
class ObservadorRegistro : public ObservadorOperacoes {
public:
    void Inicia(std::size_t indice, const Operacao &operacao) override;
    void Conclui(std::size_t indice, const Operacao &operacao) override;
    void Falha(std::size_t indice, const Operacao &operacao, const QString &motivo) override;
    void Desfaz(const Operacao &operacao) override;

private:
    QElapsedTimer relogio;
    QHash<const Operacao *, int> registradas; // the operation's number in the run's result
};

// From now on every run of operations of this process is watched for the run's result and
// record (a new ObservadorRegistro as the observer of DefineObservadorExecucao).
void RegistraExecucoes();

} // namespace korva::instalador
