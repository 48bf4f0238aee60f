#include "platform/ini.h"
#include "platform/winpath.h"
#include "support/testprefix.h"

using namespace plat;

TEST_F(PrefixTest, IniReadsWithoutRegardToCaseAndMissingIsEmpty)
{
    writeHostFile(prefix.host("c/Paymora/LoginFolha.ini"),
                  "[BaseDadosUltLogin]\r\nBase=2\r\nCodFilial=001\r\n\r\n[UsuarioUltLogin]\r\nUsuario=Jos\xe9\r\n");
    IniFile ini("c:\\paymora\\loginfolha.INI");
    EXPECT_EQ(ini.readString("basedadosultlogin", "BASE"), "2");
    EXPECT_EQ(ini.readString("UsuarioUltLogin", "usuario"), QString::fromUtf8("José"));
    EXPECT_EQ(ini.readString("Nada", "Base"), "");
    EXPECT_EQ(ini.readString("BaseDadosUltLogin", "Nada"), "");
    EXPECT_EQ(IniFile("c:\\naoexiste.ini").readString("a", "b"), "");
}

TEST_F(PrefixTest, IniWriteCreatesFileAndSectionInCp1252WithCrLf)
{
    IniFile ini("c:\\Paymora\\ini\\novo.ini");
    ini.writeString("Secao", "Chave", QString::fromUtf8("Ação"));
    ini.writeString("SECAO", "chave", QString::fromUtf8("Ação2"));
    ini.writeString("Outra", "K", "1");
    const QByteArray bytes = readHostFile(hostPath("c:\\Paymora\\ini\\novo.ini"));
    EXPECT_EQ(bytes, QByteArray("[Secao]\r\nChave=A\xe7\xe3o2\r\n\r\n[Outra]\r\nK=1\r\n\r\n"));
    EXPECT_EQ(IniFile("c:\\paymora\\INI\\NOVO.ini").readString("outra", "k"), "1");
}
