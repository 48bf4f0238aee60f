/*
 * Builds demo installations and workstation setups inside the test prefix, then judges them from
 * outside by opening the tables, queries and setting files left on disk. criaInstalacao makes the
 * folders, tables and passwords, and criaEstacao writes the setting file that points a workstation
 * at a server. The schema check used on the finished folders is itself tested against a folder
 * made short on purpose. The tests count on starting from a prefix that holds no installation.
 */
#include "demo/demo.h"
#include "data/db.h"
#include "platform/ini.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"
#include "support/testprefix.h"

using namespace plat;

namespace {
// Opens its own Table on every call, so the count comes from what is stored at that moment and not
// from a cursor left over from an earlier check.
int linhas(const QString& pasta, const QString& tabela)
{
    Table t(pasta, tabela);
    t.open();
    return t.recordCount();
}
} // namespace

TEST_F(PrefixTest, DemoInstallationIsCompleteAndRebuildingItChangesNothing)
{
    EXPECT_FALSE(demo::instalacaoExiste());
    // No password is given, so both users get a generated one of eight characters, and the result
    // is where the test learns them.
    const demo::Resultado r1 = demo::criaInstalacao({});
    EXPECT_TRUE(demo::instalacaoExiste());
    EXPECT_EQ(r1.senhaSupGerada.size(), 8);
    EXPECT_EQ(r1.senhaUsuarioGerada.size(), 8);

    // Shared by both builds, so the second is held to the same numbers: a rebuild that appended
    // its rows would turn the 2 users into 4. verifica returns a list of shortcomings, and an
    // empty list means the folder matches the definitions.
    auto confere = [&] {
        EXPECT_EQ(schema::verifica(demo::pastaLogin(), schema::tabelasLogin()), QStringList());
        EXPECT_EQ(schema::verifica(installDir(), {schema::tabelaEmpresaFolha()}), QStringList());
        for (int n : {1, 2})
            EXPECT_EQ(schema::verifica(demo::pastaEmpresa(n), schema::tabelasEmpresa()), QStringList());
        EXPECT_EQ(linhas(installDir(), "empresaFOLHA.DB"), 2);
        EXPECT_EQ(linhas(demo::pastaLogin(), "Usuarios.DB"), 2);
        EXPECT_EQ(linhas(demo::pastaEmpresa(1), "FILIAL.db"), 2);
        EXPECT_EQ(linhas(demo::pastaEmpresa(2), "FILIAL.db"), 1);
        // Seven employees and one to be dismissed in the payroll month.
        EXPECT_EQ(linhas(demo::pastaEmpresa(1), "CADFUN.db"), 8);
    };
    confere();

    // Again: same rows, the stored passwords kept, none generated.
    const demo::Resultado r2 = demo::criaInstalacao({});
    EXPECT_TRUE(r2.senhaSupGerada.isEmpty());
    confere();
    Table u(demo::pastaLogin(), "Usuarios.db");
    u.open();
    // ASSERT, because the checks below read the current record and mean nothing if the cursor was
    // not placed on user 000001.
    ASSERT_TRUE(u.findKey({{"Codigo", "000001"}}));
    EXPECT_EQ(u.fieldByName("Senha").asString(), r1.senhaSupGerada);
    EXPECT_EQ(u.fieldByName("Nivel").asString(), "SUP");
    // Closed while the next build writes the same table; the open and findKey after it then read
    // the new row.
    u.close();

    // A password given on the command line replaces the stored one.
    demo::criaInstalacao({"segredo1", "", QString()});
    u.open();
    ASSERT_TRUE(u.findKey({{"Codigo", "000001"}}));
    EXPECT_EQ(u.fieldByName("Senha").asString(), "segredo1");

    // The alias start values and the settings the program reads.
    EXPECT_EQ(IniFile(Aliases::iniPath()).readString("Aliases", "Folha"), demo::pastaEmpresa(1));
    EXPECT_EQ(IniFile(Aliases::iniPath()).readString("Aliases", "Tovian"), demo::pastaTovian());
    EXPECT_FALSE(LeParamFolha().UrlAjuda.isEmpty());
    EXPECT_TRUE(fileExists(installDir() + "versao.ini"));
}

TEST_F(PrefixTest, ADemoOnAServerNamesItInTheSettingFileAndNeverItsPassword)
{
    // The password is refused in both spellings of a connection, the keyword list and the URL. The
    // missing Servidor.ini shows that the refusal comes before anything is written to it.
    for (const char* conexao : {"host=db user=folha password=segredo", "postgresql://folha:segredo@db/folha"}) {
        EXPECT_THROW(demo::criaInstalacao({{}, {}, QString::fromLatin1(conexao)}), std::runtime_error) << conexao;
        EXPECT_FALSE(fileExists(QStringLiteral("C:\\Paymora\\Servidor.ini"))) << conexao;
    }
}

// Another workstation writes its own setting file only: the server, the server folders and the
// SQL console's role, the README's name unless another is given.
TEST_F(PrefixTest, AWorkstationsSettingFileNamesTheServerItsFoldersAndTheConsolesRole)
{
    const QString conexao = QStringLiteral("host=servidor.escritorio dbname=folha user=folha sslmode=verify-full");
    for (const QString& papel : {QString(), QStringLiteral("escritorio_console")}) {
        // An empty papel stands for "no role given" and takes the one-argument call, which must
        // end up as folha_console. The second pass writes over the file of the first.
        if (papel.isEmpty()) demo::criaEstacao(conexao);
        else demo::criaEstacao(conexao, papel);
        const IniFile ini(QStringLiteral("C:\\Paymora\\Servidor.ini"));
        EXPECT_EQ(ini.readString("Servidor", "Conexao"), conexao);
        // Pastas holds several folders in one value, separated by a semicolon.
        EXPECT_EQ(ini.readString("Servidor", "Pastas"), QStringLiteral("E:\\FOLHA\\;") + installDir());
        EXPECT_EQ(ini.readString("Servidor", "UsuarioConsole"), papel.isEmpty() ? QStringLiteral("folha_console") : papel);
    }
    // Only settings are written: no company table appears in the local installation folder.
    EXPECT_FALSE(fileExists(installDir() + QStringLiteral("empresaFOLHA.DB")));
    EXPECT_THROW(demo::criaEstacao(QStringLiteral("host=db password=segredo")), std::runtime_error);
}

TEST_F(PrefixTest, VerifyReportsWhatAFolderLacks)
{
    const QString p = "E:\\FOLHA\\X\\";
    forceDirectories(p);
    const TableDef* cargos = schema::findTable("CARGOS");
    // A copy, since findTable hands out a pointer to a const definition. Without its last field,
    // COD_OCORRE, the table created from it is one column short.
    TableDef curto = *cargos;
    curto.fields.pop_back();
    Database(p).createTable(curto);
    // Two different faults are expected, in the order the definitions are passed: a missing field
    // in CARGOS and a table, CENTCUST, that was never created.
    const QStringList r = schema::verifica(p, {*cargos, *schema::findTable("CENTCUST")});
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].contains("COD_OCORRE")) << r[0].toStdString();
    EXPECT_TRUE(r[1].contains("CENTCUST")) << r[1].toStdString();

    Table t(p, "Cargos.db");
    // The same short table must be refused on opening too, and the failed call must leave it
    // closed.
    EXPECT_THROW(schema::abreVerificada(t), DbError);
    EXPECT_FALSE(t.active());
}

TEST_F(PrefixTest, DemoTotalsRolesNameTheItemsThePayrollSheetReads)
{
    demo::criaInstalacao({});
    for (int n : {1, 2}) {
        Table t(demo::pastaEmpresa(n), "FIXAOCOR.db");
        t.open();
        // Only the first element spells out std::pair; the list type is deduced from it, so the
        // others can be plain braces. The mapping is not in sequence: 026 goes with 912 and 027
        // with 911.
        for (const auto& [papel, item] : {std::pair{"026", "912"}, {"027", "911"}, {"028", "913"}}) {
            ASSERT_TRUE(t.findKey({{"FCODIGO", papel}})) << papel;
            EXPECT_EQ(t.fieldByName("FHISTORICO").asString(), item) << papel;
        }
    }
}

// A role mapped to a code the catalogue lacks would be written and counted in no total.
TEST_F(PrefixTest, DemoRolesNameItemsOfTheCatalogue)
{
    demo::criaInstalacao({});
    for (int n : {1, 2}) {
        Query q(demo::pastaEmpresa(n));
        // The LEFT JOIN keeps a role without a catalogue item and gives it a null HCODIGO, which
        // the WHERE picks out. Collecting the codes makes a failure name the roles at fault.
        q.setSql("SELECT F.FCODIGO FROM FIXAOCOR F LEFT JOIN HISTFP H ON H.HCODIGO = F.FHISTORICO "
                 "WHERE H.HCODIGO IS NULL");
        q.open();
        QStringList semItem;
        for (; !q.eof(); q.next()) semItem << q.field(0).asString();
        EXPECT_EQ(semItem, QStringList()) << n;
        Query c(demo::pastaEmpresa(n));
        // An empty FIXAOCOR would pass the check above with no rows at all, so the table must also
        // hold more than 100 roles.
        c.setSql("SELECT COUNT(*) FROM FIXAOCOR");
        c.open();
        EXPECT_GT(c.field(0).asInteger(), 100) << n;
    }
}
