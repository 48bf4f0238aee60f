#include "registro.h"

#include "focalcadiantamento.h"
#include "focalculosfolha.h"
#include "shell/comandos.h"

void RegistraFormsCalculo()
{
    RegistraForm(QStringLiteral("TfoCalculosFolha"), [] { return new TfoCalculosFolha(); });
    RegistraForm(QStringLiteral("TfoCalcAdiantamento"), [] { return new TfoCalcAdiantamento(); });
}
