#pragma once

#include <QLoggingCategory>

namespace korva::instalador {

// The wizard's log: the detail behind every error that a step shows with its fixed text.
Q_DECLARE_LOGGING_CATEGORY(korvaInstalador)

} // namespace korva::instalador
