#pragma once
// The print settings that the destination dialog and the page engine share.
#include <QString>

// The settings file of the temporary report folder and of the printer device map.
QString ArquivoConfigImpressao();

// DirImpTmp := [DirImpTmp] Dir of the settings file, "c:\" when empty.
void LeDiretoriosImpressao();

// Lines per page that the destination dialog offers.
int LinhasPorPaginaTabela(bool grafico, bool compacta, bool paisagem);
