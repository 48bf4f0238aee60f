/*
 * Locates the print settings file, loads the temporary report folder into the global state and
 * gives the page length for a print mode.
 */
#include "configimpressao.h"

#include "globais.h"
#include "shell/arquivosini.h"

#include "platform/winpath.h"

QString ArquivoConfigImpressao() { return plat::installDir() + QStringLiteral("ConfigTovian.ini"); }

void LeDiretoriosImpressao()
{
    const QString dir = LeIni(ArquivoConfigImpressao(), QStringLiteral("DirImpTmp"), QStringLiteral("Dir"));
    G().DirImpTmp = dir.isEmpty() ? QStringLiteral("c:\\") : dir;
}

int LinhasPorPaginaTabela(bool grafico, bool compacta, bool paisagem)
{
    // Text mode has 66 lines whatever the other two flags say.
    if (!grafico) return 66;
    if (compacta) return paisagem ? 73 : 99;
    return paisagem ? 50 : 70;
}
