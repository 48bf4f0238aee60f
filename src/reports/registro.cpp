#include "registro.h"

#include "folistagens.h"
#include "listagensfuncionarios.h"
#include "shell/comandos.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
    RegistraListagensCadastro();
    RegistraListagensFuncionarios();
}
