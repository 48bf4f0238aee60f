#include "dbfixture.h"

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
