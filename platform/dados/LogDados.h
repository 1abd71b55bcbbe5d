#pragma once

#include <QLoggingCategory>

namespace korva {

// The database layers' log: details of failures that the user sees as fixed texts.
Q_DECLARE_LOGGING_CATEGORY(logDados)

} // namespace korva
