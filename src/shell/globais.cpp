/*
 * Keeps one instance; a reset overwrites it in place, so references stay valid.
 */
#include "globais.h"

namespace {
Globais g_globais;
}

Globais& G() { return g_globais; }
void ResetGlobais() { g_globais = Globais{}; }
