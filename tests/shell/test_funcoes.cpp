/*
 * Checks small shared helpers: digit extraction and padding, CPF/CNPJ masks, year-month keys, ini
 * access, and the user and address lookups. Most are pure calls compared with fixed results. The
 * ini test needs the PrefixTest fixture because it writes a real file, and the user and host test
 * can only check the form of what the machine returns.
 */
#include "platform/sysinfo.h"
#include "platform/winpath.h"
#include "domain/datas.h"
#include "domain/digitoverificador.h"
#include "domain/textos.h"
#include "shell/arquivosini.h"
#include "shell/estacao.h"
#include "support/testprefix.h"

TEST(Funcoes, TextHelpers)
{
    EXPECT_EQ(SoNumeros("'123'"), "123");
    EXPECT_EQ(SoNumeros("1.2/3-4"), "1234");
    EXPECT_EQ(SoNumeros(""), "");
    EXPECT_EQ(CompletaEsquerda("7", 3, '0'), "007");
    // Padding never cuts: text already longer than the width comes back whole.
    EXPECT_EQ(CompletaEsquerda("12345", 3, '0'), "12345");
    EXPECT_EQ(CompletaDireita("AB", 4, ' '), "AB  ");
    EXPECT_EQ(CompletaDireita("ABCDE", 4, ' '), "ABCDE");
}

TEST(Funcoes, FormataCpfCnpj)
{
    EXPECT_EQ(FormataCpfCnpj("12345678901"), "123.456.789-01");
    EXPECT_EQ(FormataCpfCnpj("12345678000195"), "12.345.678/0001-95");
    // The mask is filled from fixed slices, so when the digits run out the separators remain:
    // "123", "45", then two empty groups.
    EXPECT_EQ(FormataCpfCnpj("12345"), "123.45.-");
    EXPECT_EQ(FormataCpfCnpj(""), "..-");
}

TEST(Funcoes, AnoMesData)
{
    EXPECT_EQ(AnoMesData(QDate(2012, 3, 15)), "201203");
    EXPECT_EQ(AnoMesData(QDate(2013, 1, 31)), "201301");
    EXPECT_EQ(AnoMesData(DataZero()), "189912");
    // An invalid date gives the same key as DataZero().
    EXPECT_EQ(AnoMesData(QDate()), "189912");
}

TEST_F(PrefixTest, LeIniAndGravaIniRoundTrip)
{
    EXPECT_EQ(LeIni("c:\\arquivos de programas\\tovian\\versao.ini", "Folha", "Versao"), "");
    // Argument order: value, section, key, folder, file name.
    GravaIni("2.5", "Folha", "Versao", plat::installDir(), "versao.ini");
    // Folder, file, section and key are all spelled in another case than when written, and the
    // value must still be found.
    EXPECT_EQ(LeIni("C:\\Arquivos de Programas\\TOVIAN\\VERSAO.INI", "folha", "versao"), "2.5");
}

TEST(Funcoes, UserAndHost)
{
    EXPECT_FALSE(ObtemUsuarioWindows().isEmpty());
    const QString ip = ObtemIp();
    // An empty result is accepted, since a host may have no IPv4 address.
    if (!ip.isEmpty()) {
        EXPECT_EQ(ip.split('.').size(), 4);
    }
}

// The rule of ObtemIp over the addresses the lookup of the host's own name returns (Debian
// maps that name to 127.0.1.1 besides the network's address).
TEST(Funcoes, ObtemIpTakesTheFirstIpv4AddressThatIsNoLoopback)
{
    const std::pair<QStringList, const char*> casos[] = {
        {{"fe80::1", "127.0.1.1", "10.0.0.5", "192.168.0.9"}, "10.0.0.5"},
        {{"192.168.0.9", "10.0.0.5"}, "192.168.0.9"},
        {{"127.0.1.1", "::1"}, "127.0.1.1"},
        {{"::1", "2001:db8::5"}, ""},
        {{}, ""},
    };
    for (const auto& [enderecos, esperado] : casos)
        EXPECT_EQ(plat::firstIpv4(enderecos), QString::fromLatin1(esperado)) << enderecos.join(' ').toStdString();
}
