/*
 * Reads or writes one INI key per call through a temporary plat::IniFile.
 */
#include "shell/arquivosini.h"

#include "platform/ini.h"

QString LeIni(const QString& arquivo, const QString& secao, const QString& chave)
{
    return plat::IniFile(arquivo).readString(secao, chave);
}

void GravaIni(const QString& valor, const QString& secao, const QString& chave,
              const QString& pasta, const QString& arquivo)
{
    // Joined without a separator: "C:\X" plus "a.ini" would give "C:\Xa.ini".
    plat::IniFile(pasta + arquivo).writeString(secao, chave, valor);
}
