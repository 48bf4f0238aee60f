#include "registro.h"

#include "cadastro.h"
#include "cadocorrenc.h"
#include "consocorrenc.h"
#include "shell/comandos.h"

void RegistraFormsCadastro()
{
    // One line per member (see registro.h).
    RegistraForm(QStringLiteral("TfoCadOcorrenc"), [] { return CriaCadastro<TfoCadOcorrenc>(); });
    RegistraForm(QStringLiteral("TfoConsOcorrenc"), [] { return CriaCadastro<TfoConsOcorrenc>(); });
}
