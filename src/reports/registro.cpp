#include "registro.h"

#include "foemifolhadepagamento.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
    RegistraFolhaPagamento();
}
