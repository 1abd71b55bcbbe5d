#pragma once

#include "platform/Erro.h"

#include <QList>
#include <QString>

struct DbxErro;

namespace korva {

// The one error the database layer raises: its message is the server's own text (or the
// layer's, for a driver that cannot be loaded), never a password. The server's whole answer
// (every ISC code, SQLCODE, SQLSTATE and the full status text) travels along for the logs.
class EDatabaseError : public korva::Erro {
public:
    explicit EDatabaseError(const QString &mensagem, int codigoIsc = 0);
    // The layer's message with the server's answer kept beside it (decoded by the caller).
    EDatabaseError(const QString &mensagem, const DbxErro &servidor, const QString &textoServidor);

    // The first ISC code of the server's status, 0 for the layer's own failures.
    int codigoSql() const { return codigos.isEmpty() ? 0 : int(codigos.first()); }
    const QList<qint64> &codigosIsc() const { return codigos; }
    bool temCodigo(qint64 codigoIsc) const { return codigos.contains(codigoIsc); }
    int sqlcode() const { return codigoSqlcode; }
    const QString &sqlstate() const { return estadoSql; }
    // Everything known of the failure, in one line block for the log.
    QString detalhe() const;

private:
    QList<qint64> codigos;
    int codigoSqlcode = 0;
    QString estadoSql;
    QString textoServidor;
};

} // namespace korva
