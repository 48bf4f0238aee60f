#include "registro.h"

#include "cadastro.h"

void RegistraFormsCadastro()
{
    // Each member adds its RegistraCadastro(Descricao...()) or RegistraForm(...) here.
}
