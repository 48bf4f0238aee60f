// The conversion run: values of every type, failing and deleted records, keys, the one
// transaction, the company list, the template copy and the table-check start.
#include "conversorfixture.h"

#include <QTemporaryFile>

#include "support/discocheio.h"

#include "demo/demo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace conv;

namespace {
// With the default argument the two records have different keys. Passing "000001" gives both the
// same CODFUN, which makes a run that creates keys fail after it has begun to write; the rollback
// and cleanup tests use it for that.
EscritorDbf cadfunDoisFuncionarios(const char* segundo = "000002")
{
    EscritorDbf e = cadfunDbf();
    e.linha({"000001", "Ana"}).linha({QString::fromLatin1(segundo), "Bia"});
    return e;
}
}

TEST_F(ConversorTest, EveryFieldTypeRoundTripsIntoAGenericTable)
{
    // LONGO has six digits and no decimals, too wide for a 16-bit Short, so it becomes Number
    // while the four-digit CURTO stays Short.
    EscritorDbf e({{"TEXTO", 'C', 8}, {"CURTO", 'N', 4}, {"VALOR", 'N', 10, 2}, {"LONGO", 'N', 6},
                   {"FLT", 'F', 12, 4}, {"DATA", 'D', 8}, {"ATIVO", 'L', 1}});
    // The second and third records hold the empty forms: blank numbers, a date of blanks, a date
    // of zeros and a logical "?". They are stored as empty values and not refused, so the run logs
    // no fault for them.
    e.linha({"  Ab  ", "12", "-3.25", "123456", "150.5000", "20260131", "T"})
        .linha({QStringLiteral("ção"), "-7", "", "", "", "        ", "F"})
        .linha({"", "", "0.10", "-1", "-0.0001", "00000000", "?"});
    fonte("TIPOS.DBF", e);
    ASSERT_TRUE(roda()) << erro().toStdString();

    const plat::TableDef def = plat::Database(destino).tableDef(QStringLiteral("TIPOS"));
    std::vector<plat::FieldType> tipos;
    for (const auto& f : def.fields) tipos.push_back(f.type);
    using T = plat::FieldType;
    EXPECT_EQ(tipos, (std::vector<T>{T::Alpha, T::Short, T::Number, T::Number, T::Number, T::Date, T::Logical}));
    EXPECT_EQ(def.fields[0].size, 8);
    // Text keeps its leading blanks and loses the trailing ones: "  Ab  " comes back as "  Ab".
    // The logical "?" and the date 00000000 both give an empty column, which is different from
    // False.
    EXPECT_EQ(linhas(QStringLiteral("TIPOS")),
              (QStringList{QStringLiteral("  Ab|12|-3,25|123456|150,5|31/01/2026|True"),
                           QStringLiteral("ção|-7|||||False"),
                           QStringLiteral("||0,1|-1|-0,0001||")}));
    EXPECT_TRUE(def.primaryKey.isEmpty());   // no key for a table the catalogue does not know
}

TEST_F(ConversorTest, CatalogueTablesGetTheirTypesCodesAndKeyAndBadRecordsAreLoggedAndLeftOut)
{
    EscritorDbf e = cadfunDbf();
    // Nine records, of which 000003 is deleted and so left out of the source count of 8. Records
    // 4, 5, 6, 7 and 9 each carry one value that cannot be converted, which leaves 000001, 000002
    // and 000008 in the target. Record 2 has a 45-character name for a field of 40.
    e.linha({"000001", QStringLiteral("Ação É"), "J", "5", "1500.50", "20200102", "12345678901", "x"})
        .linha({"000002", QStringLiteral("ABCDEFGHIJ").repeated(4) + QStringLiteral("KLMNO"), "H"})
        .linha({"000003", "Excluido"}, true)
        .linha({"000004", "Falha", "", "5.5"})
        .linha({"000005", "Estrela", "", "", "***"})
        .linha({"000006", "Data", "", "", "", "20261345"})
        .linha({"000007", "Grande", "", "99999"})
        .linha({"000008", "  Ok", "I1", "12", "-10.00", "", "", "  e  "})
        .linha({"000009", "Enorme", "", "", "1e400"});
    fonte("CadFun.DBF", e);
    ASSERT_TRUE(roda()) << erro().toStdString();

    EXPECT_EQ(reg.linhas, (QStringList{
        QStringLiteral("Tabela CadFun, linha 2: o texto do campo NOME foi cortado para caber no campo"),
        QStringLiteral("Tabela CadFun, linha 4 não foi importada: '5.5' não é um número inteiro (campo CARGO)"),
        QStringLiteral("Tabela CadFun, linha 5 não foi importada: valor numérico inválido '***' no campo VLR_SALAR"),
        QStringLiteral("Tabela CadFun, linha 6 não foi importada: data inválida '20261345' no campo DT_ADMIS"),
        QStringLiteral("Tabela CadFun, linha 7 não foi importada: Valor 99999 fora dos limites do campo CARGO"),
        QString::fromUtf8("Tabela CadFun, linha 9 não foi importada: o valor '1e400' está fora da faixa dos números (tabela CADFUN, campo VLR_SALAR)"),
        QStringLiteral("Diferença no numero de reg. importados: CadFun.dbf -  Origem: 8 Destino: 3")}));

    plat::Database db(destino);
    const plat::TableDef def = db.tableDef(QStringLiteral("cadfun"));
    // The table takes the catalogue's spelling, CADFUN, while the log lines keep the source file's
    // own, CadFun.
    EXPECT_EQ(def.name, QStringLiteral("CADFUN"));
    EXPECT_EQ(def.primaryKey, QStringList{QStringLiteral("CODFUN")});
    EXPECT_EQ(def.fields.back().name, QStringLiteral("EXTRA"));          // appended by the generic rule
    // The appended EXTRA field is no fault to the schema check, so fields unknown to the catalogue
    // can be carried over without making the table fail its verification.
    EXPECT_TRUE(schema::verifica(destino, {*schema::findTable(QStringLiteral("CADFUN"))}).isEmpty());

    plat::Table t(destino, QStringLiteral("CADFUN"));
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.findKey({{"CODFUN", "000001"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("Ação É"));
    EXPECT_EQ(t.fieldByName("CAUS_RESC").asString(), QStringLiteral("J "));   // the code's blank restored
    EXPECT_EQ(t.fieldByName("CARGO").asInteger(), 5);
    EXPECT_EQ(t.fieldByName("VLR_SALAR").asFloat(), 1500.5);
    EXPECT_EQ(t.fieldByName("DT_ADMIS").asDate(), QDate(2020, 1, 2));
    EXPECT_EQ(t.fieldByName("NR_PIS").asFloat(), 12345678901.0);
    ASSERT_TRUE(t.findKey({{"CODFUN", "000002"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("ABCDEFGHIJ").repeated(4));
    // H comes back as it was, with no blank added, so the padding seen on J is not applied to
    // every one-letter value.
    EXPECT_EQ(t.fieldByName("CAUS_RESC").asString(), QStringLiteral("H"));
    // An empty source date ends up null, not as some default day.
    EXPECT_TRUE(t.fieldByName("DT_ADMIS").isNull());
    ASSERT_TRUE(t.findKey({{"CODFUN", "000008"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("  Ok"));
    EXPECT_EQ(t.fieldByName("CAUS_RESC").asString(), QStringLiteral("I1"));
    EXPECT_EQ(t.fieldByName("EXTRA").asString(), QStringLiteral("  e"));
    // The catalogue's secondary indexes were added.
    EXPECT_NO_THROW(t.setIndexName(QStringLiteral("Pis_DataAdmis")));
}

TEST_F(ConversorTest, TextIsDecodedByTheLanguageDriverOrTheSetting)
{
    // idioma is the language driver byte in the header, pagina the code page the bytes are written
    // in, and padrao the setting for files whose driver says nothing usable.
    struct Caso { int idioma; int pagina; int padrao; const char* texto; };
    // Where the driver is known, the setting differs from the real page, so reading by the setting
    // would garble the accents. For 0x00 and 0x7E the setting has to supply the page and therefore
    // equals it. The 437 case uses another text because that page has no "ã".
    const std::vector<Caso> casos = {{0x02, 850, 1252, "Ação É"}, {0x03, 1252, 850, "Ação É"}, {0x24, 860, 1252, "Ação É"},
                                     {0x01, 437, 1252, "Çé Ü"}, {0x00, 850, 850, "Ação É"}, {0x7E, 1252, 1252, "Ação É"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        cfg.paginaPadrao = c.padrao;
        EscritorDbf e = cadfunDbf(c.idioma, c.pagina);
        e.linha({"000001", QString::fromUtf8(c.texto)});
        fonte("CADFUN.dbf", e);
        // From the second case on the target already holds CADFUN, and the run asks before it
        // replaces it.
        msgs.answer(plat::BtnYes);
        ASSERT_TRUE(roda()) << erro().toStdString();
        // The columns are joined with "|"; section 1 is the second one, NOME.
        EXPECT_EQ(linhas(QStringLiteral("CADFUN")).value(0).section(u'|', 1, 1), QString::fromUtf8(c.texto));
    }
}

TEST_F(ConversorTest, DuplicateKeyValuesEndTheRunWithNothingWritten)
{
    // A second table with nothing wrong in it: the repeated key in CADFUN must keep this one out
    // of the target too, since the run is one transaction.
    fonte("TIPOS.dbf", EscritorDbf({{"A", 'C', 2}}).linha({"x"}));
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    EXPECT_FALSE(roda());
    EXPECT_TRUE(erro().contains(QStringLiteral("CADFUN"))) << erro().toStdString();
    EXPECT_TRUE(erro().contains(QStringLiteral("000001"))) << erro().toStdString();
    // The two records, to find them in the old table.
    EXPECT_TRUE(erro().endsWith(QString::fromUtf8("\nTabela CADFUN: as linhas 1 e 2 têm a mesma chave (CODFUN 000001).")))
        << erro().toStdString();
    // The target (the source's parent) holds only what it held: no database left behind.
    EXPECT_EQ(QDir(plat::hostPath(destino)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Dbx")});
    // The one database left is that of the installation folder, which holds the company list. The
    // failed run has added neither a company nor a start of the table check.
    EXPECT_EQ(arquivosDoBanco(), QStringList{QStringLiteral("c/arquivos de programas/tovian")});
    EXPECT_TRUE(empresas().empty());
    EXPECT_TRUE(lancador.started.empty());

    // A folder the run created is removed with its missing parents.
    EXPECT_FALSE(roda(opcoes(QStringLiteral("E:\\Novas\\Pardel"))));
    // E:\Novas did not exist before the run either, so removing Pardel alone would leave an empty
    // parent behind.
    EXPECT_FALSE(plat::dirExists(QStringLiteral("E:\\Novas")));
    EXPECT_TRUE(empresas().empty());
}

// A run killed after its database was made and before its commit leaves a database with no
// table (on a server, a schema and its catalogue row): the next run removes it.
TEST_F(ConversorTest, ADatabaseWithoutTablesThatAKilledRunLeftIsRemovedByTheNextRun)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    {
        // Opening and closing a batch without a commit leaves the same state as the killed run: a
        // database that exists and holds no table. The check below makes sure of that state before
        // the run starts.
        plat::WriteBatch morto(destino);
    }
    ASSERT_TRUE(plat::Database::existsIn(destino));
    // This run fails as well, on the repeated key. Were it to succeed, the database would rightly
    // exist afterwards and the removal could not be seen.
    EXPECT_FALSE(roda());
    EXPECT_TRUE(erro().contains(QStringLiteral("000001"))) << erro().toStdString();
    EXPECT_EQ(arquivosDoBanco(), QStringList{QStringLiteral("c/arquivos de programas/tovian")});
    EXPECT_FALSE(plat::Database::existsIn(destino));
}

// A server that refuses the checks of whether the target holds tables is no answer: the run
// stops naming the server before the question, and the target's tables stay.
TEST_F(ConversorTest, ServerOnly_AServerRefusingTheExistenceCheckStopsTheRunAndTheTargetKeepsItsTables)
{
    if (!testserver::wanted()) GTEST_SKIP() << "a server's refusal";
    EscritorDbf um = cadfunDbf();
    um.linha({"000001", "Ana"});
    fonte("CADFUN.dbf", um);
    // A first good run puts one row into the target; this is what must still be there after the
    // refused ones.
    ASSERT_TRUE(roda()) << erro().toStdString();
    // A run that would fail (a repeated key) after the refused checks.
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    // With the company list to check first, and without.
    conv::Opcoes semLista = opcoes();
    semLista.guardaDir = false;
    // If a refused connection were read as "no tables here", the run would skip the question and
    // go on, and its cleanup after the repeated key could treat the target as an empty leftover.
    // Both orders of checks are tried because the company list, when asked for, is looked up
    // before the target.
    for (const conv::Opcoes& o : {opcoes(), semLista}) {
        msgs.shown.clear();
        plat::refuseServerConnectionsForTests(3);
        EXPECT_FALSE(roda(o));
        // The refusals are switched off before the checks below, which need the server themselves.
        plat::refuseServerConnectionsForTests(0);
        // The text tells the two failures apart: a run that had gone past the checks would report
        // the repeated key instead.
        EXPECT_TRUE(erro().contains(QStringLiteral("Não foi possível conectar ao servidor"))) << erro().toStdString();
        ASSERT_TRUE(plat::Database(destino).tableExists(QStringLiteral("CADFUN")));
        EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 1);
    }
}

// The target's disk fills during the run: the clerk reads "Disco cheio" and the folder, as
// the rest of the system says it, never the storage engine's own English text.
TEST_F(ConversorTest, SqliteOnly_AFullDiskIsToldAsTheRestOfTheSystemTellsIt)
{
    if (testserver::wanted()) GTEST_SKIP() << "the target's disk on this machine";
    // Each record carries 6 + 50 characters, so 12000 of them come to 672000 bytes of text alone,
    // more than the disk's 512 kB.
    EscritorDbf e = cadfunDbf();
    // More rows than the 512 kB disk holds: it fills while they are written.
    for (int i = 1; i <= 12000; ++i) e.linha({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QString(50, u'x')});
    fonte("CADFUN.dbf", e);
    const QString alvo = QStringLiteral("E:\\Cheia\\Pardel");
    DiscoCheio disco(plat::hostPath(QStringLiteral("E:\\Cheia")));
    // Mounting a disk needs rights that a machine may not give, so the test is skipped there and
    // not failed.
    if (!disco.montado()) GTEST_SKIP() << "a small disk to fill (mount)";
    // The folder is made after the mount, so that it lies on the small disk and not beneath the
    // mount point.
    plat::forceDirectories(alvo);
    EXPECT_FALSE(roda(opcoes(alvo)));
    EXPECT_TRUE(erro().startsWith(QStringLiteral("Disco cheio: "))) << msgs.texts().join(u'|').toStdString();
    // SQLite's own text for this case is "database or disk is full"; the word "full" would show
    // that it had reached the clerk.
    EXPECT_FALSE(erro().contains(QStringLiteral("full"), Qt::CaseInsensitive)) << erro().toStdString();
}

TEST_F(ConversorTest, AnExistingTargetIsReplacedOnlyAfterYesAndAFailedRunLeavesItAsItWas)
{
    EscritorDbf um = cadfunDbf();
    um.linha({"000001", "Ana"});
    fonte("CADFUN.dbf", um);
    ASSERT_TRUE(roda());
    // The source now has two records and the target one, so the row count tells whether the target
    // was replaced: 1 means untouched, 2 means converted again.
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());

    msgs.shown.clear();
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(roda());
    // After No there is just the question itself, with no error box following it, and the run
    // reports false.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("CADFUN")));
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 1);

    // Repeated keys: rolled back, the earlier table is still there, and the table made before
    // the fault is gone.
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    // ADIC is a table the target did not have. Its absence from tableNames() after the failed run
    // shows that new tables are rolled back together with the replaced one.
    fonte("ADIC.dbf", EscritorDbf({{"A", 'C', 2}}).linha({"x"}));
    msgs.answer(plat::BtnYes);
    EXPECT_FALSE(roda());
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 1);
    EXPECT_EQ(plat::Database(destino).tableDef(QStringLiteral("CADFUN")).primaryKey, QStringList{QStringLiteral("CODFUN")});
    EXPECT_EQ(plat::Database(destino).tableNames(), QStringList{QStringLiteral("CADFUN")});
    // ADIC is taken out again so that the last run converts CADFUN alone.
    QFile::remove(plat::hostPath(plat::joinWin(origem, QStringLiteral("ADIC.dbf"))));

    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    msgs.answer(plat::BtnYes);
    // The same target converts normally once the keys differ, so the earlier rollback left nothing
    // that blocks a later run.
    EXPECT_TRUE(roda());
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 2);
    EXPECT_EQ(empresas().size(), 1u);                            // a second run adds no row
}

TEST_F(ConversorTest, AMalformedFileChangesNeitherTargetNorCompanyList)
{
    EscritorDbf um = cadfunDbf();
    um.linha({"000001", "Ana"});
    fonte("CADFUN.dbf", um);
    ASSERT_TRUE(roda());
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    QByteArray ruim = EscritorDbf({{"A", 'C', 2}}).linha({"x"}).bytes();
    // Offset 10 is the record length. The one field gives 1 + 2 = 3 bytes, so a declared 9
    // contradicts the field list.
    EscritorDbf::put16(ruim, 10, 9);
    // The name ZZ puts the bad file behind CADFUN in the alphabet. A run that read headers only as
    // it came to each file could have replaced CADFUN before it met the fault; the headers have to
    // be checked before the first write.
    EscritorDbf::gravaBytes(plat::joinWin(origem, QStringLiteral("ZZ.dbf")), ruim);
    msgs.shown.clear();
    EXPECT_FALSE(roda());
    EXPECT_EQ(erro(), QStringLiteral("Arquivo ZZ.dbf: tamanho do registro (9) difere da soma dos campos (3)"));
    EXPECT_EQ(msgs.shown.size(), 1u);                           // refused before the overwrite question
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 1);
    // The one company is the row from the first, good run.
    EXPECT_EQ(empresas().size(), 1u);
}

TEST_F(ConversorTest, WithoutCopyingDataEveryNonEmptyTableReportsTargetZero)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    // An empty source table matches its empty target, 0 against 0, and so gives no difference
    // line, unlike CADFUN with 2 against 0.
    fonte("VAZIA.dbf", EscritorDbf({{"A", 'C', 2}}));
    conv::Opcoes o = opcoes();
    // Tables are still created without their data, so this option yields an empty structure and
    // not an empty target.
    o.copiaDados = false;
    ASSERT_TRUE(roda(o));
    EXPECT_EQ(reg.linhas, QStringList{QStringLiteral("Diferença no numero de reg. importados: CADFUN.dbf -  Origem: 2 Destino: 0")});
    EXPECT_TRUE(linhas(QStringLiteral("CADFUN")).isEmpty());
    EXPECT_TRUE(plat::Database(destino).tableExists(QStringLiteral("VAZIA")));
}

TEST_F(ConversorTest, WithoutRecreatingIndexesNoKeyAndNoCountCheck)
{
    // The repeated key does no harm here: without recriaIndices no primary key is made, so both
    // records are stored.
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    conv::Opcoes o = opcoes();
    o.recriaIndices = false;
    // copiaIdSec also governs the table check; with it off the launcher is not called.
    o.copiaIdSec = false;
    ASSERT_TRUE(roda(o)) << erro().toStdString();
    EXPECT_TRUE(plat::Database(destino).tableDef(QStringLiteral("CADFUN")).primaryKey.isEmpty());
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 2);
    EXPECT_TRUE(lancador.started.empty());
}

TEST_F(ConversorTest, NoTablesOrAQuoteInAFolderText)
{
    // No source file has been written yet, so the run ends with a plain message and not an error
    // box.
    EXPECT_FALSE(roda());
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Nenhuma tabela encontrada no diretorio...")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Plain);

    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    msgs.shown.clear();
    // The target folder becomes part of an argument to the table-check program, so a quote in it
    // is refused at the start, before the folder is created.
    EXPECT_FALSE(roda(opcoes(QStringLiteral("E:\\Folha\\A\" -x"))));
    EXPECT_TRUE(erro().contains(QStringLiteral("aspas")));
    EXPECT_FALSE(plat::dirExists(QStringLiteral("E:\\Folha\\A\" -x")));

    msgs.shown.clear();
    // The company list stores the folder without its drive, and a relative path has no drive to
    // take off.
    EXPECT_FALSE(roda(opcoes(QStringLiteral("Folha\\Nova"))));     // no drive: no company-list folder
    EXPECT_TRUE(erro().contains(QStringLiteral("unidade")));
    EXPECT_FALSE(plat::dirExists(QStringLiteral("Folha\\Nova")));
}

TEST_F(ConversorTest, CompanyListValues)
{
    struct Caso { const char* destino; const char* diretorio; const char* nome; };
    // The directory drops the drive and its backslash, keeps a closing backslash and raises only
    // the letters a to z: "ação ltda" becomes "AçãO LTDA", with ç and ã as they were. The name is
    // the last folder in its own letter case, cut to 30 characters; "Um nome de empresa com mais
    // de" is exactly 30.
    const std::vector<Caso> casos = {
        {"E:\\Folha\\Empresa X\\", "FOLHA\\EMPRESA X\\", "Empresa X"},
        {"E:\\Folha\\Empresa X", "FOLHA\\EMPRESA X", "Empresa X"},
        {"e:\\folha\\ação ltda", "FOLHA\\AçãO LTDA", "ação ltda"},
        {"E:\\Um nome de empresa com mais de trinta letras", "UM NOME DE EMPRESA COM MAIS DE TRINTA LETRAS", "Um nome de empresa com mais de"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        EXPECT_EQ(diretorioDaLista(QString::fromUtf8(c.destino)), QString::fromUtf8(c.diretorio));
        EXPECT_EQ(nomeDaLista(QString::fromUtf8(c.destino)), QString::fromUtf8(c.nome));
    }
}

TEST_F(ConversorTest, TheTargetIsRegisteredOnceWithTheNextFreeCode)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    ASSERT_TRUE(roda(opcoes(QStringLiteral("E:\\Folha\\Empresa X\\"))));
    ASSERT_EQ(empresas().size(), 1u);
    EXPECT_EQ(empresas()[0].codigo, 1);                          // an empty list
    // The closing backslash the user typed stays in the stored directory, while the name goes
    // without it.
    EXPECT_EQ(empresas()[0].diretorio, QStringLiteral("FOLHA\\EMPRESA X\\"));
    EXPECT_EQ(empresas()[0].nome, QStringLiteral("Empresa X"));
    // On the server backend the row is the server's.
    if (testserver::Database* servidor = testserver::Database::current()) {
        EXPECT_EQ(servidor->exec(QStringLiteral("SELECT string_agg(codigo || ' ' || diretorio, ';') "
                                                "FROM \"c__arquivos_de_programas_tovian_\".empresafolha")),
                  QByteArray("1 FOLHA\\EMPRESA X\\"));
        // With a server in use, no local database file may appear in the installation folder
        // beside it.
        EXPECT_FALSE(QFileInfo::exists(plat::hostPath(plat::installDir() + QStringLiteral("paymora.sqlite"))));
    }

    // The codes are added out of order, 7 and then 3, so the highest code differs from the last
    // one added. The next free code must be 8; last + 1 would give 4.
    addEmpresa(7, QStringLiteral("Sete"), QStringLiteral("FOLHA\\SETE"));
    addEmpresa(3, QStringLiteral("Tres"), QStringLiteral("folha\\tres"));
    // The yes is for replacing the tables the first run put into this same folder.
    msgs.answer(plat::BtnYes);
    ASSERT_TRUE(roda(opcoes(QStringLiteral("E:\\Folha\\Empresa X\\"))));
    EXPECT_EQ(empresas().size(), 3u);                            // listed already
    // The list holds "folha\tres" and the run looks for "FOLHA\TRES"; comparing with letter case
    // would add a second row for the same company.
    ASSERT_TRUE(roda(opcoes(QStringLiteral("E:\\Folha\\Tres"))));   // listed in other letter case
    EXPECT_EQ(empresas().size(), 3u);
    ASSERT_TRUE(roda(opcoes(QStringLiteral("E:\\Folha\\Nova"))));
    ASSERT_EQ(empresas().size(), 4u);
    EXPECT_EQ(empresas()[3].codigo, 8);                          // highest + 1, not last + 1

    conv::Opcoes semLista = opcoes(QStringLiteral("E:\\Folha\\Outra"));
    // Without guardaDir the conversion succeeds and the list keeps its four rows.
    semLista.guardaDir = false;
    ASSERT_TRUE(roda(semLista));
    EXPECT_EQ(empresas().size(), 4u);
}

TEST_F(ConversorTest, AFolderTooLongForTheCompanyListIsRefusedBeforeAnythingIsWritten)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    // The drive part is not stored, so the 61 letters after it are what counts, one more than the
    // 60 the list accepts.
    const QString longa = QStringLiteral("E:\\") + QStringLiteral("x").repeated(61);
    EXPECT_FALSE(roda(opcoes(longa)));
    EXPECT_TRUE(erro().contains(QStringLiteral("60 caracteres")));
    EXPECT_FALSE(plat::dirExists(longa));
    conv::Opcoes semLista = opcoes(longa);
    // The limit belongs to the company list. With no row to write, the same folder is accepted.
    semLista.guardaDir = false;
    EXPECT_TRUE(roda(semLista));
}

TEST_F(ConversorTest, TemplateFilesAreCopiedExceptTableFilesInAnyLetterCase)
{
    // DB, PX and MB files are table files and stay behind in whatever letter case, as do the
    // database's own paymora files. X02 and y02 are copied, so the exclusion does not extend to
    // them. Each file contains its own name, which lets the content show where a copy came from.
    for (const char* f : {"CADFUN.DB", "cadfun.px", "Cadfun.Mb", "CADFUN.X02", "cadfun.y02", "LEIAME.TXT", "paymora.sqlite", "paymora.locks"})
        writeHostFile(plat::hostPath(plat::joinWin(PastaModelos, QString::fromLatin1(f))), QByteArray("modelo ") + f);
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    plat::forceDirectories(destino);
    // The target already has this file in other letter case. The copy must overwrite it, not put a
    // second file beside it: the name stays leiame.txt and the content becomes the template's.
    writeHostFile(plat::hostPath(destino + QStringLiteral("\\leiame.txt")), "antigo");
    ASSERT_TRUE(roda()) << erro().toStdString();
    QStringList copiados;
    // The target's own database files are filtered out, since the run creates them and they are no
    // copies.
    for (const QString& f : QDir(plat::hostPath(destino)).entryList(QDir::Files, QDir::Name))
        if (!plat::Database::isStorageFile(f)) copiados << f;
    EXPECT_EQ(copiados, (QStringList{QStringLiteral("CADFUN.X02"), QStringLiteral("cadfun.y02"), QStringLiteral("leiame.txt")}));
    EXPECT_EQ(readHostFile(plat::hostPath(destino + QStringLiteral("\\LEIAME.TXT"))), QByteArray("modelo LEIAME.TXT"));
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 2);    // the template's own database was left alone
}

TEST_F(ConversorTest, AMissingTemplateFolderOrCompanyListIsRefusedBeforeAnythingChanges)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    const QString nova = QStringLiteral("E:\\Folha\\Nova");
    // The template folder is looked for before the target is created, so its absence must leave no
    // folder, no database and no company row.
    QDir(plat::hostPath(PastaModelos)).removeRecursively();
    EXPECT_FALSE(roda(opcoes(nova)));
    EXPECT_EQ(erro(), QStringLiteral("Pasta de modelos não encontrada: C:\\StruTmpFolha"));
    EXPECT_TRUE(empresas().empty());
    EXPECT_FALSE(plat::dirExists(nova));
    EXPECT_EQ(arquivosDoBanco(), QStringList{QStringLiteral("c/arquivos de programas/tovian")});
    EXPECT_TRUE(lancador.started.empty());
    conv::Opcoes semModelos = opcoes(nova);
    // The template folder is needed for copiaIdSec alone; with it off the same target converts.
    semModelos.copiaIdSec = false;
    EXPECT_TRUE(roda(semModelos)) << erro().toStdString();

    // The template folder is put back first, so that the next refusal can come only from the
    // dropped company list.
    plat::forceDirectories(PastaModelos);
    plat::Database(plat::installDir()).dropTable(QStringLiteral("empresaFOLHA"));
    msgs.shown.clear();
    EXPECT_FALSE(roda(opcoes(QStringLiteral("E:\\Folha\\Outra"))));
    EXPECT_EQ(erro(), QStringLiteral("Lista de empresas não encontrada: c:\\arquivos de programas\\tovian\\empresaFOLHA.DB"));
    EXPECT_FALSE(plat::dirExists(QStringLiteral("E:\\Folha\\Outra")));
}

TEST_F(ConversorTest, TheLogNamesWhatAFileLeavesUnsaidOrCannotGive)
{
    // No language driver, written in 850 and read as the setting's 1252: "É" (0x90) decodes
    // to a control character. The first such row is named though it fails for another reason.
    EscritorDbf semIdioma = cadfunDbf(0x00, 850);
    semIdioma.linha({"000001", "ANA"})
        .linha({"000002", QStringLiteral("JOSÉ"), "", "", "***"})
        .linha({"000003", QStringLiteral("JOÃO É")});
    fonte("CADFUN.dbf", semIdioma);
    // NOTA is a memo field, whose record holds a block number and not the text. The run keeps the
    // field and leaves it empty, and 0x7E is a language driver it does not know, so the page comes
    // from the setting.
    EscritorDbf memo({{"COD", 'C', 3}, {"NOTA", 'M', 10}}, 0x7E);
    memo.linha({"001", "0000000001"}).linha({"002", "0000000002"});
    fonte("MEMOS.dbf", memo);
    // A header that declares one record of the three the file holds.
    QByteArray sobra = EscritorDbf({{"A", 'C', 2}}).linha({"x"}).linha({"y"}).linha({"z"}).bytes();
    EscritorDbf::put32(sobra, 4, 1);
    EscritorDbf::gravaBytes(plat::joinWin(origem, QStringLiteral("SOBRA.dbf")), sobra);

    ASSERT_TRUE(roda()) << erro().toStdString();
    EXPECT_EQ(reg.linhas, (QStringList{
        QStringLiteral("Tabela CADFUN: página de código não informada no arquivo, lida como 1252"),
        QStringLiteral("Tabela CADFUN, linha 2 não foi importada: valor numérico inválido '***' no campo VLR_SALAR"),
        QStringLiteral("Tabela CADFUN: a linha 2 tem caracteres de controle no campo NOME; a página de código 1252 pode não ser a do arquivo"),
        QStringLiteral("Diferença no numero de reg. importados: CADFUN.dbf -  Origem: 3 Destino: 2"),
        QStringLiteral("Tabela MEMOS: página de código desconhecida no arquivo (byte 0x7E), lida como 1252"),
        QStringLiteral("Tabela MEMOS: o campo memo NOTA fica vazio (o arquivo de memos não é lido)"),
        QStringLiteral("Tabela SOBRA: o cabeçalho declara 1 registros e o arquivo tem 3; lidos os 1 declarados")}));
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 2);
    EXPECT_EQ(linhas(QStringLiteral("MEMOS")), (QStringList{QStringLiteral("001|"), QStringLiteral("002|")}));
    // The header's count decides how many records are read, so y and z are left out even though
    // their bytes are there; 3 - 1 gives the 2 in the closing box.
    EXPECT_EQ(linhas(QStringLiteral("SOBRA")), QStringList{QStringLiteral("x")});
    // The closing box counts the records the header left unread with the others left out.
    ASSERT_FALSE(msgs.texts().isEmpty());
    EXPECT_TRUE(msgs.texts().last().contains(
        QString::fromUtf8("\n2 registros além dos que o cabeçalho declara não foram lidos (ver o log).")))
        << msgs.texts().last().toStdString();
}

TEST_F(ConversorTest, DatesAndNumbersTheTargetCannotHoldAreRefusedRowByRow)
{
    EscritorDbf e({{"CODIGO", 'C', 2}, {"DATA", 'D', 8}, {"VALOR", 'N', 20, 2}, {"FLT", 'F', 20, 0}});
    e.linha({"01", "19000101", "1234567890123.45"})
        .linha({"02", "18991231"})
        .linha({"03", "20991231", "0.000000000000000012"})
        .linha({"04", "21000101"})
        .linha({"05", "", "123456789012345.67"})
        .linha({"06", "", "100000000000000000.0", "1.23456789012345E+20"})
        .linha({"07", "", "", "1.234567890123456E+5"})
        .linha({"08", "", "-0001234567890123456"});
    fonte("VALORES.dbf", e);
    ASSERT_TRUE(roda()) << erro().toStdString();
    EXPECT_EQ(reg.linhas, (QStringList{
        QStringLiteral("Tabela VALORES, linha 2 não foi importada: data 31/12/1899 fora do intervalo de 01/01/1900 a 31/12/2099 no campo DATA"),
        QStringLiteral("Tabela VALORES, linha 4 não foi importada: data 01/01/2100 fora do intervalo de 01/01/1900 a 31/12/2099 no campo DATA"),
        QStringLiteral("Tabela VALORES, linha 5 não foi importada: o valor '123456789012345.67' tem mais de 15 algarismos significativos e não cabe exatamente no campo VALOR"),
        QStringLiteral("Tabela VALORES, linha 7 não foi importada: o valor '1.234567890123456E+5' tem mais de 15 algarismos significativos e não cabe exatamente no campo FLT"),
        QStringLiteral("Tabela VALORES, linha 8 não foi importada: o valor '-0001234567890123456' tem mais de 15 algarismos significativos e não cabe exatamente no campo VALOR"),
        QStringLiteral("Diferença no numero de reg. importados: VALORES.dbf -  Origem: 8 Destino: 3")}));
    plat::Table t(destino, QStringLiteral("VALORES"));
    t.open();
    // VALORES has no primary key, so the rows are found with locate() on a field value and not
    // with findKey().
    ASSERT_TRUE(t.locate({{"CODIGO", "01"}}));
    EXPECT_EQ(t.fieldByName("DATA").asDate(), QDate(1900, 1, 1));
    // A double holds any decimal number of up to 15 significant digits so that it reads back
    // unchanged, hence the exact comparison and the limit of 15 in the messages above.
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 1234567890123.45);
    ASSERT_TRUE(t.locate({{"CODIGO", "06"}}));
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 1e17);
    EXPECT_EQ(t.fieldByName("FLT").asFloat(), 1.23456789012345e20);
}

TEST_F(ConversorTest, FolderTextsAreNormalised)
{
    struct Caso { const char* texto; const char* normal; };
    const std::vector<Caso> casos = {
        {"E:\\Folha\\Pardel\\..\\Nova", "E:\\Folha\\Nova"},
        {" e:\\\\Folha\\.\\\\Nova\\\\ ", "e:\\Folha\\Nova\\"},
        {"E:/Folha/Nova/", "E:\\Folha\\Nova\\"},
        {"E:\\..\\..\\Folha", "E:\\Folha"},
        {"E:\\Folha\\..", "E:\\"},
        {"E:\\Folha\\..\\", "E:\\"},
        {"E:Folha", "E:Folha"},
        {"Folha\\..\\Nova", "Nova"},
    };
    for (const Caso& c : casos) EXPECT_EQ(normalizaPasta(QString::fromUtf8(c.texto)), QString::fromUtf8(c.normal)) << c.texto;
}

TEST_F(ConversorTest, ATargetWithDotsIsUsedAndRegisteredInItsNormalForm)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    // Pardel is cancelled by the "..", the doubled separator becomes one and the final "." is
    // dropped together with its separator, which gives E:\Folha\Nova.
    ASSERT_TRUE(roda(opcoes(QStringLiteral("E:\\Folha\\Pardel\\..\\\\Nova\\."))));
    EXPECT_EQ(linhas(QStringLiteral("CADFUN"), QStringLiteral("E:\\Folha\\Nova")).size(), 2);
    // The tables, the company row and the argument of the table check must agree on one spelling.
    // If one of them used the typed text, the same folder would be known under two names.
    EXPECT_EQ(arquivosDoBanco(), (QStringList{QStringLiteral("c/arquivos de programas/tovian"), QStringLiteral("e/Folha/Nova")}));
    ASSERT_EQ(empresas().size(), 1u);
    EXPECT_EQ(empresas()[0].diretorio, QStringLiteral("FOLHA\\NOVA"));
    EXPECT_EQ(empresas()[0].nome, QStringLiteral("Nova"));
    EXPECT_EQ(lancador.started.at(0).args.last(), QStringLiteral("/FE:\\Folha\\Nova"));

    // A root is refused before anything is written.
    for (const char* raiz : {"E:\\Folha\\..", "E:\\", "E:\\.\\"}) {
        // The three spellings all normalise to E:\, so the root test has to work on the normalised
        // text and not on what was typed.
        msgs.shown.clear();
        EXPECT_FALSE(roda(opcoes(QString::fromLatin1(raiz)))) << raiz;
        EXPECT_EQ(erro(), QStringLiteral("A pasta de destino não pode ser a raiz da unidade (E:\\). Informe uma pasta, por exemplo E:\\Folha\\Empresa"));
    }
    EXPECT_EQ(empresas().size(), 1u);
    EXPECT_EQ(arquivosDoBanco().size(), 2);
}

TEST_F(ConversorTest, AFailedRunIntoATargetWithDotsLeavesNoDatabaseBehind)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios("000001"));
    // The first target needs both Nova and Sub created, and both must go again. The second is
    // E:\Folha\Pardel, the parent of the source, which has to survive the cleanup because the next
    // pass still reads from it. The third is E:\Folha itself, and the X in its text must not be
    // created on the way.
    for (const char* alvo : {"E:\\Folha\\Pardel\\..\\Nova\\Sub", "E:\\Folha\\Pardel\\Dbx\\..", "E:\\Folha\\X\\..\\..\\Folha"}) {
        msgs.shown.clear();
        EXPECT_FALSE(roda(opcoes(QString::fromLatin1(alvo)))) << alvo;
        EXPECT_TRUE(erro().contains(QStringLiteral("000001"))) << erro().toStdString();
        EXPECT_EQ(arquivosDoBanco(), QStringList{QStringLiteral("c/arquivos de programas/tovian")}) << alvo;
        EXPECT_FALSE(plat::dirExists(QStringLiteral("E:\\Folha\\Nova")));
        EXPECT_FALSE(plat::dirExists(QStringLiteral("E:\\Folha\\X")));
        EXPECT_TRUE(empresas().empty());
    }
}

TEST_F(ConversorTest, TheTableCheckIsStartedWithItsArgumentsAsAList)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    cfg.verificador = QStringLiteral("/opt/tovian/verimax");
    // The program's output goes to the log line by line, and exit code 1 does not turn the run
    // into a failure.
    lancador.output = "Tabela FILIAL: não existe\nTabela HISTFP: não existe\n";
    lancador.exitCode = 1;
    ASSERT_TRUE(roda());
    ASSERT_EQ(lancador.started.size(), 1u);
    EXPECT_EQ(lancador.started[0].program, QStringLiteral("/opt/tovian/verimax"));
    // The arguments are separate list elements, so a folder with blanks in its name arrives as one
    // argument. "/F" and the folder are joined, which gives "/FE:\Folha\Pardel".
    EXPECT_EQ(lancador.started[0].args, (QStringList{QStringLiteral("-Q+"), QStringLiteral("-R1"), QStringLiteral("-P+"),
                                                     QStringLiteral("-L+"), QStringLiteral("/FE:\\Folha\\Pardel")}));
    EXPECT_EQ(reg.linhas, (QStringList{QStringLiteral("Tabela FILIAL: não existe"), QStringLiteral("Tabela HISTFP: não existe")}));
    // What the check found closes the run's box.
    // Tables a partial set does not have are no problem of the conversion: said apart.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Conversão concluída: 1 tabela e 2 registros convertidos em E:\\Folha\\Pardel.\n"
                                                          "Verificação das tabelas: tabelas que a origem não tem: FILIAL, HISTFP (ver o log).")});

    // With no program set, the run falls back to a path that ends in /verimax.
    cfg.verificador.clear();
    msgs.answer(plat::BtnYes);
    // One line is a table the source lacks, the other a field that differs from the catalogue. The
    // closing box has to report the second as a problem and still list FILIAL apart from it.
    lancador.output = "Tabela FILIAL: não existe\nTabela CADFUN: campo NOME A40, deveria ser A30\n";
    ASSERT_TRUE(roda());
    EXPECT_TRUE(lancador.started[1].program.endsWith(QStringLiteral("/verimax")));
    EXPECT_TRUE(msgs.texts().last().endsWith(
        QString::fromUtf8("\nVerificação das tabelas: problemas encontrados; tabelas que a origem não tem: FILIAL (ver o log).")))
        << msgs.texts().last().toStdString();
}

TEST_F(ConversorTest, OnlyTheInUseExitCodeShowsAMessage)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    // 254 and -2 are the same exit code read as an unsigned or a signed byte, so both have to be
    // taken as "in use". The other values, 255 among them, end without a warning.
    for (int codigo : {0, 1, 2, 3, 255, 254, -2}) {
        SCOPED_TRACE(codigo);
        lancador.exitCode = codigo;
        msgs.shown.clear();
        msgs.answer(plat::BtnYes);
        EXPECT_TRUE(roda());
        QStringList avisos;
        // The overwrite question and the closing box are expected on a normal run, so they are set
        // aside and what remains is the warnings.
        for (const auto& m : msgs.shown)
            if (m.kind != plat::MsgKind::Confirmation && m.kind != plat::MsgKind::Information) avisos << m.text;
        if (codigo == 254 || codigo == -2)
            EXPECT_EQ(avisos, QStringList{QStringLiteral("A base de dados está em uso por outro usuário. Não foi possível efetuar a verificação!!!")});
        else
            EXPECT_TRUE(avisos.isEmpty());
    }
}

TEST_F(ConversorTest, AToolThatDoesNotStartOrCrashesEndsTheRun)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    // Unlike the exit codes above, these states mean that the check did not run to its end, so
    // roda() returns false.
    const std::vector<std::pair<plat::RunResult::Status, QString>> casos = {
        {plat::RunResult::NotStarted, QStringLiteral("Error during CreateProcess")},
        {plat::RunResult::Crashed, QStringLiteral("Error in GetExitCodeProcess")}};
    for (const auto& [status, texto] : casos) {
        lancador.runStatus = status;
        msgs.shown.clear();
        msgs.answer(plat::BtnYes);
        EXPECT_FALSE(roda());
        // The box says the tables were stored all the same.
        EXPECT_EQ(erro(), texto + QString::fromUtf8("\n\nAs tabelas convertidas ficaram gravadas em E:\\Folha\\Pardel "
                                                    "(1 tabela, 2 registros); o passo que falhou não foi concluído."));
        // The conversion is committed before the tool is started, so its failure does not roll the
        // tables back.
        EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 2);   // converted before the tool ran
    }
}

// A table-check program that is not there is found before anything is converted.
TEST_F(ConversorTest, AMissingTableCheckProgramIsRefusedBeforeTheRun)
{
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    cfg.verificador = QStringLiteral("/opt/tovian/verimax");
    lancador.startable = false;
    // The program is looked up through canStart() at the beginning, so the lack of it leaves no
    // database and no company row, unlike a tool that fails after the commit.
    EXPECT_FALSE(roda());
    EXPECT_EQ(lancador.asked, QStringList{QStringLiteral("/opt/tovian/verimax")});
    EXPECT_TRUE(lancador.started.empty());
    EXPECT_TRUE(erro().startsWith(QString::fromUtf8("Programa de verificação das tabelas não encontrado: /opt/tovian/verimax")))
        << erro().toStdString();
    EXPECT_EQ(arquivosDoBanco(), QStringList{QStringLiteral("c/arquivos de programas/tovian")});
    EXPECT_TRUE(empresas().empty());

    // Without the check the program is not needed.
    conv::Opcoes o = opcoes();
    o.copiaIdSec = false;
    msgs.shown.clear();
    EXPECT_TRUE(roda(o)) << erro().toStdString();
    // Still the one question from the first run: with the check switched off, the second did not
    // look for the program at all.
    EXPECT_EQ(lancador.asked.size(), 1u);
}

TEST(ConversorPrograma, ItFindsAProgramByPathOrOnThePath)
{
    plat::LauncherService& real = plat::launcher();
    EXPECT_TRUE(real.canStart(QStringLiteral("sh")));
    EXPECT_TRUE(real.canStart(QStringLiteral("/bin/sh")));
    EXPECT_FALSE(real.canStart(QStringLiteral("/bin/no-such-verimax")));
    EXPECT_FALSE(real.canStart(QStringLiteral("no-such-verimax")));
    QTemporaryFile texto;
    ASSERT_TRUE(texto.open());
    // Owner read and write without execute permission: the file exists but cannot be started, so
    // existence alone must not be enough.
    texto.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(real.canStart(texto.fileName()));   // a file that is no program
}

TEST_F(ConversorTest, ATargetTableInUseByAnotherProcessEndsTheRunWithTheTargetUnchanged)
{
    EscritorDbf um = cadfunDbf();
    um.linha({"000001", "Ana"});
    fonte("CADFUN.dbf", um);
    ASSERT_TRUE(roda());
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());

    QProcess outro;
    // A second process opens the table exclusively and prints OPEN once it holds it. Waiting for
    // that line keeps the run from starting before the lock is in place.
    outro.start(QStringLiteral(DB_LOCK_HELPER), {destino, QStringLiteral("CADFUN.db"), QStringLiteral("-"), QStringLiteral("exclusive")});
    ASSERT_TRUE(outro.waitForReadyRead(10000));
    ASSERT_EQ(outro.readLine().trimmed(), QByteArray("OPEN"));
    msgs.answer(plat::BtnYes);
    EXPECT_FALSE(roda());
    EXPECT_EQ(erro(), QStringLiteral("Tabela em uso por outro usuário: CADFUN"));
    // Closing its input lets the helper end and give up the table. The rows are read after that,
    // since the lock would otherwise stand in the way.
    outro.closeWriteChannel();
    ASSERT_TRUE(outro.waitForFinished(5000));
    EXPECT_EQ(linhas(QStringLiteral("CADFUN")).size(), 1);
}

TEST_F(ConversorTest, TheKeyedTablesAreTheTwentyOfTheKeyList)
{
    QStringList comChave;
    for (const plat::TableDef& t : schema::tabelasEmpresa())
        if (!t.primaryKey.isEmpty()) comChave << t.name.toUpper();
    // Both lists are sorted, so the catalogue may hold its tables in whatever order it likes.
    comChave.sort();
    QStringList lista = {"CENTCUST", "FUNTOMAD", "CADFUN", "HISTFP", "HISTAFAS", "AFASTFUN", "FIXAOCOR", "TABELAS", "CARGOS", "DEPENDE",
                         "MOVPLANT", "SINDICAT", "LINHA", "CUSTOFP", "FILIAL", "RESPONSA", "PLANTOES", "TOMADOR", "OCORRENC", "GRRF"};
    lista.sort();
    EXPECT_EQ(comChave, lista);
}

// The demo installation holds what a run with the window's default options needs.
class DemoConversorTest : public ConversorTest {
protected:
    // This replaces the SetUp of ConversorTest, which is not called, so the installation and its
    // template folder come from the demo code alone.
    void SetUp() override { demo::criaInstalacao({}); }
};

TEST_F(DemoConversorTest, ARunWithTheDefaultOptionsEndsNormally)
{
    EXPECT_TRUE(plat::dirExists(PastaModelos));
    fonte("CADFUN.dbf", cadfunDoisFuncionarios());
    ASSERT_TRUE(roda()) << erro().toStdString();
    // A single box, the closing one: neither a question nor a warning came before it.
    ASSERT_EQ(msgs.shown.size(), 1u) << msgs.texts().join(u'\n').toStdString();
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Information);
    ASSERT_EQ(empresas().size(), 3u);
    EXPECT_EQ(empresas().back().diretorio, QStringLiteral("FOLHA\\PARDEL"));
    EXPECT_EQ(lancador.started.size(), 1u);
}

// A code longer than its field: in a key field its record is refused (two cut codes would
// become one key), elsewhere the text is cut; each line names the table, the record and the
// field, and the closing box counts the cut texts and the memo values left behind.
TEST_F(ConversorTest, AKeyTooLongIsRefusedOtherTextsAreCutAndTheBoxCountsWhatWasDropped)
{
    // The file's CODFUN is one character wider than the catalogue's 6, and its NOME has 60 against
    // 40. Cut to six, 0000011 and 0000012 would both become 000001, so they are refused by their
    // length before the key could clash.
    EscritorDbf e({{"CODFUN", 'C', 7}, {"NOME", 'C', 60}, {"NOTA", 'M', 10}}, 0x03);
    e.linha({"0000011", "ANA"})
        .linha({"0000012", "BIA"})
        .linha({"000003", QString(45, u'X'), "0000000001"})
        .linha({"000004", "DORA", "          "});   // a blank memo pointer: nothing lost
    fonte("CADFUN.dbf", e);
    ASSERT_TRUE(roda()) << erro().toStdString();
    EXPECT_EQ(reg.linhas, (QStringList{
        QStringLiteral("Tabela CADFUN: o campo memo NOTA fica vazio (o arquivo de memos não é lido)"),
        QStringLiteral("Tabela CADFUN, linha 1 não foi importada: o valor '0000011' do campo CODFUN tem 7 caracteres e o campo, "
                       "da chave da tabela, aceita 6"),
        QStringLiteral("Tabela CADFUN, linha 2 não foi importada: o valor '0000012' do campo CODFUN tem 7 caracteres e o campo, "
                       "da chave da tabela, aceita 6"),
        QStringLiteral("Tabela CADFUN, linha 3: o texto do campo NOME foi cortado para caber no campo"),
        QStringLiteral("Diferença no numero de reg. importados: CADFUN.dbf -  Origem: 4 Destino: 2")}));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Conversão concluída: 1 tabela e 2 registros convertidos em E:\\Folha\\Pardel.\n"
                                "2 registros da origem não foram importados (ver o log).\n"
                                "1 texto cortado para caber no campo (ver o log).\n"
                                "1 valor de campos memo não foi convertido (o arquivo de memos não é lido; ver o log).\n"
                                "Verificação das tabelas: nenhum problema encontrado.")});
    plat::Table t(destino, QStringLiteral("CADFUN"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    ASSERT_TRUE(t.findKey({{"CODFUN", "000003"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QString(40, u'X'));
}

// An old table kept the CNPJ, CEP and the like in number fields: a number that goes into a text
// field of the catalogue keeps the leading zeros the number field had room for, so that a CNPJ
// beginning with 0 stays a 14-digit CNPJ. A number its text field cannot hold whole fails its
// record rather than lose digits.
TEST_F(ConversorTest, ANumberIntoATextFieldKeepsItsLeadingZeros)
{
    // CGC and FIL_CEP have no decimals and so may hold a code; FIL_FONE is declared with two and
    // is treated as an ordinary number. The width of 10 for FIL_CEP is more than the 8 the text
    // field takes.
    EscritorDbf e({{"CODIGO", 'C', 3}, {"NOME", 'C', 20}, {"CGC", 'N', 14}, {"FIL_CEP", 'N', 10}, {"FIL_FONE", 'N', 12, 2}});
    e.linha({"001", "MATRIZ", "1234567000195", "1310100", "1133334444"})
        .linha({"002", "FILIAL", "12345678000195", "123456789"})
        .linha({"003", "SEM CNPJ", "", "", "-5.50"});
    fonte("FILIAL.dbf", e);
    ASSERT_TRUE(roda()) << erro().toStdString();
    EXPECT_EQ(reg.linhas, (QStringList{
        QString::fromUtf8("Tabela FILIAL, linha 2 não foi importada: o número 123456789 do campo FIL_CEP tem 9 algarismos "
                          "e o campo de texto aceita 8"),
        QStringLiteral("Diferença no numero de reg. importados: FILIAL.dbf -  Origem: 3 Destino: 2")}));
    plat::Table t(destino, QStringLiteral("FILIAL"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "001"}}));
    // Thirteen digits are filled to the number field's width of 14, which restores the zero that
    // the number had lost.
    EXPECT_EQ(t.fieldByName("CGC").asString(), "01234567000195");
    // Zero-filled to the number field's width, at most the text field's size.
    EXPECT_EQ(t.fieldByName("FIL_CEP").asString(), "01310100");
    // A field with decimals holds no code: its digits are written as they stand.
    EXPECT_EQ(t.fieldByName("FIL_FONE").asString(), "1133334444");
    ASSERT_TRUE(t.findKey({{"CODIGO", "003"}}));
    // An empty number stays null; filling it as well would turn a missing CNPJ into fourteen
    // zeros.
    EXPECT_TRUE(t.fieldByName("CGC").isNull());
    // The sign, the point and the final zero are copied from the file, with no change to a decimal
    // comma.
    EXPECT_EQ(t.fieldByName("FIL_FONE").asString(), "-5.50");
}
