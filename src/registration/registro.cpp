#include "registro.h"

#include "cadastro.h"
#include "cadfuncionarios.h"
#include "membros.h"
#include "cadocorrenc.h"
#include "consocorrenc.h"
#include "shell/comandos.h"

void RegistraFormsCadastro()
{
    // One line per member (see registro.h); the master tables are data only.
    for (const DescricaoCadastro& d : DescricoesMembros()) RegistraCadastro(d);
    RegistraForm("TfoCadFuncionarios", [] { return CriaCadastro<TfoCadFuncionarios>(); });
    RegistraForm(QStringLiteral("TfoCadOcorrenc"), [] { return CriaCadastro<TfoCadOcorrenc>(); });
    RegistraForm(QStringLiteral("TfoConsOcorrenc"), [] { return CriaCadastro<TfoConsOcorrenc>(); });
}
