/*
 * Reads the help address and contact texts from one INI section, replacing a missing or blank
 * value with its default.
 */
#include "configsistema.h"

#include "platform/ini.h"
#include "platform/winpath.h"

QString ArquivoParamFolha() { return plat::installDir() + QStringLiteral("ParamFolha.ini"); }

ParamFolha LeParamFolha()
{
    const plat::IniFile ini(ArquivoParamFolha());
    const QString secao = QStringLiteral("Tovian");
    // Trimming comes first, so a key holding only spaces also takes the default.
    auto le = [&](const char* chave, const char* padrao) {
        const QString v = ini.readString(secao, QLatin1String(chave)).trimmed();
        // The values fill ParamFolha by position, so the calls below must keep its field order.
        return v.isEmpty() ? QString::fromLatin1(padrao) : v;
    };
    // Defaults on a reserved domain: an installation that sets nothing sends nobody elsewhere.
    return {le("UrlAjuda", "https://www.tovian.example"),
            le("Site", "www.tovian.example"),
            le("Email", "suporte@tovian.example")};
}
