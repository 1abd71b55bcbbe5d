#pragma once

#include "installer/modulo/ExtracaoModulo.h"

#include "platform/assinatura/SituacaoAssinatura.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace korva::instalador {

// Which row of the module list a person starts on and what the rows tell about the installed
// versions (instaladas: version by program name in upper case, as VersoesInstaladas gives).

// The row the module page starts on: the installed version of the first row's module, else
// that module's newest version; -1 for an empty list.
int LinhaInicial(const QList<Modulo> &lista, const QHash<QString, QString> &instaladas);

// The installed version that extracting the row would replace with an older one; nothing when
// the module is not installed or the row is not older.
std::optional<QString> VersaoSubstituidaPorAntiga(const Modulo &linha,
                                                  const QHash<QString, QString> &instaladas);

// The question asked before an older version replaces the installed one.
QString PerguntaVersaoAntiga(const Modulo &linha, const QString &instalada);

// How the list marks a row: newer than the installed version (shown in bold), and a state that
// needs attention, a version not validly signed (an icon in the row's first cell, the text as
// its tooltip; empty for none). One place for every state a row can be in; assinatura is
// nothing when the signatures could not be read.
struct MarcaLinha {
    bool maisNova = false;
    QString atencao;
};
MarcaLinha MarcaDaLinha(const Modulo &linha, const QHash<QString, QString> &instaladas,
                        const std::optional<korva::SituacaoAssinatura> &assinatura);

} // namespace korva::instalador
