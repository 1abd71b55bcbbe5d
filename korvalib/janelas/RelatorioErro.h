#pragma once

#include "platform/relatorio/Relatorio.h"

namespace korvalib {

enum class VarianteRelatorio {
    Erro,          // the error display's report
    Reconciliacao, // the reconcile dialog's: shorter header and memo, a rule above the support line
};

// The printed error report: A4 portrait, the maker's title band, the header band with the title,
// the report text (lines separated by CR) and the support line.
korva::Relatorio RelatorioErro(const QString &texto, VarianteRelatorio variante);

} // namespace korvalib
