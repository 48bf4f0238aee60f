#include "registro.h"

#include "fogerasefip.h"
#include "shell/comandos.h"

void RegistraFormsEstatutarios()
{
    RegistraForm(QStringLiteral("TfoGeraSefip"), [] { return new TfoGeraSefip(); });
}
