#include "Recursos.h"
