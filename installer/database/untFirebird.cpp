#include "untFirebird.h"

QString gv_Database;
