#include "registro.h"

#include "cadastro.h"
#include "membros.h"

void RegistraFormsCadastro()
{
    // One line per member (see registro.h); the master tables are data only.
    for (const DescricaoCadastro& d : DescricoesMembros()) RegistraCadastro(d);
}
