#include "Unidades.h"
