#include "registro.h"

#include "focalcadiantamento.h"
#include "focalcmedias.h"
#include "focalculosfolha.h"
#include "shell/comandos.h"

void RegistraFormsCalculo()
{
    RegistraForm(QStringLiteral("TfoCalculosFolha"), [] { return new TfoCalculosFolha(); });
    RegistraForm(QStringLiteral("TfoCalcAdiantamento"), [] { return new TfoCalcAdiantamento(); });
    RegistraForm(QStringLiteral("TfoCalcFeriasMedias"), [] { return new TfoCalcFeriasMedias(); });
    RegistraForm(QStringLiteral("TfoCalc13Medias"), [] { return new TfoCalc13Medias(); });
}
