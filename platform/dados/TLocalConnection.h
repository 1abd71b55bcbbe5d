#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace korva {

class TDataSetProvider;

// The in-process connection point of a server module: client datasets of the same process
// reach the module's providers through it by provider name.
class TLocalConnection {
public:
    void RegistraProvedor(TDataSetProvider &provedor);
    // Raises EDatabaseError for a name that no provider of the module has.
    TDataSetProvider &Provedor(const QString &nome) const;
    QStringList NomesProvedores() const;
    // Whether the module's database connection is open (set by the module).
    bool Connected() const { return verificaConexao && verificaConexao(); }
    void setVerificaConexao(std::function<bool()> verifica) {
        verificaConexao = std::move(verifica);
    }

private:
    QList<TDataSetProvider *> provedores;
    std::function<bool()> verificaConexao;
};

} // namespace korva
