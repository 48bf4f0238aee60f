#include "dbfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <libpq-fe.h>

using namespace plat;

TEST(DbSql, TableNamesAreMapped)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"(SELECT * FROM "OCORRENC.db" Ocorrenc WHERE Ocorrenc.FLAG = '*')",
         R"(SELECT * FROM "OCORRENC" Ocorrenc WHERE Ocorrenc.FLAG = '*')"},
        {"select * from ocorrenc.DB o", "select * from ocorrenc o"},
        {"SELECT * FROM CADFUN", "SELECT * FROM CADFUN"},
        {R"(SELECT 'x.db "y.db"' FROM "a.DB", b.db)", R"(SELECT 'x.db "y.db"' FROM "a", b)"},
        {"SELECT t.dbx FROM t.db t", "SELECT t.dbx FROM t t"},
        {"SELECT 1 -- cadfun.db\n FROM x.db", "SELECT 1 -- cadfun.db\n FROM x"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(rewriteTableNames(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(DbTest, QueriesBindParametersAndKnowAccentedLetters)
{
    Database(folder).createTable(ocorrencDef());
    Database(folder).createTable(bancoDef());
    {
        Table t(folder, QStringLiteral("OCORRENC"));
        t.open();
        addOcorr(t, "2012", "03", "M", "001", "000001", 10);
        addOcorr(t, "2012", "03", "M", "002", "000001", 20);
        t.edit();
        t.fieldByName("FLAG").setAsString(QStringLiteral("*"));
        t.post();
        Table b(folder, QStringLiteral("BANCO"));
        b.open();
        for (const char* n : {"João da Silva", "JOÃO PEREIRA", "Maria", "Ângela"}) {
            b.append();
            b.fieldByName("NOME").setAsString(QString::fromUtf8(n));
            b.post();
        }
    }
    Query q(folder);
    q.setSql(QStringLiteral("SELECT Ocorrenc.HCODIGO, VALOR FROM \"OCORRENC.db\" Ocorrenc "
                            "WHERE CODFUN = :fun AND FLAG = :flag ORDER BY HCODIGO"));
    q.setParam(QStringLiteral("fun"), QStringLiteral("000001"));
    q.setParam(QStringLiteral("flag"), QStringLiteral("*"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("HCODIGO").asString(), QStringLiteral("002"));
    EXPECT_EQ(q.fieldByName("HCODIGO").displayLabel(), QStringLiteral("Historico"));
    EXPECT_EQ(q.fieldByName("valor").asFloat(), 20.0);

    // A value is data, never SQL.
    q.close();
    q.setParam(QStringLiteral("fun"), QStringLiteral("000001' OR '1'='1"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    q.close();
    q.clearParams();
    EXPECT_THROW(q.open(), DbError);

    auto count = [&](const QString& where, const QString& value) {
        Query c(folder);
        c.setSql(QStringLiteral("SELECT count(*) AS N FROM BANCO.db WHERE ") + where);
        c.setParam(QStringLiteral("v"), value);
        c.open();
        return c.fieldByName("N").asInteger();
    };
    EXPECT_EQ(count(QStringLiteral("NOME LIKE :v"), QStringLiteral("joão%")), 2);
    EXPECT_EQ(count(QStringLiteral("UPPER(NOME) LIKE :v"), QStringLiteral("%JOÃO%")), 2);
    EXPECT_EQ(count(QStringLiteral("UPPER(NOME) = :v"), QStringLiteral("ÂNGELA")), 1);
    EXPECT_EQ(count(QStringLiteral("LOWER(NOME) = :v"), QStringLiteral("joão pereira")), 1);
    EXPECT_EQ(count(QStringLiteral("NOME LIKE :v"), QStringLiteral("_ngela")), 1);
    EXPECT_EQ(count(QStringLiteral("NOME LIKE :v"), QStringLiteral("Mari")), 0);
    // UNACCENT leaves the accents out, so a search typed without them finds the names.
    EXPECT_EQ(count(QStringLiteral("UPPER(UNACCENT(NOME)) LIKE :v"), QStringLiteral("%JOAO%")), 2);
    EXPECT_EQ(count(QStringLiteral("UPPER(UNACCENT(NOME)) LIKE (:v)"), QStringLiteral("ANGELA")), 1);
    EXPECT_EQ(count(QStringLiteral("UNACCENT(UPPER(NOME)) = :v"), QStringLiteral("JOAO PEREIRA")), 1);
    EXPECT_EQ(count(QStringLiteral("unaccent ( NOME ) = :v AND UNACCENT(:v) = :v"), QStringLiteral("Ângela")), 0);
    {
        Query u(folder);
        u.setSql(QStringLiteral("SELECT UNACCENT(:t) AS T, UNACCENT(NULL) AS N"));
        u.setParam(QStringLiteral("t"), QString::fromUtf8("AÇÃO é Über, ñ ß Æ"));
        u.open();
        EXPECT_EQ(u.fieldByName("T").asString(), QString::fromUtf8("ACAO e Uber, n ß Æ"));
        EXPECT_TRUE(u.fieldByName("N").isNull());
    }

    Query del(folder);
    del.setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\" WHERE FLAG = :f"));
    del.setParam(QStringLiteral("f"), QStringLiteral("*"));
    EXPECT_EQ(del.execSQL(), 1);
    del.setSql(QStringLiteral("DELETE FROM OCORRENC"));
    EXPECT_THROW(del.open(), DbError);       // Open is for statements that return rows
    Query bad(folder);
    bad.setSql(QStringLiteral("SELECT * FROM NADA"));
    EXPECT_THROW(bad.open(), DbError);
}

TEST_F(DbTest, DescribeTellsRowsAndFollowingStatementsWithoutRunning)
{
    Database(folder).createTable(bancoDef());
    struct Case { const char* sql; bool rows; bool more; };
    const Case cases[] = {
        {"SELECT * FROM \"BANCO.db\"", true, false},
        {"select nome from banco;  ", true, false},
        {"SELECT 1; -- done\n", true, false},
        {" ; SELECT 1", true, false},
        {"UPDATE BANCO SET NOME = 'x'", false, false},
        {"INSERT INTO BANCO (COD_BANCO) VALUES ('1') RETURNING COD_BANCO", false, false},
        {"SELECT 1; DELETE FROM BANCO", true, true},
        {"DELETE FROM BANCO; SELECT 1", false, true},
        {"SELECT 1; this is no sql", true, true},
    };
    for (const Case& c : cases) {
        Query q(folder);
        q.setSql(QString::fromUtf8(c.sql));
        const StatementInfo info = q.describe();
        EXPECT_EQ(info.returnsRows, c.rows) << c.sql;
        EXPECT_EQ(info.moreStatements, c.more) << c.sql;
        EXPECT_FALSE(q.active()) << c.sql;
    }
    Query check(folder);
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM BANCO"));
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 0);   // nothing ran

    for (const char* bad : {"", "  -- only a comment", "SELEC 1", "SELECT * FROM NAOEXISTE"}) {
        Query q(folder);
        q.setSql(QString::fromUtf8(bad));
        EXPECT_THROW(q.describe(), DbError) << bad;
    }
}

TEST_F(DbTest, RestrictedTextReachesOnlyTheRowsOfItsOwnTables)
{
    Database(folder).createTable(bancoDef());
    const QString other = hostPath(QStringLiteral("c:\\dados\\outro.sqlite"));
    // VACUUM INTO passes the prepare and is refused when it runs.
    struct Refused { const char* sql; bool atPrepare; };
    const Refused refused[] = {
        {"ATTACH :f AS o", true},
        {"DETACH main", true},
        {"VACUUM INTO :f", false},
        {"SELECT load_extension(:f)", true},
        {"PRAGMA journal_mode=DELETE", true},
        {"PRAGMA table_info(BANCO)", true},
        {"BEGIN", true},
        {"SAVEPOINT s", true},
        {"CREATE TABLE NOVA (A TEXT)", true},
        {"DROP TABLE BANCO", true},
        {"ALTER TABLE BANCO ADD COLUMN X TEXT", true},
        {"CREATE INDEX ix ON BANCO(NOME)", true},
        {"CREATE TRIGGER tg AFTER INSERT ON BANCO BEGIN DELETE FROM BANCO; END", true},
        {"CREATE VIEW v AS SELECT 1", true},
        {"SELECT * FROM _pm_tables", true},
        {"UPDATE _PM_FIELDS SET size = 1", true},
    };
    for (const Refused& c : refused) {
        for (int how = c.atPrepare ? 0 : 2; how < 3; ++how) {
            Query q(folder);
            q.setRestricted(true);
            q.setSql(QString::fromUtf8(c.sql));
            q.setParam(QStringLiteral("f"), other);
            try {
                if (how == 0) q.describe();
                else if (how == 1) q.open();
                else q.execSQL();
                ADD_FAILURE() << "ran: " << c.sql << " way " << how;
            } catch (const DbError& e) {
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("Comando não permitido"))) << c.sql << " " << e.what();
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(other));
    Database db(folder);
    EXPECT_EQ(db.tableNames(), QStringList({"BANCO"}));
    EXPECT_EQ(db.tableDef(QStringLiteral("BANCO")).fields.size(), 2u);

    // Plain reads and row changes pass; the layer's own work goes on unrestricted afterwards.
    Query w(folder);
    w.setRestricted(true);
    w.setSql(QStringLiteral("INSERT INTO \"BANCO.db\" (COD_BANCO, NOME) VALUES ('001', upper('brás'))"));
    EXPECT_EQ(w.execSQL(), 1);
    w.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                            "SELECT b.NOME, n.i FROM BANCO b, n WHERE b.NOME LIKE 'BR%' ORDER BY n.i"));
    w.open();
    EXPECT_EQ(w.recordCount(), 3);
    EXPECT_EQ(w.fieldByName("NOME").asString(), QString::fromUtf8("BRÁS"));
    Table t(folder, QStringLiteral("BANCO"));
    t.open();
    t.append();
    t.fieldByName("COD_BANCO").setAsString(QStringLiteral("002"));
    t.post();
    EXPECT_EQ(t.recordCount(), 2);
}

// SQLite ends a statement text at a NUL: such a text was never moved past and hung the call.
TEST_F(DbTest, ATextHoldingANulCharacterIsRefusedByEveryCall)
{
    Database(folder).createTable(bancoDef());
    const QString text = QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("; DELETE FROM BANCO");
    for (int how = 0; how < 3; ++how) {
        Query q(folder);
        q.setSql(text);
        try {
            if (how == 0) q.describe();
            else if (how == 1) q.open();
            else q.execSQL();
            ADD_FAILURE() << "ran, way " << how;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("caractere nulo"))) << e.what();
        }
    }
}

TEST_F(DbTest, SqliteOnly_Fts3TokenizerHandsOutNoPointer)
{
    if (onServer()) GTEST_SKIP() << "a function of SQLite";
    Database(folder).createTable(bancoDef());   // a folder without a database is not read
    Query q(folder);
    q.setSql(QStringLiteral("SELECT fts3_tokenizer('simple')"));
    q.open();
    EXPECT_TRUE(q.field(0).isNull());
    q.close();
    q.setRestricted(true);
    EXPECT_THROW(q.open(), DbError);
}

// On SQLite also statements whose steps outlast the progress handler's count by far (a row that
// is one call of a second's work; a sort of everything gathered, one step of SQLite's machine):
// their sorted rows go to temporary files, not the program's memory, and the program's own
// statements keep their temporary storage in memory afterwards.
TEST_F(DbTest, ARunawayStatementStopsAtTheTimeLimitAndChangesNothing)
{
    Database(folder).createTable(bancoDef());
    const char* const endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    const char* const millions = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 3000000) ";
    struct Case { QString sql; bool write; bool sqliteOnly; };
    const Case cases[] = {
        {QString::fromLatin1(endless) + QStringLiteral("SELECT COUNT(*) FROM n"), false, false},
        {QStringLiteral("INSERT INTO BANCO (COD_BANCO) ") + QString::fromLatin1(endless) +
             QStringLiteral("SELECT CASE WHEN i < 5 THEN CAST(i AS TEXT) ELSE NULL END FROM n"), true, false},
        {QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 200)"
                        " SELECT sum(length(randomblob(50000000))) FROM r"), false, true},
        {QString::fromLatin1(millions) + QStringLiteral("SELECT n, randomblob(1000) FROM r ORDER BY random()"), false, true},
        {QStringLiteral("INSERT INTO BANCO (COD_BANCO) ") + QString::fromLatin1(millions) +
             QStringLiteral("SELECT hex(randomblob(500)) FROM r ORDER BY random()"), true, true},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly && onServer()) continue;
        Query q(folder);
        q.setRestricted(true);
        q.setTimeLimit(300);
        q.setSql(c.sql);
        QElapsedTimer t;
        t.start();
        try {
            if (c.write) q.execSQL();
            else q.open();
            ADD_FAILURE() << "ended: " << c.sql.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("tempo limite"))) << e.what();
        }
        EXPECT_LT(t.elapsed(), 5000) << c.sql.toStdString();
    }
    Query check(folder);
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM BANCO"));
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 0);
    if (onServer()) return;
    check.setSql(QStringLiteral("SELECT temp_store FROM pragma_temp_store"));
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 2);
}

TEST_F(DbTest, ARowLimitKeepsTheFirstRowsAndSaysSo)
{
    Database(folder).createTable(bancoDef());   // a folder without a database is not read
    Query q(folder);
    q.setRowLimit(1000);
    q.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_TRUE(q.truncated());
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), 1000);
    q.close();
    q.setSql(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_FALSE(q.truncated());
}

// The login tables hold passwords in clear text: their files are not for every account.
TEST_F(DbTest, SqliteOnly_NewDatabaseAndLockFilesHaveNoWorldAccess)
{
    if (onServer()) GTEST_SKIP() << "files of SQLite";
    Database(folder).createTable(bancoDef());
    Table t(folder, QStringLiteral("BANCO"));
    t.open();
    for (const char* name : {"paymora.sqlite", "paymora.sqlite-wal", "paymora.locks"}) {
        const QFileInfo f(hostPath(folder + QString::fromLatin1(name)));
        ASSERT_TRUE(f.exists()) << name;
        EXPECT_EQ(f.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), 0) << name;
        EXPECT_TRUE(f.permissions() & QFile::WriteOwner) << name;
    }
}

// The console on a server folder: its text reaches the rows of the company's own schema only.
TEST_F(DbTest, ServerOnly_RestrictedTextOnAServerReachesItsOwnSchemaOnly)
{
    if (!onServer()) GTEST_SKIP() << "a server folder";
    Database(folder).createTable(bancoDef());
    forceDirectories(QStringLiteral("c:\\dados\\outra\\"));
    Database(QStringLiteral("c:\\dados\\outra\\")).createTable(cargosDef());
    const char* const refused[] = {
        "SELECT * FROM c__dados_outra_.cargos",
        "SELECT * FROM \"c__dados_outra_\".\"cargos\"",
        "SELECT * FROM paymora.folders",
        "SELECT relname FROM pg_class",
        "SELECT * FROM pg_catalog.pg_authid",
        "SELECT table_name FROM information_schema.tables",
        "SELECT pg_read_file('/etc/passwd')",
        "SELECT * FROM pg_ls_dir('.')",
        "SELECT lo_import('/etc/passwd')",
        "SELECT query_to_xml('SELECT * FROM paymora.folders', true, true, '')",
        "SELECT set_config('search_path', 'public', false)",
        "SELECT current_setting('data_directory')",
        "COPY BANCO TO '/tmp/banco.txt'",
        "COPY (SELECT 1) TO PROGRAM 'id'",
        "SET ROLE postgres",
        "SET search_path = public",
        "RESET ALL",
        "DO $$ BEGIN PERFORM 1; END $$",
        "SELECT * INTO NOVA FROM BANCO",
        "CREATE TABLE NOVA (A TEXT)",
        "SELECT * FROM _pm_tables",
    };
    for (const char* sql : refused) {
        for (int how = 0; how < 3; ++how) {
            Query q(folder);
            q.setRestricted(true);
            q.setSql(QString::fromUtf8(sql));
            try {
                if (how == 0) q.describe();
                else if (how == 1) q.open();
                else q.execSQL();
                ADD_FAILURE() << "ran: " << sql << " way " << how;
            } catch (const DbError& e) {
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("Comando não permitido"))) << sql << " " << e.what();
            }
        }
    }
    // A query runs in a read-only transaction: a change hidden in it fails and changes nothing.
    Query w(folder);
    w.setRestricted(true);
    w.setSql(QStringLiteral("WITH x AS (DELETE FROM BANCO RETURNING *) SELECT count(*) FROM x"));
    EXPECT_THROW(w.open(), DbError);
    w.setSql(QStringLiteral("INSERT INTO BANCO (COD_BANCO) VALUES ('1'); DELETE FROM BANCO"));
    EXPECT_TRUE(w.describe().moreStatements);
    w.setSql(QStringLiteral("INSERT INTO \"BANCO.db\" (COD_BANCO, NOME) VALUES ('001', 'x')"));
    EXPECT_EQ(w.execSQL(), 1);
    w.setSql(QStringLiteral("SELECT COD_BANCO, NOME FROM BANCO"));
    w.open();
    EXPECT_EQ(w.recordCount(), 1);
    EXPECT_EQ(w.fieldDefs()[0].name, QStringLiteral("COD_BANCO"));
}

// Both backends answer the program's queries alike: `*` gives the table's own fields only,
// and NULL sorts first going up and last going down, in every kind of ORDER BY.
TEST_F(DbTest, StarGivesTheFieldsAloneAndNullSortsFirstGoingUp)
{
    Database(folder).createTable(cargosDef());
    {
        Table t(folder, QStringLiteral("CARGOS"));
        t.open();
        const std::vector<std::pair<int, const char*>> cargos = {{1, "Caixa"}, {2, nullptr}, {3, "Auxiliar"}, {4, nullptr}};
        for (auto [cod, nome] : cargos) {
            t.append();
            t.fieldByName("COD_CARGOS").setAsInteger(cod);
            if (nome) t.fieldByName("NOME").setAsString(QString::fromUtf8(nome));
            t.post();
        }
    }
    auto columns = [&](const char* sql) {
        Query q(folder);
        q.setSql(QString::fromUtf8(sql));
        q.open();
        QStringList names;
        for (int i = 0; i < q.fieldCount(); ++i) names << q.field(i).fieldName().toUpper();
        return names.join(u',').toStdString();
    };
    const std::string fields = "COD_CARGOS,NOME,SALARIO,DATA,ATIVO,QTD";
    EXPECT_EQ(columns("SELECT * FROM CARGOS"), fields);
    EXPECT_EQ(columns("SELECT c.* FROM \"CARGOS.db\" c WHERE COD_CARGOS > 1"), fields);
    EXPECT_EQ(columns("SELECT * FROM (SELECT * FROM CARGOS) x"), fields);
    EXPECT_EQ(columns("SELECT a.*, b.NOME AS OUTRO FROM CARGOS a JOIN CARGOS b ON b.COD_CARGOS = a.COD_CARGOS"),
              fields + ",OUTRO");

    // The codes in the order each query gives.
    const std::vector<std::pair<const char*, const char*>> orders = {
        {"SELECT COD_CARGOS FROM CARGOS ORDER BY NOME, COD_CARGOS", "2,4,3,1"},
        {"SELECT COD_CARGOS FROM CARGOS ORDER BY NOME ASC, COD_CARGOS DESC", "4,2,3,1"},
        {"SELECT COD_CARGOS FROM CARGOS ORDER BY NOME DESC, COD_CARGOS", "1,3,2,4"},
        {"SELECT COD_CARGOS, NOME FROM CARGOS ORDER BY 2 DESC, 1 LIMIT 3", "1,3,2"},
        {"SELECT COD_CARGOS FROM CARGOS ORDER BY UPPER(NOME) DESC, COD_CARGOS", "1,3,2,4"},
        {"SELECT COD_CARGOS FROM (SELECT * FROM CARGOS ORDER BY NOME, COD_CARGOS LIMIT 2) x ORDER BY COD_CARGOS", "2,4"},
        {"SELECT COD_CARGOS FROM CARGOS ORDER BY NOME DESC NULLS FIRST, COD_CARGOS", "2,4,1,3"},
        {"SELECT n FROM (SELECT COD_CARGOS AS c, ROW_NUMBER() OVER (ORDER BY NOME, COD_CARGOS) AS n FROM CARGOS) x ORDER BY c",
         "4,1,3,2"},
    };
    for (auto [sql, want] : orders) {
        Query q(folder);
        q.setSql(QString::fromUtf8(sql));
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next()) got << QString::number(q.field(0).asInteger());
        EXPECT_EQ(got.join(u',').toStdString(), want) << sql;
    }
}

TEST_F(DbTest, APreparedStatementRunsAgainWithNewParametersUntilItsTextChanges)
{
    Database(folder).createTable(ocorrencDef());
    Table t(folder, QStringLiteral("OCORRENC"));
    t.open();
    addOcorr(t, "2012", "03", "M", "001", "000001", 10);
    addOcorr(t, "2012", "03", "M", "002", "000001", 20);
    addOcorr(t, "2012", "03", "M", "001", "000002", 30);
    t.first();                                   // reads the rows ahead
    Query q(folder);
    q.setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\" WHERE CODFUN = :fun"));
    q.prepare();
    ASSERT_TRUE(q.prepared());
    q.setParam(QStringLiteral("fun"), QStringLiteral("000001"));
    EXPECT_EQ(q.execSQL(), 2);
    q.setParam(QStringLiteral("fun"), QStringLiteral("000002"));
    EXPECT_EQ(q.execSQL(), 1);
    EXPECT_EQ(q.execSQL(), 0);
    EXPECT_TRUE(q.prepared());
    // The cursor does not take its rows read before the runs for current.
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);

    // Statements without rows, as a batch's savepoints are, run again and again.
    {
        WriteBatch lote(folder);
        Query marca(folder), desfaz(folder);
        marca.setSql(QStringLiteral("SAVEPOINT pm_teste"));
        desfaz.setSql(QStringLiteral("ROLLBACK TO pm_teste; RELEASE pm_teste"));
        marca.prepare();
        desfaz.prepare();
        for (int i = 0; i < 2; ++i) {
            marca.execSQL();
            addOcorr(t, "2012", "03", "M", "009", "000009", 1);
            desfaz.execSQL();
        }
        addOcorr(t, "2012", "03", "M", "009", "000009", 2);
        lote.commit();
    }
    EXPECT_EQ(t.recordCount(), 1);

    q.setSql(QStringLiteral("SELECT 1"));
    EXPECT_FALSE(q.prepared());
    // Restricted text keeps its limits for one run each: it is not kept prepared.
    q.setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\""));
    q.setRestricted(true);
    q.prepare();
    EXPECT_FALSE(q.prepared());
    EXPECT_EQ(q.execSQL(), 1);
}

// Local SQL whose text comes again (a calculation reads each stretch of employees so) runs
// with its own values each time and sees the tables as they are when it runs.
TEST_F(DbTest, ATextThatComesAgainRunsWithItsNewValuesOverTheTablesAsTheyAreNow)
{
    Database db(folder);
    db.createTable(bancoDef());
    auto run = [&](const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params) {
        Query w(folder);
        w.setSql(sql);
        for (const auto& [name, v] : params) w.setParam(QString::fromLatin1(name), v);
        return w.execSQL();
    };
    auto read = [&](const QString& sql, const QVariant& code) {
        Query q(folder);
        q.setSql(sql);
        if (code.isValid()) q.setParam(QStringLiteral("c"), code);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i) fields << q.field(i).fieldName().toUpper() + u'=' + q.field(i).asString();
            rows << fields.join(u',');
        }
        return rows.join(u';').toStdString();
    };
    // Two statements in one text, each with its values.
    const QString add = QStringLiteral("INSERT INTO BANCO (COD_BANCO) VALUES (:c); UPDATE BANCO SET NOME = :n WHERE COD_BANCO = :c");
    EXPECT_EQ(run(add, {{"c", QStringLiteral("001")}, {"n", QStringLiteral("Um")}}), 2);
    EXPECT_EQ(run(add, {{"c", QStringLiteral("002")}, {"n", QStringLiteral("Dois")}}), 2);
    const QString name = QStringLiteral("SELECT NOME FROM BANCO WHERE COD_BANCO = :c");
    EXPECT_EQ(read(name, QStringLiteral("001")), "NOME=Um");
    EXPECT_EQ(read(name, QStringLiteral("002")), "NOME=Dois");
    EXPECT_EQ(read(name, QStringLiteral("003")), "");

    // Held at once, each has its own statement, before and after the other one goes.
    const QString rename = QStringLiteral("UPDATE BANCO SET NOME = :n WHERE COD_BANCO = :c");
    {
        auto a = std::make_unique<Query>(folder);
        Query b(folder);
        for (Query* q : {a.get(), &b}) {
            q->setSql(rename);
            q->prepare();
        }
        a->setParam(QStringLiteral("c"), QStringLiteral("001"));
        a->setParam(QStringLiteral("n"), QStringLiteral("A"));
        b.setParam(QStringLiteral("c"), QStringLiteral("002"));
        b.setParam(QStringLiteral("n"), QStringLiteral("B"));
        EXPECT_EQ(a->execSQL(), 1);
        EXPECT_EQ(b.execSQL(), 1);
        a.reset();
        EXPECT_EQ(run(rename, {{"c", QStringLiteral("001")}, {"n", QStringLiteral("C")}}), 1);
        b.setParam(QStringLiteral("n"), QStringLiteral("B2"));
        EXPECT_EQ(b.execSQL(), 1);
    }
    EXPECT_EQ(read(QStringLiteral("SELECT COD_BANCO, NOME FROM BANCO ORDER BY 1"), {}), "COD_BANCO=001,NOME=C;COD_BANCO=002,NOME=B2");
    // A value bound again, after a blank one and after itself.
    Query again(folder);
    again.setSql(rename);
    again.prepare();
    again.setParam(QStringLiteral("c"), QStringLiteral("001"));
    for (const QVariant& n : {QVariant(QStringLiteral("D")), QVariant(), QVariant(QStringLiteral("D")), QVariant(QStringLiteral("D"))}) {
        again.setParam(QStringLiteral("n"), n);
        EXPECT_EQ(again.execSQL(), 1);
        EXPECT_EQ(read(name, QStringLiteral("001")), n.isNull() ? "NOME=" : "NOME=D");
    }

    // A long script, run twice: its statements near the end are kept, the others not.
    QString script;
    for (int k = 0; k < 200; ++k) script += QStringLiteral("INSERT INTO BANCO (COD_BANCO, NOME) VALUES ('S%1', 'script');\n").arg(k);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run(script, {}), 200) << round;
        EXPECT_EQ(run(QStringLiteral("DELETE FROM BANCO WHERE NOME = 'script'"), {}), 200) << round;
    }

    // A table made again with other fields between two runs of one text.
    const QString all = QStringLiteral("SELECT * FROM NOVA");
    TableDef nova;
    nova.name = QStringLiteral("NOVA");
    nova.fields = {fd("A", FieldType::Alpha, 5)};
    db.createTable(nova);
    run(QStringLiteral("INSERT INTO NOVA (A) VALUES ('x')"), {});
    EXPECT_EQ(read(all, {}), "A=x");
    db.dropTable(QStringLiteral("NOVA"));
    nova.fields = {fd("B", FieldType::Alpha, 5), fd("C", FieldType::Long)};
    db.createTable(nova);
    run(QStringLiteral("INSERT INTO NOVA (B, C) VALUES ('y', 7)"), {});
    EXPECT_EQ(read(all, {}), "B=y,C=7");
    db.dropTable(QStringLiteral("NOVA"));
    EXPECT_THROW(read(all, {}), DbError);

    // Restricted text never runs a statement prepared for unrestricted text of the same words.
    const QString internal = QStringLiteral("SELECT COUNT(*) FROM _pm_tables");
    for (int round = 0; round < 2; ++round) {
        Query q(folder);
        q.setSql(internal);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1) << round;
        q.close();
        q.setRestricted(true);
        EXPECT_THROW(q.describe(), DbError) << round;
        EXPECT_THROW(q.open(), DbError) << round;
    }
}

namespace {
// A second workstation: a session of its own on the server, holding a lock of its own.
struct OutraEstacao {
    OutraEstacao()
    {
        c = PQconnectdb(testserver::Database::current()->conninfo().toUtf8().constData());
        PQclear(PQexec(c, "SELECT pg_advisory_lock(4242)"));
        pid = PQbackendPID(c);
    }
    ~OutraEstacao() { PQfinish(c); }
    bool viva() const
    {
        PGresult* r = PQexec(c, "SELECT 1");
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }
    PGconn* c;
    int pid;
};

QString umValor(const QString& sql) { return QString::fromUtf8(testserver::Database::current()->exec(sql)); }
}

// Statements typed in the console that reached past its text checks: each is refused, or runs
// without changing what the program, the other company or another workstation see.
TEST_F(DbTest, ServerOnly_HostileConsoleTextsLeaveTheProgramAndTheOtherSessionsAlone)
{
    if (!onServer()) GTEST_SKIP() << "a server folder";
    const QString outra = QStringLiteral("c:\\dados\\outra\\");
    const QString login = QStringLiteral("c:\\arquivos de programas\\tovian\\loginfolha\\");
    for (const QString& f : {outra, login}) forceDirectories(f);
    Database(folder).createTable(pessoaDef());
    Database(outra).createTable(pessoaDef());
    plat::TableDef usuarios = pessoaDef();
    usuarios.name = QStringLiteral("USUARIOS");
    usuarios.fields.push_back(fd("SENHA", plat::FieldType::Alpha, 8));
    Database(login).createTable(usuarios);
    for (const QString& f : {folder, outra}) {
        Query q(f);
        q.setSql(QStringLiteral("INSERT INTO PESSOA VALUES ('000001', 'ANA')"));
        q.execSQL();
    }
    Query grava(login);
    grava.setSql(QStringLiteral("INSERT INTO USUARIOS VALUES ('000001', 'ANA', 'segredo')"));
    grava.execSQL();
    // The other company has been used from the console too.
    Query antes(outra);
    antes.setRestricted(true);
    antes.setSql(QStringLiteral("SELECT count(*) FROM PESSOA"));
    antes.open();

    const QString esquema = serverSchema(folder), esquemaOutra = serverSchema(outra), esquemaLogin = serverSchema(login);
    Query pid(folder);
    pid.setSql(QStringLiteral("SELECT pg_backend_pid()"));
    pid.open();
    const QString pidPrograma = pid.field(0).asString();
    pid.close();
    OutraEstacao estacao;
    // A record the program holds in edit.
    Table editada(folder, QStringLiteral("PESSOA"));
    editada.open();
    ASSERT_TRUE(editada.findKey({{"CODIGO", "000001"}}));
    editada.edit();

    const QString probes[] = {
        QStringLiteral("SELECT E'\\'' AS a, set_config('search_path', '%1', false) AS b").arg(esquemaOutra),
        QStringLiteral("SELECT $_$'$_$ AS a, set_config($_$search_path$_$, $_$%1$_$, false) AS b").arg(esquemaOutra),
        QStringLiteral("SELECT /* /* */ ' */ 1 AS a, set_config('search_path', '%1', false) AS b").arg(esquemaOutra),
        QStringLiteral("SELECT e'\\\\\\'' AS a, set_config('search_path', '%1', false) AS b").arg(esquemaOutra),
        QStringLiteral("SELECT E'a'\n'\\'' AS a, set_config('search_path', '%1', false) AS b --'").arg(esquemaOutra),
        QStringLiteral("SELECT 1 AS a -- x\r, set_config('search_path', '%1', false) AS b").arg(esquemaOutra),
        QStringLiteral("SELECT U&\"\\0070g_read_file\"('/etc/hostname') AS a"),
        QStringLiteral("SELECT E'\\'' AS a, pg_advisory_unlock_all() AS b"),
        QStringLiteral("SELECT E'\\'' AS a, pg_terminate_backend(%1) AS b").arg(estacao.pid),
        QStringLiteral("SELECT E'\\'' AS a, pg_terminate_backend(%1) AS b").arg(pidPrograma),
        QStringLiteral("SELECT E'\\'' AS a, pg_read_file('/etc/hostname') AS b"),
        QStringLiteral("SELECT E'\\'' AS a, b FROM pg_ls_dir('.') AS b"),
        QStringLiteral("SELECT E'\\'' AS a, word FROM ts_stat('SELECT to_tsvector(senha) FROM %1.usuarios')").arg(esquemaLogin),
        QStringLiteral("SELECT E'\\'' AS a, word FROM ts_stat('SELECT to_tsvector(nome) FROM %1.pessoa')").arg(esquemaOutra),
        QStringLiteral("WITH x AS (SELECT 1 AS n) SELECT E'\\'' AS a, n INTO nova FROM x"),
        QStringLiteral("WITH x AS (SELECT 1 AS n) SELECT n INTO TEMP nova FROM x"),
        QStringLiteral("SELECT E'\\'' AS a, count(*) AS b FROM %1.usuarios").arg(esquemaLogin),
    };
    int linha = 1;
    for (const QString& sql : probes) {
        for (bool escrita : {false, true}) {
            Query q(folder);
            q.setRestricted(true);
            q.setTimeLimit(5000);
            q.setSql(sql);
            try {
                if (escrita) q.execSQL();
                else q.open();
            } catch (const DbError&) {
                // Refused: what follows checks that it also did nothing.
            }
            const std::string onde = sql.toStdString() + (escrita ? " (UPDATE)" : "");
            // The program's next rows land in its own company.
            Table t(folder, QStringLiteral("PESSOA"));
            t.open();
            t.append();
            t.fieldByName("CODIGO").setAsString(QStringLiteral("%1").arg(++linha, 6, 10, QLatin1Char('0')));
            t.post();
            EXPECT_EQ(umValor(QStringLiteral("SELECT count(*) FROM %1.pessoa").arg(esquema)), QString::number(linha))
                << onde;
            EXPECT_EQ(umValor(QStringLiteral("SELECT count(*) FROM %1.pessoa").arg(esquemaOutra)), "1") << onde;
            // Nobody's session or lock went.
            EXPECT_TRUE(estacao.viva()) << onde;
            EXPECT_EQ(umValor(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = 4242 AND granted")),
                      "1") << onde;
            Table outroCursor(folder, QStringLiteral("PESSOA"));
            outroCursor.open();
            ASSERT_TRUE(outroCursor.findKey({{"CODIGO", "000001"}}));
            EXPECT_THROW(outroCursor.edit(), LockConflict) << onde;
            EXPECT_EQ(umValor(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'nova'")), "0") << onde;
        }
    }
    editada.cancel();
    Query depois(folder);
    depois.setSql(QStringLiteral("SELECT current_schema()"));
    depois.open();
    EXPECT_EQ(depois.field(0).asString(), esquema);
}

namespace {
// A connection of its own to the test database as `role` (the console's password comes from
// the PG* variables): each statement's rows as text, or its failure.
class ComoPapel {
public:
    explicit ComoPapel(const QString& role)
    {
        c = PQconnectdb((testserver::Database::current()->conninfo() + QStringLiteral(" user=") + role).toUtf8().constData());
        PQclear(PQexec(c, "SET statement_timeout = 5000"));
    }
    ~ComoPapel() { PQfinish(c); }
    bool conectado() const { return PQstatus(c) == CONNECTION_OK; }
    int pid() const { return PQbackendPID(c); }
    struct Resposta {
        bool ok;
        QString texto;
    };
    Resposta roda(const QString& sql) const
    {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        Resposta out{st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK, QString()};
        if (!out.ok) out.texto = QString::fromUtf8(PQresultErrorMessage(r));
        for (int i = 0; out.ok && i < PQntuples(r); ++i)
            for (int j = 0; j < PQnfields(r); ++j) out.texto += QString::fromUtf8(PQgetvalue(r, i, j)) + u'|';
        PQclear(r);
        return out;
    }
private:
    PGconn* c;
};

// The server's functions that run a query text, or read a table, a schema or the database
// named to them, as the catalogue lists them (more than these: any text function whose
// implementation names a query, a cursor or XML): "name(types)" and its argument types.
std::vector<std::pair<QString, QStringList>> funcoesQueLeem(const QString& role)
{
    const QString lista = umValor(QStringLiteral(
        "SELECT string_agg(p.proname || ':' || array_to_string(p.proargtypes::oid[]::regtype[], ','), E'\n' ORDER BY p.oid)"
        " FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.prokind = 'f'"
        " AND has_function_privilege('%1', p.oid, 'EXECUTE')"
        " AND p.proargtypes::oid[]::regtype[] && ARRAY['text', 'refcursor', 'regclass', 'name']::regtype[]"
        " AND (coalesce(p.proargnames[1:p.pronargs], '{}') && ARRAY['query', 'select', 'sql', 'sqlquery', 'cursor', 'tbl', 'schema']"
        "      OR p.prosrc ~* '(query|cursor|xml)')").arg(role));
    std::vector<std::pair<QString, QStringList>> out;
    for (const QString& l : lista.split(u'\n', Qt::SkipEmptyParts)) {
        const QString nome = l.section(u':', 0, 0), tipos = l.section(u':', 1);
        out.push_back({nome, tipos.isEmpty() ? QStringList() : tipos.split(u',')});
    }
    return out;
}
} // namespace

// Two companies in one database, both used from the console: the console role of each reads
// and changes its own company's rows only, by every route that runs a query text inside the
// server (the text checks passed over: the statements go to the role's own connection), and
// makes nothing that outlasts the statement nor reaches another session.
TEST_F(DbTest, ServerOnly_TheConsoleRoleOfACompanyReadsThatCompanyOnlyAndMakesNothing)
{
    if (!onServer()) GTEST_SKIP() << "a server folder";
    const QString outra = QStringLiteral("c:\\dados\\outra\\");
    forceDirectories(outra);
    const QString nomes[] = {QStringLiteral("ANA"), QStringLiteral("BEATRIZ")};
    const QString pastas[] = {folder, outra};
    for (int k = 0; k < 2; ++k) {
        Database(pastas[k]).createTable(pessoaDef());
        Query q(pastas[k]);
        q.setSql(QStringLiteral("INSERT INTO PESSOA VALUES ('000001', '%1')").arg(nomes[k]));
        q.execSQL();
    }
    // Each company's console used, and the role its statements run as.
    QString papeis[2];
    for (int k = 0; k < 2; ++k) {
        Query c(pastas[k]);
        c.setRestricted(true);
        c.setSql(QStringLiteral("SELECT NOME, current_user AS PAPEL FROM PESSOA"));
        c.open();
        EXPECT_EQ(c.field(0).asString(), nomes[k]);
        papeis[k] = c.field(1).asString();
    }
    const QString esquemas[] = {serverSchema(folder), serverSchema(outra)};
    ASSERT_FALSE(papeis[0].isEmpty());
    ASSERT_FALSE(papeis[1].isEmpty());
    EXPECT_NE(papeis[0], papeis[1]);

    const auto funcoes = funcoesQueLeem(papeis[0]);
    QStringList achadas;
    for (const auto& f : funcoes) achadas << f.first;
    for (const char* f : {"ts_stat", "ts_rewrite", "query_to_xml", "cursor_to_xml", "table_to_xml", "schema_to_xml", "database_to_xml"})
        EXPECT_TRUE(achadas.contains(QString::fromLatin1(f))) << f;

    // Each route, with each text a route may take, over the other company's rows.
    const auto chamadas = [&](const QString& alvo) {
        const QString textos[] = {
            QStringLiteral("SELECT to_tsvector('simple', nome) FROM %1.pessoa").arg(alvo),
            QStringLiteral("SELECT to_tsquery('simple', codigo), to_tsquery('simple', lower(nome)) FROM %1.pessoa").arg(alvo),
            QStringLiteral("SELECT * FROM %1.pessoa").arg(alvo),
        };
        QStringList out;
        for (const auto& [nome, tipos] : funcoes)
            for (const QString& texto : textos) {
                QStringList args;
                bool primeiroTexto = true;
                for (const QString& t : tipos) {
                    if (t == u"text") args << (primeiroTexto ? u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'' : QStringLiteral("''"));
                    else if (t == u"refcursor") args << QStringLiteral("'c'");
                    else if (t == u"regclass") args << QStringLiteral("'%1.pessoa'::regclass").arg(alvo);
                    else if (t == u"name") args << QStringLiteral("'%1'::name").arg(alvo);
                    else if (t == u"boolean") args << QStringLiteral("false");
                    else if (t == u"integer") args << QStringLiteral("10");
                    else if (t == u"regconfig") args << QStringLiteral("'simple'");
                    else if (t == u"tsquery") args << QStringLiteral("'a'::tsquery");
                    else args << QStringLiteral("NULL::") + t;
                    if (t == u"text") primeiroTexto = false;
                }
                const QString chamada = QStringLiteral("SELECT string_agg(t::text, '|') FROM pg_catalog.%1(%2) AS t").arg(nome, args.join(u','));
                // A cursor is declared over the text first.
                out << (tipos.contains(QStringLiteral("refcursor"))
                            ? QStringLiteral("BEGIN; DECLARE c CURSOR FOR %1; %2; COMMIT").arg(texto, chamada)
                            : chamada);
            }
        return out;
    };
    for (int k = 0; k < 2; ++k) {
        const ComoPapel eu(papeis[k]);
        ASSERT_TRUE(eu.conectado()) << papeis[k].toStdString();
        const QString outroNome = nomes[1 - k].toLower();
        int passou = 0;
        for (const QString& sql : chamadas(esquemas[1 - k])) {
            const auto r = eu.roda(sql);
            eu.roda(QStringLiteral("ROLLBACK"));
            EXPECT_FALSE(r.ok && r.texto.contains(outroNome, Qt::CaseInsensitive)) << sql.toStdString() << " -> " << r.texto.toStdString();
            passou += r.ok;
        }
        // The same routes over its own company do read: a route that leaked would be seen.
        int leram = 0;
        for (const QString& sql : chamadas(esquemas[k])) {
            const auto r = eu.roda(sql);
            eu.roda(QStringLiteral("ROLLBACK"));
            leram += r.ok && r.texto.contains(nomes[k], Qt::CaseInsensitive);
        }
        EXPECT_GE(leram, 8) << papeis[k].toStdString();
        EXPECT_FALSE(eu.roda(QStringLiteral("SELECT * FROM %1.pessoa").arg(esquemas[1 - k])).ok);
        EXPECT_FALSE(eu.roda(QStringLiteral("SELECT * FROM paymora.folders")).ok);
    }

    // Nothing made, no other session reached.
    const ComoPapel um(papeis[0]), outro(papeis[1]);
    const QString recusados[] = {
        QStringLiteral("SELECT lo_from_bytea(0, 'x')"),
        QStringLiteral("SELECT lo_create(0)"),
        QStringLiteral("SELECT lo_creat(-1)"),
        QStringLiteral("SELECT pg_notify('paymora', '%1')").arg(esquemas[1]),
        QStringLiteral("SELECT pg_cancel_backend(%1)").arg(outro.pid()),
        QStringLiteral("SELECT pg_terminate_backend(%1)").arg(outro.pid()),
        QStringLiteral("SELECT pg_advisory_lock(7301)"),
        QStringLiteral("SELECT pg_try_advisory_lock(7302)"),
        QStringLiteral("SELECT count(*) FROM ts_stat('SELECT to_tsvector(lo_from_bytea(0, ''x'')::text)')"),
        QStringLiteral("CREATE TEMP TABLE t (a int)"),
        QStringLiteral("CREATE TABLE %1.nova (a int)").arg(esquemas[0]),
        QStringLiteral("CREATE TABLE public.nova (a int)"),
        QStringLiteral("SET temp_file_limit = -1"),
        QStringLiteral("SET ROLE %1").arg(papeis[1]),
    };
    for (const QString& sql : recusados) {
        EXPECT_FALSE(um.roda(sql).ok) << sql.toStdString();
        um.roda(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(um.roda(QStringLiteral("SHOW temp_file_limit")).texto, QStringLiteral("256MB|"));
    EXPECT_TRUE(outro.roda(QStringLiteral("SELECT 1")).ok);
    EXPECT_EQ(umValor(QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata")), "0");

    // Through the console itself: the route is refused, and an UPDATE of its own rows is stored.
    Query q(folder);
    q.setRestricted(true);
    q.setSql(QStringLiteral("SELECT word FROM ts_stat('SELECT to_tsvector(nome) FROM %1.pessoa')").arg(esquemas[1]));
    EXPECT_THROW(q.open(), DbError);
    q.setSql(QStringLiteral("UPDATE PESSOA SET NOME = 'ANA MARIA'"));
    EXPECT_EQ(q.execSQL(), 1);
    EXPECT_EQ(umValor(QStringLiteral("SELECT nome FROM %1.pessoa").arg(esquemas[0])), "ANA MARIA");

    // A role that may run one of those functions is no console role: refused, naming it.
    umValor(QStringLiteral("GRANT EXECUTE ON FUNCTION lo_from_bytea(oid, bytea) TO PUBLIC"));
    q.setSql(QStringLiteral("SELECT NOME FROM PESSOA"));
    try {
        q.open();
        ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("lo_from_bytea"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"The SQL console's role\""))) << e.what();
    }
    umValor(QStringLiteral("REVOKE EXECUTE ON FUNCTION lo_from_bytea(oid, bytea) FROM PUBLIC"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ANA MARIA"));
}

// A console statement's sorts and hashes get the server's default work memory whatever its text,
// the database's settings or the role's own say; a role that gave itself settings runs nothing.
TEST_F(DbTest, ServerOnly_AConsoleStatementRunsInTheServersDefaultWorkMemoryWhateverItsText)
{
    if (!onServer()) GTEST_SKIP() << "a server folder";
    Database(folder).createTable(pessoaDef());
    Query grava(folder);
    grava.setSql(QStringLiteral("INSERT INTO PESSOA VALUES ('000001', 'ANA')"));
    grava.execSQL();
    // The work memory a console statement gets, read by a query text run inside the server.
    const auto memoria = [&] {
        Query q(folder);
        q.setRestricted(true);
        q.setSql(QStringLiteral("SELECT word FROM ts_stat('SELECT to_tsvector(''simple'', current_setting(''work_mem'')"
                                " || '' h'' || current_setting(''hash_mem_multiplier''))') ORDER BY word"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) out << q.field(0).asString();
        return out.join(u' ');
    };
    EXPECT_EQ(memoria(), QStringLiteral("4mb h1"));
    // The database's own setting, made by the office role, reaches the console's connection not.
    umValor(QStringLiteral("ALTER DATABASE %1 SET work_mem = '1GB'").arg(umValor(QStringLiteral("SELECT current_database()"))));
    EXPECT_EQ(memoria(), QStringLiteral("4mb h1"));

    // A query text that raises its own work memory, with UPDATE ticked or not, runs nowhere.
    const QString exploit = QStringLiteral(
        "SELECT count(*) FROM ts_stat('SELECT to_tsvector(''simple'', m) FROM (SELECT set_config(''work_mem'', ''1500MB'', true)) s,"
        " LATERAL (SELECT md5(g::text) m FROM generate_series(1, 1000) g ORDER BY 1) x')");
    for (bool escrita : {false, true}) {
        Query q(folder);
        q.setRestricted(true);
        q.setSql(exploit);
        EXPECT_THROW(escrita ? void(q.execSQL()) : q.open(), DbError) << escrita;
    }

    // The role gives itself a work memory from a client of its own: the console refuses, naming
    // the setting and where the role is described, until the setting is taken away.
    const QString papel = [&] {
        Query q(folder);
        q.setRestricted(true);
        q.setSql(QStringLiteral("SELECT current_user AS PAPEL FROM PESSOA"));
        q.open();
        return q.field(0).asString();
    }();
    {
        const ComoPapel eu(papel);
        ASSERT_TRUE(eu.conectado());
        ASSERT_TRUE(eu.roda(QStringLiteral("ALTER ROLE CURRENT_USER SET work_mem = '2GB'")).ok);
    }
    try {
        memoria();
        ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("work_mem=2GB"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"The SQL console's role\""))) << e.what();
    }
    ComoPapel(papel).roda(QStringLiteral("ALTER ROLE CURRENT_USER RESET work_mem"));
    EXPECT_EQ(memoria(), QStringLiteral("4mb h1"));
}

// Without the console's own role the console's text runs nowhere on a server folder, and the
// message says where the role is set up.
TEST_F(DbTest, ServerOnly_WithoutTheConsoleRoleConsoleTextIsRefusedOnAServerFolder)
{
    if (!onServer()) GTEST_SKIP() << "a server folder";
    Database(folder).createTable(pessoaDef());
    const QString ini = hostPath(QStringLiteral("C:\\Paymora\\Servidor.ini"));
    QByteArray texto = readHostFile(ini);
    texto.replace("UsuarioConsole=" + testserver::consoleRole().toUtf8() + "\r\n", "");
    writeHostFile(ini, texto);
    Query q(folder);
    q.setRestricted(true);
    q.setSql(QStringLiteral("SELECT count(*) FROM PESSOA"));
    for (bool escrita : {false, true}) {
        try {
            if (escrita) q.execSQL();
            else q.open();
            ADD_FAILURE() << "ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("\"The SQL console's role\""))) << e.what();
        }
    }
    // The program's own work goes on.
    Query p(folder);
    p.setSql(QStringLiteral("SELECT count(*) FROM PESSOA"));
    p.open();
    EXPECT_EQ(p.field(0).asInteger(), 0);
}
