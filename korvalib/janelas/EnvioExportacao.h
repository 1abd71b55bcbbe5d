#pragma once

#include "platform/relatorio/VisualizacaoRelatorio.h"

#include <QList>
#include <QString>

namespace korvalib {

// The optional step of the error windows after an export of their report: when the file is in
// one of `formatos`, the user is asked whether to send it by e-mail and, on "Sim", the e-mail
// composer opens (editable) addressed to the maker's support, with `assunto` as subject, the
// file attached and `servidor` as its SMTP server.
korva::AposExportar EnvioPorEmail(const QList<korva::FormatoRelatorio> &formatos,
                                  const QString &assunto, const QString &servidor);

} // namespace korvalib
