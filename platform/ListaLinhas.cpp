#include "ListaLinhas.h"
