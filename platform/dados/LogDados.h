#pragma once

#include <QLoggingCategory>

// The database layers' log: details of failures that the user sees as fixed texts.
Q_DECLARE_LOGGING_CATEGORY(logDados)
