/*
 * Keeps a list of a module's providers and looks them up by name, ignoring case; with duplicate
 * names the first registered wins.
 */
#include "platform/dados/TLocalConnection.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TDataSetProvider.h"

namespace korva {

void TLocalConnection::RegistraProvedor(TDataSetProvider &provedor) {
    // Only a pointer is stored and duplicates are not checked, so each provider must outlive its
    // use here.
    provedores.append(&provedor);
}

TDataSetProvider &TLocalConnection::Provedor(const QString &nome) const {
    for (TDataSetProvider *provedor : provedores)
        if (provedor->Name().compare(nome, Qt::CaseInsensitive) == 0)
            return *provedor;
    throw EDatabaseError(QString("Provedor '%1' não encontrado.").arg(nome));
}

QStringList TLocalConnection::NomesProvedores() const {
    QStringList nomes;
    for (const TDataSetProvider *provedor : provedores)
        nomes << provedor->Name();
    return nomes;
}

} // namespace korva
