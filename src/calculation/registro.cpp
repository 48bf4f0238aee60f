#include "registro.h"

#include "focalculosfolha.h"
#include "shell/comandos.h"

void RegistraFormsCalculo()
{
    RegistraForm(QStringLiteral("TfoCalculosFolha"), [] { return new TfoCalculosFolha(); });
}
