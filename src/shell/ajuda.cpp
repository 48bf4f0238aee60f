#include "ajuda.h"

#include "configsistema.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/winpath.h"

#include <QUrl>

namespace {

// Only web addresses are opened: the setting cannot make the browser call start a
// local file or another handler.
bool abreWeb(const QString& endereco)
{
    const QUrl url(endereco, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        return false;
    return plat::openUrl(endereco, true);
}

} // namespace

QString UrlBaseAjuda()
{
    QString base = LeParamFolha().UrlAjuda;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

bool AbreCentralAjuda() { return abreWeb(UrlBaseAjuda() + QStringLiteral("/Help.html")); }

bool AbreSiteTovian() { return abreWeb(UrlBaseAjuda()); }

bool AbreAjudaForm(const QString& nomeForm)
{
    return abreWeb(UrlBaseAjuda() + QStringLiteral("/Help/Folha/Hlp_") + nomeForm + QStringLiteral(".html"));
}

bool ChamaAtualizador()
{
    if (!plat::confirmYesNo(QStringLiteral("Ao chamar o procedimento de atualização, você automaticamente "
                                           "irá encerrar o sistema, deseja continuar???")))
        return false;
    const QString exe = plat::installDir() + QStringLiteral("atualizar\\atualizar.exe");
    if (!plat::fileExists(exe)) return false;
    // Ending the program when the updater did not start would leave the user with nothing.
    return plat::startProgram(exe, {});
}
