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

// A value must not add keys or sections: "Folha=E:\FOLHA\B\" smuggled into another key's value
// would re-point an alias.
TEST_F(PrefixTest, IniValueWithLineBreaksStaysOneValue)
{
    IniFile ini("c:\\Paymora\\aliases.ini");
    ini.writeString("Aliases", "Folha", "E:\\FOLHA\\A\\");
    ini.writeString("Filial", "Codigo", "001\r\n[Aliases]\r\nFolha=E:\\OUTRA\\\nx\ry");
    IniFile lido("c:\\Paymora\\aliases.ini");
    EXPECT_EQ(lido.readString("Filial", "Codigo"), "001 [Aliases] Folha=E:\\OUTRA\\ x y");
    EXPECT_EQ(lido.readString("Aliases", "Folha"), "E:\\FOLHA\\A\\");
    EXPECT_EQ(lido.sections(), QStringList({"Aliases", "Filial"}));
    EXPECT_EQ(lido.keys("Filial"), QStringList({"Codigo"}));

    for (auto [secao, chave] : std::vector<std::pair<const char*, const char*>>{
             {"Aliases", "Folha=E:\\X"}, {"Aliases", "A\r\nFolha"}, {"A]\r\n[Aliases", "K"}, {"Aliases", "[Aliases]"}})
        EXPECT_THROW(ini.writeString(secao, chave, "v"), std::invalid_argument) << chave;
    EXPECT_EQ(IniFile("c:\\Paymora\\aliases.ini").readString("Aliases", "Folha"), "E:\\FOLHA\\A\\");
}
