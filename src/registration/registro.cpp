#include "registro.h"

#include "cadastro.h"

void RegistraFormsCadastro()
{
    // One line per member (see registro.h).
}
