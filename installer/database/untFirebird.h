#pragma once

#include <QString>

// The current database location: server name, ":" and database file path. Empty at start;
// the exact text "CARREGAR" asks the next connection to read it from the configuration files.
extern QString gv_Database;
