#include "registro.h"

#include "shell/comandos.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
}
