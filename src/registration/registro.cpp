#include "registro.h"

#include "cadastro.h"
#include "cadfuncionarios.h"
#include "cadocorrenc.h"
#include "consocorrenc.h"
#include "membros.h"
#include "shell/comandos.h"

void RegistraFormsCadastro()
{
    // One line per member (see registro.h); the master tables are data only.
    for (const DescricaoCadastro& d : DescricoesMembros()) RegistraCadastro(d);
    RegistraForm("TfoCadFuncionarios", [] { return CriaCadastro<TfoCadFuncionarios>(); });
    RegistraForm("TfoCadOcorrenc", [] { return CriaCadastro<TfoCadOcorrenc>(); });
    RegistraForm("TfoConsOcorrenc", [] { return CriaCadastro<TfoConsOcorrenc>(); });
}
