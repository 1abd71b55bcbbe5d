#pragma once

#include "installer/escolhas/CodigosSaida.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::instalador {

// One check of a preflight: what is checked, with the Windows paths and names it concerns, and
// why the real run would fail there (nothing: it would pass).
struct Verificacao {
    QString descricao;
    std::optional<QString> falha;
    CodigoSaida codigo = CodigoSaida::Instalado; // the exit code of the step that would fail
};

// A module the run would extract, and the bytes its archive takes on disk.
struct ModuloPrevisto {
    QString programa;
    QString versao;
    qint64 tamanhoArquivo = 0;
};

struct VerificacoesBanco {
    QList<Verificacao> verificacoes; // in order; the ones after a failure they need are absent
    QList<ModuloPrevisto> modulos;
    QString bibliotecaCliente; // host path of the client library loaded, when it loaded
};

// The database checks of an installation with the 2.5 client, reading only: the client library
// that the connection loads (its path), the server reachable on its port within a bounded wait,
// the login accepted (the server's refusal text otherwise, also for wire-encryption levels that
// do not match), the module tables present and each module asked for present (PROGRAMA or
// PROGRAMA=VERSAO; all with todos) with its archive's length. The server is "host" or
// "host/port" as the connection file holds it; the account is the administrator's.
VerificacoesBanco VerificaBanco(const QString &servidor, const QString &banco,
                                const QStringList &modulos, bool todos);

} // namespace korva::instalador
