/*
 * Checks IniFile against the exact bytes on disk as well as through its own reads. Files are named
 * by Windows paths, which hostPath turns into real ones under the fixture's prefix, and text is
 * held as Windows-1252. Writes go straight to the file, so a second IniFile on the same path sees
 * them.
 */
#include "platform/ini.h"
#include "platform/winpath.h"
#include "support/discocheio.h"
#include "support/testprefix.h"

#include <QDir>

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
    // Finds the section and key just written despite the other case: the value is replaced and the
    // first spelling of both names stays.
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
    // A CR LF pair becomes one space, and so does a lone LF or CR. What looked like a section and
    // a key is now plain text in the value.
    EXPECT_EQ(lido.readString("Filial", "Codigo"), "001 [Aliases] Folha=E:\\OUTRA\\ x y");
    EXPECT_EQ(lido.readString("Aliases", "Folha"), "E:\\FOLHA\\A\\");
    EXPECT_EQ(lido.sections(), QStringList({"Aliases", "Filial"}));
    EXPECT_EQ(lido.keys("Filial"), QStringList({"Codigo"}));

    // Names cannot be flattened like values, so they are refused: a key with "=", a line break in
    // a key or section, and a key that would read as a section header.
    for (auto [secao, chave] : std::vector<std::pair<const char*, const char*>>{
             {"Aliases", "Folha=E:\\X"}, {"Aliases", "A\r\nFolha"}, {"A]\r\n[Aliases", "K"}, {"Aliases", "[Aliases]"}})
        EXPECT_THROW(ini.writeString(secao, chave, "v"), std::invalid_argument) << chave;
    EXPECT_EQ(IniFile("c:\\Paymora\\aliases.ini").readString("Aliases", "Folha"), "E:\\FOLHA\\A\\");
}

// A hand-edited file: comments, a line without "=", LF line ends, the five bytes Windows-1252
// leaves undefined, a key written twice and a section met twice. A write changes the line of
// its key (or adds one) and nothing else.
TEST_F(PrefixTest, IniWriteKeepsEveryOtherLineByteForByte)
{
    const QByteArray antes =
        "; Datrella \x81\x8d\x8f\x90\x9d\r\n"
        "[Conversao]\r\n"
        "PaginaCodigo=850\r\n"
        "Verificador = C:\\Ferramentas\\verifica.exe \x81\x9d ; o de sempre\n"
        "linha sem igual\r\n"
        "\r\n"
        "[Outra]\r\n"
        "PaginaCodigo=1\r\n"
        "  ; comentario recuado\r\n"
        "[conversao]\r\n"
        "Verificador=ignorada\r\n"
        "Ultima=sem fim de linha";
    const QString arquivo = QStringLiteral("c:\\Paymora\\Datrella.ini");
    struct Caso { const char* secao; const char* chave; const char* valor; QByteArray depois; };
    // In turn: a key found whatever its case; a new key, placed after the last key line of the
    // first matching section, before the line without "="; the same key name in another section,
    // with U+0081 stored as the byte 81; and a new section, for which the unfinished last line is
    // ended first.
    const std::vector<Caso> casos = {
        {"CONVERSAO", "paginacodigo", "437", QByteArray(antes).replace("PaginaCodigo=850\r\n", "PaginaCodigo=437\r\n")},
        {"Conversao", "Nova", "x", QByteArray(antes).replace(" ; o de sempre\n", " ; o de sempre\nNova=x\r\n")},
        {"Outra", "PaginaCodigo", "\xc2\x81", QByteArray(antes).replace("[Outra]\r\nPaginaCodigo=1\r\n", "[Outra]\r\nPaginaCodigo=\x81\r\n")},
        {"Nova", "K", "1", antes + "\r\n\r\n[Nova]\r\nK=1\r\n\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        writeHostFile(hostPath(arquivo), antes);
        IniFile ini(arquivo);
        // Spaces around "=" are not part of the value, but a ";" after it is. Of the two
        // Verificador lines the first wins, while Ultima is found although only the second
        // [conversao] has it.
        EXPECT_EQ(ini.readString("Conversao", "Verificador"), QString::fromUtf8("C:\\Ferramentas\\verifica.exe \xc2\x81\xc2\x9d ; o de sempre"));
        EXPECT_EQ(ini.readString("Conversao", "Ultima"), "sem fim de linha");
        ini.writeString(c.secao, c.chave, QString::fromUtf8(c.valor));
        EXPECT_EQ(readHostFile(hostPath(arquivo)), c.depois);
        EXPECT_EQ(IniFile(arquivo).readString(c.secao, c.chave), QString::fromUtf8(c.valor));
    }
    // Deleting a key takes its line only.
    writeHostFile(hostPath(arquivo), antes);
    IniFile(arquivo).deleteKey("Outra", "paginacodigo");
    EXPECT_EQ(readHostFile(hostPath(arquivo)), QByteArray(antes).replace("[Outra]\r\nPaginaCodigo=1\r\n", "[Outra]\r\n"));
}

TEST_F(PrefixTest, IniWriteOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    DiscoCheio disco(prefix.host("c/Paymora"));
    const QString arquivo = QStringLiteral("c:\\Paymora\\Datrella.ini");
    const QByteArray antes = "; feito a mao\r\n[Conversao]\r\nPaginaCodigo=850\r\n";
    writeHostFile(hostPath(arquivo), antes);
    // Filled only now, because the old file needs room to be written first.
    disco.enche();
    IniFile ini(arquivo);
    try {
        ini.writeString("Conversao", "PaginaCodigo", "437");
        ADD_FAILURE() << "the write reported no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8("Não foi possível gravar o arquivo c:\\Paymora\\Datrella.ini: ")))
            << e.what();
    }
    EXPECT_EQ(readHostFile(hostPath(arquivo)), antes);
    // The exact listing shows that the failed write left no temporary file behind; .enchimento is
    // expected only when disco.montado() holds.
    EXPECT_EQ(QDir(prefix.host("c/Paymora")).entryList(QDir::Files | QDir::Hidden), (disco.montado() ? QStringList{".enchimento", "Datrella.ini"} : QStringList{"Datrella.ini"}));
}
