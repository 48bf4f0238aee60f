/*
 * Builds the working-folder paths, creates the folders that are missing and stores most of the
 * paths in G() for the rest of the program, then settles the login folder, the text viewer and the
 * title. Two roots are in use: the program folder for most of the folders, the installation folder
 * for the Excel export settings and the login lookup. Each folder path built here ends in a
 * backslash, so a file name can be appended directly.
 */
#include "inicializacao.h"

#include "shell/arquivosini.h"
#include "globais.h"
#include "platform/messages.h"
#include "platform/winpath.h"

namespace {

// Folder beside the executable: the program folder without its closing backslash,
// then "\name\".
QString pastaDoPrograma(const QString& nome)
{
    // A base of "C:\Folha\" and the name "ini" give "C:\Folha\ini\"; a base without the closing
    // backslash gives the same.
    QString base = plat::programDir();
    if (base.endsWith(QLatin1Char('\\'))) base.chop(1);
    return base + QLatin1Char('\\') + nome + QLatin1Char('\\');
}

// Missing folders are created; one that cannot be is not reported (its users fail later).
QString criaPasta(const QString& pasta)
{
    if (!plat::dirExists(pasta)) plat::forceDirectories(pasta);
    return pasta;
}

} // namespace

QString ResolveBaseLogin()
{
    const QString inst = plat::installDir();
    QString base = LeIni(inst + QStringLiteral("CfgFolha.ini"), QStringLiteral("DirLogin"), QStringLiteral("Dir"));
    // An empty value counts as not configured, so a blank key also falls through to the next
    // source.
    if (base.isEmpty())
        base = LeIni(inst + QStringLiteral("newlogin.ini"), QStringLiteral("BaseLogin"), QStringLiteral("Base"));
    if (base.isEmpty())
        base = inst + QStringLiteral("LoginFolha\\");
    return base;
}

void InicializaSistema(const QStringList& impressoras)
{
    Globais& g = G();
    g.DirIni = criaPasta(pastaDoPrograma(QStringLiteral("ini")));
    g.DirTmpDb = criaPasta(pastaDoPrograma(QStringLiteral("TmpDb")));
    g.DirRelCfg = criaPasta(pastaDoPrograma(QStringLiteral("RelCfg")));
    criaPasta(pastaDoPrograma(QStringLiteral("ExpCfg")));
    g.DirExpExcelCfg = criaPasta(plat::installDir() + QStringLiteral("ExpExcelCfg\\"));

    // The warning does not stop the start-up: the steps below run whether or not a printer exists.
    if (impressoras.isEmpty())
        plat::msgBox(plat::MsgKind::Error,
                     QStringLiteral("Nenhuma impressora encontrada no windows/usuario... "
                                    "o sistema precisa de uma impressora instalada!"),
                     plat::BtnOk);

    g.BaseLogin = ResolveBaseLogin();
    g.Visualizador = QStringLiteral("C:\\Arquivos de programas\\Windows NT\\Acessórios\\wordpad.exe");
    plat::setApplicationTitle(QStringLiteral("Tovian - Folha de Pagamento"));
}
