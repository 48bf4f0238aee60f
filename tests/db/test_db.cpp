#include "dbfixture.h"

#include "data/controls/dbmodel.h"
#include "data/dbtraffic.h"
#include "platform/ini.h"
#include "schema/tabelas.h"
#include "support/discocheio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <limits>
#include <functional>
#include <tuple>


using namespace plat;

TEST_F(DbTest, NameFormsOpenTheSameTableAndFieldNamesIgnoreCase)
{
    Database db(folder);
    TableDef def = cargosDef();
    def.name = QStringLiteral("CADFUN.db");
    db.createTable(def);
    {
        Table t(folder, QStringLiteral("CADFUN.db"));
        t.open();
        t.append();
        t.fieldByName("cod_cargos").setAsInteger(7);
        t.fieldByName("Nome").setAsString(QStringLiteral("Ana"));
        t.post();
    }
    for (const char* name : {"CadFun.db", "CADFUN.DB", "cadfun", "c:\\DADOS\\cadfun.db"}) {
        SCOPED_TRACE(name);
        Table t(folder, QString::fromUtf8(name));
        t.open();
        EXPECT_EQ(t.recordCount(), 1);
        EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("Ana"));
        EXPECT_TRUE(db.tableExists(QString::fromUtf8(name)));
    }
    // The layer's own tables never show.
    EXPECT_EQ(db.tableNames(), QStringList{QStringLiteral("CADFUN")});
    Table missing(folder, QStringLiteral("NADA.db"));
    EXPECT_THROW(missing.open(), DbError);
    Table t(folder, QStringLiteral("cadfun"));
    t.open();
    EXPECT_THROW(t.fieldByName("SEMCAMPO"), DbError);
}

TEST_F(DbTest, KeyViolationStoresNothing)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS.db"));
    t.open();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(5);
    t.fieldByName("NOME").setAsString(QStringLiteral("Primeiro"));
    t.post();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(5);
    t.fieldByName("NOME").setAsString(QStringLiteral("Segundo"));
    EXPECT_THROW(t.post(), KeyViolation);
    EXPECT_EQ(t.state(), DataSetState::Insert);
    t.cancel();
    EXPECT_EQ(t.recordCount(), 1);
    ASSERT_TRUE(t.findKey({{"COD_CARGOS", 5}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("Primeiro"));

    // A blank key is a key like any other: the second blank one violates it too.
    for (int i = 0; i < 2; ++i) {
        t.append();
        t.fieldByName("NOME").setAsString(QStringLiteral("Sem código"));
        if (i == 0) t.post();
        else EXPECT_THROW(t.post(), KeyViolation);
    }
    t.cancel();
    EXPECT_EQ(t.recordCount(), 2);

    // An edit that moves a row onto an existing key is refused as well.
    ASSERT_TRUE(t.findKey({{"COD_CARGOS", 5}}));
    t.first();
    t.edit();
    t.fieldByName("COD_CARGOS").setAsInteger(5);
    EXPECT_THROW(t.post(), KeyViolation);
    t.cancel();
}

TEST_F(DbTest, EditsWriteAndCancelTheFieldsTheySetInAnyOrder)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS.db"));
    t.open();
    for (int cod : {1, 2}) {
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(cod);
        t.fieldByName("NOME").setAsString(QStringLiteral("Cargo %1").arg(cod));
        t.fieldByName("SALARIO").setAsFloat(1000 * cod);
        t.fieldByName("QTD").setAsInteger(cod);
        t.post();
    }
    // NOME|SALARIO|QTD of a row, as the cursor holds it or as stored (read by a cursor of its own).
    const auto held = [](Table& c) {
        return c.fieldByName("NOME").asString() + u'|' + c.fieldByName("SALARIO").asString() + u'|' + c.fieldByName("QTD").asString();
    };
    const auto stored = [&](int cod) {
        Table r(folder, QStringLiteral("CARGOS.db"));
        r.open();
        return r.findKey({{"COD_CARGOS", cod}}) ? held(r) : QString();
    };
    ASSERT_TRUE(t.findKey({{"COD_CARGOS", 1}}));
    // Fields set out of their order, one twice, one to the value it holds: cancel gives each back.
    t.edit();
    t.fieldByName("QTD").setAsInteger(9);
    t.fieldByName("NOME").setAsString(QStringLiteral("X"));
    t.fieldByName("NOME").setAsString(QStringLiteral("Y"));
    t.fieldByName("SALARIO").setAsFloat(1000);
    t.cancel();
    EXPECT_EQ(held(t), QStringLiteral("Cargo 1|1000|1"));
    // The same fields set in either order go to their own columns; a field set to the value it
    // holds is not written, and another set of fields is written as well.
    const struct {
        std::vector<std::pair<const char*, QVariant>> sets;
        const char* expected;
    } edits[] = {
        {{{"NOME", QStringLiteral("Novo")}, {"QTD", 5}}, "Novo|1000|5"},
        {{{"QTD", 7}, {"NOME", QStringLiteral("Revisto")}}, "Revisto|1000|7"},
        {{{"SALARIO", 1500.5}, {"NOME", QStringLiteral("Revisto")}, {"QTD", 7}}, "Revisto|1500,5|7"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.expected);
        t.edit();
        for (const auto& [name, v] : e.sets) t.fieldByName(QString::fromLatin1(name)).setValue(v);
        t.post();
        EXPECT_EQ(held(t), QString::fromUtf8(e.expected));
        EXPECT_EQ(stored(1), QString::fromUtf8(e.expected));
    }
    // An insert given up goes back to the row the cursor stood on, as the edits left it.
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(3);
    t.fieldByName("NOME").setAsString(QStringLiteral("Nunca"));
    t.cancel();
    EXPECT_EQ(t.fieldByName("COD_CARGOS").asInteger(), 1);
    EXPECT_EQ(held(t), QStringLiteral("Revisto|1500,5|7"));
    EXPECT_EQ(stored(2), QStringLiteral("Cargo 2|2000|2"));
    EXPECT_EQ(stored(3), QString());
}

TEST_F(DbTest, EqualRowsWithoutKeyAreEditedAndDeletedOneByOne)
{
    Database(folder).createTable(bancoDef());
    Table t(folder, QStringLiteral("BANCO.db"));
    t.open();
    for (int i = 0; i < 2; ++i) {
        t.append();
        t.fieldByName("COD_BANCO").setAsString(QStringLiteral("001"));
        t.fieldByName("NOME").setAsString(QStringLiteral("Banco"));
        t.post();
    }
    EXPECT_EQ(t.recordCount(), 2);
    t.first();
    t.edit();
    t.fieldByName("NOME").setAsString(QStringLiteral("Alterado"));
    t.post();
    QStringList names;
    for (t.first(); !t.eof(); t.next()) names << t.fieldByName("NOME").asString();
    EXPECT_EQ(names, (QStringList{"Alterado", "Banco"}));

    t.first();
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("Banco"));
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
}

TEST_F(DbTest, BlankValuesAreNullAndTrailingBlanksStay)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(1);
    t.fieldByName("NOME").setAsString(QString());
    t.post();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(2);
    t.fieldByName("NOME").setAsString(QStringLiteral("AB  "));
    t.post();

    ASSERT_TRUE(t.findKey({{"COD_CARGOS", "1"}}));
    EXPECT_TRUE(t.fieldByName("NOME").isNull());
    EXPECT_EQ(t.fieldByName("NOME").asString(), QString());
    EXPECT_TRUE(t.fieldByName("SALARIO").isNull());
    EXPECT_EQ(t.fieldByName("SALARIO").asFloat(), 0.0);
    EXPECT_EQ(t.fieldByName("QTD").asInteger(), 0);
    EXPECT_EQ(t.fieldByName("DATA").asDate(), QDate(1899, 12, 30));
    EXPECT_EQ(t.fieldByName("DATA").asString(), QString());
    EXPECT_FALSE(t.fieldByName("ATIVO").asBoolean());
    ASSERT_TRUE(t.findKey({{"COD_CARGOS", 2}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("AB  "));

    Query q(folder);
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM CARGOS WHERE NOME IS NULL"));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
}

// An empty text that SQL stored (the layer's own writes store NULL) reads the same on every row
// of a walk, first one included: a blank that comes before any other text is no NULL either.
TEST_F(DbTest, AnEmptyTextStoredBySqlReadsTheSameOnEveryRow)
{
    Database(folder).createTable(bancoDef());
    Query w(folder);
    w.setSql(QStringLiteral("INSERT INTO BANCO (COD_BANCO, NOME) VALUES ('1', ''), ('2', ''), ('3', NULL)"));
    EXPECT_EQ(w.execSQL(), 3);
    Table t(folder, QStringLiteral("BANCO"));
    t.open();
    QStringList lidos;
    for (t.first(); !t.eof(); t.next())
        lidos << t.fieldByName("COD_BANCO").asString() + (t.fieldByName("NOME").isNull() ? u'-' : u'=') + t.fieldByName("NOME").asString();
    EXPECT_EQ(lidos, (QStringList{"1=", "2=", "3-"}));
}

// A statement run again reads its rows as it did the first time (a server hands them over in
// another form once it knows the columns): every type at its limits, a blank, a computed value;
// also a range read in the round trip of another cursor's lock.
TEST_F(DbTest, ValuesReadTheSameOnEveryRunOfAStatement)
{
    Database(folder).createTable(cargosDef());
    Database(folder).createTable(pessoaDef());
    {
        Table p(folder, QStringLiteral("PESSOA"));
        p.open();
        p.append();
        p.fieldByName("CODIGO").setAsString(QStringLiteral("000001"));
        p.post();
    }
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    struct Linha { int cod; const char* nome; double salario; QDate data; bool ativo; qint64 qtd; };
    const Linha linhas[] = {{-32768, "Ação ", -0.1, QDate(1900, 1, 1), true, -2147483647 - 1},
                            {0, "", 1e20, QDate(), false, 0},
                            {32767, "x", 1234567.8912, QDate(2026, 12, 31), true, 2147483647}};
    for (const Linha& l : linhas) {
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(l.cod);
        t.fieldByName("NOME").setAsString(QString::fromUtf8(l.nome));
        t.fieldByName("SALARIO").setAsFloat(l.salario);
        t.fieldByName("DATA").setAsDate(l.data);
        t.fieldByName("ATIVO").setAsBoolean(l.ativo);
        t.fieldByName("QTD").setAsInteger(l.qtd);
        t.post();
    }
    Query q(folder);
    q.setSql(QStringLiteral("SELECT sum(QTD) AS S, avg(SALARIO) AS M, count(*) AS N, max(COD_CARGOS) > 0 AS P FROM CARGOS"));
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        size_t i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            ASSERT_LT(i, std::size(linhas));
            const Linha& l = linhas[i];
            EXPECT_EQ(t.fieldByName("COD_CARGOS").value(), QVariant(qint64(l.cod)));
            EXPECT_EQ(t.fieldByName("NOME").asString(), QString::fromUtf8(l.nome));
            EXPECT_EQ(t.fieldByName("SALARIO").value(), QVariant(l.salario));
            EXPECT_EQ(t.fieldByName("DATA").asDate(), l.data.isValid() ? l.data : QDate(1899, 12, 30));
            EXPECT_EQ(t.fieldByName("ATIVO").value(), QVariant(qint64(l.ativo)));
            EXPECT_EQ(t.fieldByName("QTD").value(), QVariant(l.qtd));
        }
        EXPECT_EQ(i, std::size(linhas));
        {
            WriteBatch lote(folder);
            Table dono(folder, QStringLiteral("PESSOA")), faixa(folder, QStringLiteral("CARGOS"));
            dono.open();
            faixa.open();
            const FieldValues de = {{"COD_CARGOS", -32768}}, ate = {{"COD_CARGOS", 32767}};
            faixa.setRangeAfterNextLock(de, ate);
            dono.first();
            dono.edit();
            const long long idas = serverTraffic().roundTrips;
            faixa.setRange(de, ate);
            size_t j = 0;
            for (; !faixa.eof(); faixa.next(), ++j) {
                ASSERT_LT(j, std::size(linhas));
                const Linha& l = linhas[j];
                EXPECT_EQ(faixa.fieldByName("COD_CARGOS").value(), QVariant(qint64(l.cod)));
                EXPECT_EQ(faixa.fieldByName("NOME").asString(), QString::fromUtf8(l.nome));
                EXPECT_EQ(faixa.fieldByName("SALARIO").value(), QVariant(l.salario));
                EXPECT_EQ(faixa.fieldByName("QTD").value(), QVariant(l.qtd));
            }
            EXPECT_EQ(j, std::size(linhas));
            if (onServer()) EXPECT_EQ(serverTraffic().roundTrips - idas, 0);   // the rows came with the lock
            dono.cancel();
        }
        q.open();
        EXPECT_EQ(q.fieldByName("S").asInteger(), -1);
        EXPECT_DOUBLE_EQ(q.fieldByName("M").asFloat(), (-0.1 + 1e20 + 1234567.8912) / 3);
        EXPECT_EQ(q.fieldByName("N").value(), QVariant(qint64(3)));
        EXPECT_EQ(q.fieldByName("P").asInteger(), 1);
        q.close();
    }
}

// Dates come back as stored and show as dd/mm/yyyy, at the ends of the calendar too; a text
// that is no stored date (a converted folder may hold one) reads as the date parser reads it.
TEST_F(DbTest, DatesReadBackAndShowAsStored)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    const std::pair<QDate, const char*> datas[] = {{QDate(2026, 12, 31), "31/12/2026"}, {QDate(2024, 2, 29), "29/02/2024"},
                                                   {QDate(1000, 1, 1), "01/01/1000"},   {QDate(999, 6, 7), "07/06/0999"},
                                                   {QDate(9999, 12, 31), "31/12/9999"}};
    int cod = 0;
    for (const auto& [data, texto] : datas) {
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(++cod);
        t.fieldByName("DATA").setAsDate(data);
        t.post();
    }
    cod = 0;
    for (const auto& [data, texto] : datas) {
        SCOPED_TRACE(texto);
        ASSERT_TRUE(t.findKey({{"COD_CARGOS", ++cod}}));
        EXPECT_EQ(t.fieldByName("DATA").asDate(), data);
        EXPECT_EQ(t.fieldByName("DATA").asString(), QString::fromLatin1(texto));
    }
    if (onServer()) return;   // the server keeps no text in a date column
    t.close();
    Query q(folder);
    const char* textos[] = {"2020-02-30", "2020-1-05", " 2020-01-05", "0000-01-01", "2020/01/05", "20a0-01-05", "2020-01-05x"};
    for (const char* texto : textos) {
        SCOPED_TRACE(texto);
        q.setSql(QStringLiteral("UPDATE CARGOS SET DATA = :D WHERE COD_CARGOS = 1"));
        q.setParam(QStringLiteral("D"), QString::fromLatin1(texto));
        q.execSQL();
        t.open();
        ASSERT_TRUE(t.findKey({{"COD_CARGOS", 1}}));
        const QDate lida = QDate::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(t.fieldByName("DATA").asDate(), lida);
        EXPECT_EQ(t.fieldByName("DATA").asString(), lida.toString(QStringLiteral("dd/MM/yyyy")));
        t.close();
    }
}

TEST_F(DbTest, SizesAndRangesAreEnforced)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    t.append();
    EXPECT_THROW(t.fieldByName("NOME").setAsString(QString(31, u'x')), DbError);
    EXPECT_THROW(t.fieldByName("COD_CARGOS").setAsInteger(32768), DbError);
    EXPECT_THROW(t.fieldByName("QTD").setAsInteger(2147483648LL), DbError);
    EXPECT_THROW(t.fieldByName("COD_CARGOS").setAsString(QStringLiteral("abc")), DbError);
    EXPECT_NO_THROW(t.fieldByName("COD_CARGOS").setAsInteger(-32768));
    // A number field keeps 15 significant digits exactly and a money value up to
    // 922337203685477.5807: a text past either is refused, never stored as another number.
    const struct { const char* texto; const char* recusa; } numeros[] = {
        {"1234567890123456789", "não é um número válido"},
        {"12345678901234567,89", "não é um número válido"},
        {"1.0000000000000001", "não é um número válido"},
        {"922337203685478", "fora dos limites"},
        {"-999999999999999", "fora dos limites"},
        {"1e300", "fora dos limites"},
        {"123456789012,345", nullptr},
        {"922337203685477", nullptr},
        {"0,00000000000000000001", nullptr},
        {"1,50000000000000000000", nullptr},
    };
    for (const auto& n : numeros) {
        try {
            t.fieldByName("SALARIO").setAsString(QString::fromLatin1(n.texto));
            EXPECT_EQ(n.recusa, nullptr) << n.texto << " stored as " << t.fieldByName("SALARIO").asFloat();
        } catch (const DbError& e) {
            ASSERT_NE(n.recusa, nullptr) << n.texto << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(n.recusa))) << n.texto << ": " << e.text().toStdString();
        }
    }
    // The program's own numbers (a converted table's) may be larger; never infinite.
    EXPECT_THROW(t.fieldByName("SALARIO").setValue(std::numeric_limits<double>::infinity()), DbError);
    EXPECT_NO_THROW(t.fieldByName("SALARIO").setValue(1e18));
    t.fieldByName("SALARIO").setAsString(QStringLiteral("123456789012,345"));
    EXPECT_EQ(t.fieldByName("SALARIO").asFloat(), 123456789012.345);
    t.setTextOverflow(TextOverflow::Cut);
    t.fieldByName("NOME").setAsString(QString(29, u'x') + QStringLiteral("yz"));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QString(29, u'x') + QStringLiteral("y"));
    t.post();
    // The limits hold for SQL writes too.
    Query q(folder);
    q.setSql(QStringLiteral("UPDATE CARGOS SET COD_CARGOS = 40000"));
    EXPECT_THROW(q.execSQL(), DbError);
}

// Texts go to the store whole, in the table's writes and in its updates: at the size limit,
// with accents, and (SQLite only: the server's text holds no NUL) with a NUL inside.
TEST_F(DbTest, TextsAreStoredWholeAtTheirSizeLimit)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    std::vector<QString> textos = {QString(30, u'x'), QString(29, u'x') + QString::fromUtf8("ç"), QStringLiteral("AB")};
    if (!onServer()) textos.push_back(QStringLiteral("A") + QChar(0) + QStringLiteral("B"));
    for (size_t i = 0; i < textos.size(); ++i) {
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(int(i) + 1);
        t.fieldByName("NOME").setAsString(QStringLiteral("antes"));
        t.post();
        t.edit();
        t.fieldByName("NOME").setAsString(textos[i]);
        t.post();
    }
    for (size_t i = 0; i < textos.size(); ++i) {
        Table r(folder, QStringLiteral("CARGOS"));
        r.open();
        ASSERT_TRUE(r.findKey({{"COD_CARGOS", int(i) + 1}}));
        EXPECT_EQ(r.fieldByName("NOME").asString(), textos[i]) << i;
        Query q(folder);
        q.setSql(QStringLiteral("SELECT COD_CARGOS FROM CARGOS WHERE COD_CARGOS = :c AND NOME = :n"));
        q.setParam(QStringLiteral("c"), int(i) + 1);
        q.setParam(QStringLiteral("n"), textos[i]);
        q.open();
        EXPECT_FALSE(q.eof()) << i;
    }
}

TEST_F(DbTest, TextKeysCompareByteWise)
{
    TableDef d = pessoaDef();
    Database(folder).createTable(d);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    for (const char* k : {"31", "021", "3", "a", "B", "É"}) {
        t.append();
        t.fieldByName("CODIGO").setAsString(QString::fromUtf8(k));
        t.post();
    }
    QStringList order;
    for (t.first(); !t.eof(); t.next()) order << t.fieldByName("CODIGO").asString();
    EXPECT_EQ(order, (QStringList{"021", "3", "31", "B", "a", "É"}));
}

TEST_F(DbTest, WalkStaysCorrectWhileTheWalkerEditsAndInserts)
{
    Database(folder).createTable(ocorrencDef());
    Table t(folder, QStringLiteral("OCORRENC.db"));
    t.open();
    for (int f = 1; f <= 40; ++f)
        for (int h = 1; h <= 5; ++h)
            addOcorr(t, "2012", "03", "M", QStringLiteral("%1").arg(h * 10, 3, 10, QChar(u'0')),
                     QStringLiteral("%1").arg(f, 6, 10, QChar(u'0')), h);
    t.setIndexName(QStringLiteral("id_ocor_func"));

    // Edit a non-key field of every row while walking: each row once, in index order.
    QString prevKey;
    int visits = 0;
    bool inserted = false;
    for (t.first(); !t.eof(); t.next()) {
        ++visits;
        const QString key = t.fieldByName("CODFUN").asString() + t.fieldByName("HCODIGO").asString();
        EXPECT_LT(prevKey, key);
        prevKey = key;
        t.edit();
        t.fieldByName("VALOR").setAsFloat(t.fieldByName("VALOR").asFloat() * 2);
        t.post();
        if (!inserted && t.fieldByName("CODFUN").asString() == u"000010") {
            // A row that sorts ahead of the walker is reached later in the same walk.
            const QString here = t.fieldByName("HCODIGO").asString();
            addOcorr(t, "2012", "03", "M", "001", "000030", 99);
            inserted = true;
            ASSERT_TRUE(t.findKey({{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000010"}, {"HCODIGO", here}}));
        }
    }
    EXPECT_EQ(visits, 201);
    Query q(folder);
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM OCORRENC WHERE VALOR = 2 * CAST(HCODIGO AS INTEGER) / 10"));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 200);   // every original row doubled exactly once
    q.setSql(QStringLiteral("SELECT VALOR FROM OCORRENC WHERE CODFUN = '000030' AND HCODIGO = '001'"));
    q.open();
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 198.0);

    // After a key edit, Next goes to the first row whose key follows the new key.
    ASSERT_TRUE(t.findKey({{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000001"}}));
    t.edit();
    t.fieldByName("CODFUN").setAsString(QStringLiteral("000020"));
    t.fieldByName("HCODIGO").setAsString(QStringLiteral("025"));
    t.post();
    t.next();
    EXPECT_EQ(t.fieldByName("CODFUN").asString(), QStringLiteral("000020"));
    EXPECT_EQ(t.fieldByName("HCODIGO").asString(), QStringLiteral("030"));
}

TEST_F(DbTest, FindNearestLandsOnTheNextKeyAndRangesBoundTheWalk)
{
    Database(folder).createTable(ocorrencDef());
    Table t(folder, QStringLiteral("OCORRENC"));
    t.open();
    addOcorr(t, "2012", "03", "M", "001", "000001", 1);
    addOcorr(t, "2012", "03", "M", "002", "000001", 2);
    addOcorr(t, "2012", "03", "M", "001", "000003", 3);
    addOcorr(t, "2012", "04", "M", "001", "000001", 4);
    t.setIndexName(QStringLiteral("id_ocor_func"));
    EXPECT_EQ(t.indexFieldNames().size(), 5);

    // Employee 2 has no row in the period: the nearest row is employee 3's.
    t.findNearest({{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000002"}});
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.fieldByName("CODFUN").asString(), QStringLiteral("000003"));
    // Past the last key: end of file.
    t.findNearest({{"OCORRANO", "2013"}});
    EXPECT_TRUE(t.eof());
    // FindKey that misses leaves the cursor where it was.
    t.first();
    EXPECT_FALSE(t.findKey({{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000002"}}));
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 1.0);
    EXPECT_THROW(t.findKey({{"HCODIGO", "001"}}), DbError);   // not leading the index

    FieldValues emp1 = {{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000001"}};
    t.setRange(emp1, emp1);
    EXPECT_EQ(t.recordCount(), 2);
    QList<double> vals;
    for (t.first(); !t.eof(); t.next()) vals << t.fieldByName("VALOR").asFloat();
    EXPECT_EQ(vals, (QList<double>{1, 2}));
    t.last();
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 2.0);
    t.prior();
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 1.0);
    t.prior();
    EXPECT_TRUE(t.bof());
    t.setRange({{"OCORRANO", "2012"}, {"OCORRMES", "03"}}, {{"OCORRANO", "2012"}, {"OCORRMES", "04"}});
    EXPECT_EQ(t.recordCount(), 4);
    t.setRange({{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000002"}},
               {{"OCORRANO", "2012"}, {"OCORRMES", "04"}});
    EXPECT_EQ(t.recordCount(), 2);
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 4);

    // Locate by any fields, with and without letter case.
    EXPECT_TRUE(t.locate({{"VALOR", 3.0}}));
    EXPECT_EQ(t.fieldByName("CODFUN").asString(), QStringLiteral("000003"));
    EXPECT_FALSE(t.locate({{"VALOR", 7.0}}));
}

TEST_F(DbTest, NullKeysWalkInOrder)
{
    Database(folder).createTable(bancoDef());
    TableDef d = bancoDef();
    d.name = QStringLiteral("BANCO2");
    IndexDef ix;
    ix.name = QStringLiteral("por nome");
    ix.fields = QStringList{"NOME", "COD_BANCO"};
    d.indexes.push_back(ix);
    Database(folder).createTable(d);
    Table t(folder, QStringLiteral("BANCO2"));
    t.open();
    const std::vector<std::pair<const char*, const char*>> rows = {{"2", "X"}, {"1", ""}, {"", ""}, {"3", "X"}, {"", "A"}};
    for (auto [c, n] : rows) {
        t.append();
        t.fieldByName("COD_BANCO").setAsString(QString::fromUtf8(c));
        t.fieldByName("NOME").setAsString(QString::fromUtf8(n));
        t.post();
    }
    t.setIndexName(QStringLiteral("por nome"));
    QStringList fwd, back;
    for (t.first(); !t.eof(); t.next()) fwd << t.fieldByName("NOME").asString() + u'/' + t.fieldByName("COD_BANCO").asString();
    for (t.last(); !t.bof(); t.prior()) back.prepend(t.fieldByName("NOME").asString() + u'/' + t.fieldByName("COD_BANCO").asString());
    EXPECT_EQ(fwd, (QStringList{"/", "/1", "A/", "X/2", "X/3"}));
    EXPECT_EQ(back, fwd);
    EXPECT_THROW(t.setIndexName(QStringLiteral("por  nome")), DbError);
}

// More rows than one read brings, keyed with blank parts, walked by the primary key and by an
// index that repeats its leading value: each row once, in order, both ways, also while the walk
// deletes rows under it.
TEST_F(DbTest, KeysWithBlankPartsWalkInOrderAcrossReadsBothWays)
{
    TableDef d;
    d.name = QStringLiteral("CHAVES");
    d.fields = {fd("A", FieldType::Alpha, 3), fd("B", FieldType::Alpha, 3), fd("V", FieldType::Long)};
    d.primaryKey = {"A", "B"};
    IndexDef ix;
    ix.name = QStringLiteral("por valor");
    ix.fields = QStringList{"V", "A", "B"};
    d.indexes.push_back(ix);
    Database(folder).createTable(d);
    struct Linha { QString a, b; int v; };
    std::vector<Linha> linhas;
    for (int i = 0; i < 50; ++i)
        for (const char* b : {"", "b", "c"})
            linhas.push_back({i == 0 ? QString() : QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')), QString::fromLatin1(b),
                              int(linhas.size() * 37 % 7)});
    Table t(folder, QStringLiteral("CHAVES"));
    t.open();
    for (size_t k = 0; k < linhas.size(); ++k) {
        const Linha& l = linhas[k * 61 % linhas.size()];   // out of key order
        t.append();
        t.fieldByName("A").setAsString(l.a);
        t.fieldByName("B").setAsString(l.b);
        t.fieldByName("V").setAsInteger(l.v);
        t.post();
    }
    const auto nome = [&] { return t.fieldByName("A").asString() + u'/' + t.fieldByName("B").asString(); };
    const auto porChave = [](const Linha& x, const Linha& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); };
    const auto porValor = [](const Linha& x, const Linha& y) { return std::tie(x.v, x.a, x.b) < std::tie(y.v, y.a, y.b); };
    for (const QString& indice : {QString(), QStringLiteral("por valor")}) {
        std::vector<Linha> ordem = linhas;
        std::sort(ordem.begin(), ordem.end(), indice.isEmpty() ? +porChave : +porValor);
        QStringList esperado;
        for (const Linha& l : ordem) esperado << l.a + u'/' + l.b;
        t.setIndexName(indice);
        QStringList frente, tras;
        for (t.first(); !t.eof(); t.next()) frente << nome();
        for (t.last(); !t.bof(); t.prior()) tras.prepend(nome());
        EXPECT_EQ(frente, esperado) << indice.toStdString();
        EXPECT_EQ(tras, esperado) << indice.toStdString();
    }
    // Every fifth row deleted on the way: the cursor stands on the next one and goes on.
    QStringList vistos, restam;
    int n = 0;
    t.setIndexName(QString());
    for (t.first(); !t.eof();) {
        vistos << nome();
        if (++n % 5 == 0) t.deleteRecord();
        else t.next();
    }
    for (t.first(); !t.eof(); t.next()) restam << nome();
    EXPECT_EQ(vistos.size(), int(linhas.size()));
    EXPECT_EQ(restam.size(), int(linhas.size()) - int(linhas.size()) / 5);
    t.findNearest({{"A", QString()}, {"B", QStringLiteral("c")}});
    EXPECT_EQ(nome(), QStringLiteral("/c"));
    t.next();
    EXPECT_EQ(nome(), QStringLiteral("a01/"));
}

TEST_F(DbTest, AutoIncEndsACompositeKeyAndDescendingIndexesWalkBackwards)
{
    TableDef d;
    d.name = QStringLiteral("LogSys_03_2012");
    d.fields = {fd("Filial", FieldType::Long), fd("Janela", FieldType::Alpha, 60), fd("AutoInc", FieldType::AutoInc),
                fd("Log", FieldType::Alpha, 250)};
    d.primaryKey = {"Filial", "Janela", "AutoInc"};
    IndexDef ix;
    ix.name = QStringLiteral("desc");
    ix.fields = QStringList{"AutoInc"};
    ix.descending = true;
    d.indexes.push_back(ix);
    Database(folder).createTable(d);
    for (int round = 0; round < 2; ++round) {
        Table t(folder, QStringLiteral("LogSys_03_2012.db"));
        t.open();
        for (int i = 0; i < 2; ++i) {
            t.append();
            t.fieldByName("Filial").setAsInteger(1);
            t.fieldByName("Janela").setAsString(QStringLiteral("foCadBancos"));
            t.post();
            EXPECT_EQ(t.fieldByName("AutoInc").asInteger(), round * 2 + i + 1);
        }
    }
    Table t(folder, QStringLiteral("LogSys_03_2012.db"));
    t.setIndexName(QStringLiteral("desc"));
    t.open();
    QList<qint64> order;
    for (; !t.eof(); t.next()) order << t.fieldByName("AutoInc").asInteger();
    EXPECT_EQ(order, (QList<qint64>{4, 3, 2, 1}));
    t.findNearest({{"AutoInc", 3}});
    EXPECT_EQ(t.fieldByName("AutoInc").asInteger(), 3);
}

TEST_F(DbTest, TableDefinitionsRoundTrip)
{
    Database db(folder);
    const TableDef d = ocorrencDef();
    db.createTable(d);
    EXPECT_THROW(db.createTable(d), DbError);
    const TableDef back = db.tableDef(QStringLiteral("ocorrenc.db"));
    ASSERT_EQ(back.fields.size(), d.fields.size());
    EXPECT_EQ(back.fields[1].displayLabel, QStringLiteral("Mês"));
    EXPECT_EQ(back.fields[0].size, 4);
    EXPECT_EQ(back.primaryKey, d.primaryKey);
    ASSERT_EQ(back.indexes.size(), 1u);
    EXPECT_EQ(back.indexes[0].fields, d.indexes[0].fields);

    // A table component with its own definitions, as a work table in another folder.
    Table tmp;
    tmp.setTableName(QStringLiteral("c:\\dados\\tmp\\Holerite.db"));
    tmp.defs() = bancoDef();
    EXPECT_THROW(tmp.createTable(), DbError);   // no folder
    forceDirectories(QStringLiteral("c:\\dados\\tmp"));
    tmp.createTable();
    tmp.open();
    EXPECT_EQ(tmp.fieldCount(), 2);
    tmp.close();
    tmp.deleteTable();
    EXPECT_FALSE(Database(QStringLiteral("c:\\dados\\tmp")).tableExists(QStringLiteral("Holerite")));

    db.dropTable(QStringLiteral("OCORRENC.DB"));
    EXPECT_FALSE(db.tableExists(QStringLiteral("OCORRENC")));
    EXPECT_THROW(db.dropTable(QStringLiteral("OCORRENC")), DbError);
    EXPECT_EQ(fieldTypeCode(FieldType::AutoInc), QStringLiteral("+"));
}

// A connection in use keeps its backend while handles come and go on it; the server settings
// are read again by the folder's next connection. Also a folder gone meanwhile is found gone.
TEST_F(DbTest, SqliteOnly_ServerSettingsReachTheNextConnectionNotTheOneInUse)
{
    if (onServer()) GTEST_SKIP() << "a folder that starts on SQLite";
    Database(folder).createTable(bancoDef());
    const auto contagem = [&] {
        Query q(folder);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM BANCO"));
        q.open();
        return q.field(0).asInteger();
    };
    {
        Table t(folder, QStringLiteral("BANCO.db"));
        t.open();
        t.append();
        t.fieldByName("NOME").setAsString(QStringLiteral("Caixa"));
        t.post();
        // The folder moves to a server that nobody can reach.
        writeHostFile(prefix.host(QStringLiteral("c/Paymora/Servidor.ini")),
                      "[Servidor]\r\nConexao=host=/nenhum port=1\r\nPastas=C:\\DADOS\r\n");
        EXPECT_EQ(contagem(), 1);
        WriteBatch lote(folder);
        t.append();
        t.fieldByName("NOME").setAsString(QStringLiteral("Banco"));
        t.post();
        EXPECT_EQ(contagem(), 2);
        lote.commit();
    }
    EXPECT_THROW(contagem(), DbError);
    QFile::remove(prefix.host(QStringLiteral("c/Paymora/Servidor.ini")));
    EXPECT_EQ(contagem(), 2);

    forceDirectories(QStringLiteral("c:\\outra"));
    Database(QStringLiteral("c:\\outra")).createTable(bancoDef());
    Table aberta(QStringLiteral("c:\\outra"), QStringLiteral("BANCO.db"));
    aberta.open();
    ASSERT_TRUE(QDir(prefix.host(QStringLiteral("c/outra"))).removeRecursively());
    Query q(QStringLiteral("c:\\outra"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM BANCO"));
    EXPECT_THROW(q.open(), DbError);
}

// The setting as a URI with a password in it: the password is dropped (the server takes the
// one of libpq's own sources, here PGPASSWORD), and the layer's options reach the connection
// all the same.
TEST_F(DbTest, ServerOnly_AConnectionUriWithAPasswordConnectsWithoutIt)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString banco = server->conninfo().section(u'=', 1);
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    const QString uri = QStringLiteral("postgresql://%1:senha-errada@%2:%3/%4?sslmode=prefer")
                            .arg(qEnvironmentVariable("PGUSER", QStringLiteral("postgres")),
                                 host.startsWith(u'/') ? QStringLiteral("localhost") : host,
                                 qEnvironmentVariable("PGPORT", QStringLiteral("5432")), banco);
    writeHostFile(prefix.host(QStringLiteral("c/Paymora/Servidor.ini")),
                  QStringLiteral("[Servidor]\r\nConexao=%1\r\nPastas=C:\\URI\r\n").arg(uri).toUtf8());
    forceDirectories(QStringLiteral("c:\\uri"));
    Database(QStringLiteral("c:\\uri")).createTable(bancoDef());
    EXPECT_EQ(server->exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'c__uri_' AND tablename = 'banco'")),
              QByteArray("1"));
}

// A password file that others may read is passed over by libpq with a warning on standard
// error only: the failed connection says so, naming the file and its mode.
TEST_F(DbTest, ServerOnly_APasswordFileOthersMayReadIsNamedWhenTheConnectionFails)
{
    if (!onServer() || qEnvironmentVariableIsEmpty("PGPASSWORD")) GTEST_SKIP() << "a server that asks for a password";
    const QByteArray senha = qgetenv("PGPASSWORD"), arquivoAntes = qgetenv("PGPASSFILE");
    const QString arquivo = prefix.host(QStringLiteral("pgpass"));
    writeHostFile(arquivo, "*:*:*:*:" + senha + "\n");
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", QFile::encodeName(arquivo));
    QString erro;
    forceDirectories(QStringLiteral("c:\\dados\\senha"));
    try {
        Database(QStringLiteral("c:\\dados\\senha")).createTable(bancoDef());
    } catch (const DbError& e) {
        erro = e.text();
    }
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    bool depois = false;
    try {
        depois = Database(QStringLiteral("c:\\dados\\senha")).tableNames().isEmpty();
    } catch (const DbError& e) {
        ADD_FAILURE() << e.what();
    }
    qputenv("PGPASSWORD", senha);
    if (arquivoAntes.isEmpty()) qunsetenv("PGPASSFILE");
    else qputenv("PGPASSFILE", arquivoAntes);
    EXPECT_TRUE(erro.contains(QLatin1String("no password supplied"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QString::fromUtf8("o arquivo de senhas %1 não é usado porque outros podem lê-lo (modo 0644)").arg(arquivo)))
        << erro.toStdString();
    EXPECT_TRUE(depois);
}

TEST_F(DbTest, RepointingAnAliasClosesOpenDataSets)
{
    forceDirectories(QStringLiteral("c:\\outra"));
    IniFile(Aliases::iniPath()).writeString(QStringLiteral("Aliases"), QStringLiteral("Folha"), folder);
    Database(QStringLiteral("Folha")).createTable(bancoDef());
    Database(QStringLiteral("c:\\outra")).createTable(bancoDef());
    EXPECT_TRUE(Aliases::exists(QStringLiteral("FOLHA")));

    auto t = std::make_unique<Table>(QStringLiteral("Folha"), QStringLiteral("BANCO.db"));
    t->open();
    t->append();
    t->fieldByName("NOME").setAsString(QStringLiteral("pasta dados"));
    t->post();
    Query q(QStringLiteral("Folha"));
    q.setSql(QStringLiteral("SELECT * FROM \"BANCO.db\""));
    q.open();
    Table gone(QStringLiteral("Folha"), QStringLiteral("BANCO"));
    gone.open();

    Aliases::setPath(QStringLiteral("Folha"), QStringLiteral("c:\\outra"));
    EXPECT_FALSE(t->active());
    EXPECT_FALSE(q.active());
    EXPECT_THROW(t->next(), ClosedDataSet);
    EXPECT_THROW(t->fieldByName("NOME"), ClosedDataSet);
    EXPECT_THROW(q.recordCount(), ClosedDataSet);
    t.reset();                  // a data set destroyed after the close leaves nothing behind
    gone.open();                // reopened on the new folder
    EXPECT_EQ(gone.recordCount(), 0);
    EXPECT_EQ(Aliases::path(QStringLiteral("folha")), QStringLiteral("c:\\outra"));
    Aliases::setPath(QStringLiteral("Folha"), folder);
}

TEST_F(DbTest, DisplayTextAndGridModel)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(5);
    t.fieldByName("SALARIO").setAsFloat(1234.5);
    t.fieldByName("DATA").setAsDate(QDate(2012, 3, 15));
    t.fieldByName("ATIVO").setAsBoolean(true);
    t.post();
    t.append();
    t.fieldByName("COD_CARGOS").setAsInteger(0);
    t.fieldByName("SALARIO").setAsString(QStringLiteral("0,1"));
    t.post();
    ASSERT_TRUE(t.findKey({{"COD_CARGOS", 5}}));
    EXPECT_EQ(t.fieldByName("COD_CARGOS").displayText(), QStringLiteral("005"));
    EXPECT_EQ(t.fieldByName("COD_CARGOS").asString(), QStringLiteral("5"));
    EXPECT_EQ(t.fieldByName("SALARIO").displayText(), QStringLiteral("1234,5"));
    EXPECT_EQ(t.fieldByName("DATA").displayText(), QStringLiteral("15/03/2012"));
    EXPECT_EQ(t.fieldByName("NOME").displayLabel(), QStringLiteral("Descrição"));
    EXPECT_EQ(t.fieldByName("ATIVO").displayLabel(), QStringLiteral("ATIVO"));

    FieldDef money = fd("V", FieldType::Number, 0, "", "#,##0.00");
    EXPECT_EQ(formatFieldValue(money, 1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(formatFieldValue(money, -0.5), QStringLiteral("-0,50"));
    // Without a format a number shows the decimal it stands for, never the binary rest of the
    // double (9999999999999.99 is stored as 9999999999999.990234375).
    const FieldDef plain = fd("P", FieldType::Number, 0, "");
    const struct {
        double valor;
        const char* texto;
    } numeros[] = {
        {9999999999999.99, "9999999999999,99"}, {520.93, "520,93"},       {0.1 + 0.2, "0,3"},
        {12345678.1234, "12345678,1234"},        {1e15, "1000000000000000"}, {-0.00001, "-0,00001"},
        {-0.0, "0"},
    };
    for (const auto& n : numeros) EXPECT_EQ(formatFieldValue(plain, n.valor), QString::fromLatin1(n.texto)) << n.texto;

    DataSetModel m;
    m.refresh(t);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 6);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("000"));
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), QStringLiteral("0,1"));
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), QString());
    EXPECT_EQ(m.data(m.index(1, 3)).toString(), QStringLiteral("15/03/2012"));

    Query q(folder);
    q.setSql(QStringLiteral("SELECT COD_CARGOS, SALARIO * 2 AS DOBRO FROM \"CARGOS.db\" ORDER BY COD_CARGOS DESC"));
    q.open();
    m.refresh(q);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("005"));
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("2469"));
}

TEST_F(DbTest, ChangesByAnotherCursorAreSeenByTheWalkAndByEdit)
{
    Database(folder).createTable(pessoaDef());
    Table a(folder, QStringLiteral("PESSOA"));
    Table b(folder, QStringLiteral("PESSOA"));
    a.open();
    for (int i = 1; i <= 5; ++i) {
        a.append();
        a.fieldByName("CODIGO").setAsString(QString::number(i));
        a.fieldByName("NOME").setAsString(QStringLiteral("velho"));
        a.post();
    }
    a.first();                   // reads rows ahead
    b.open();
    ASSERT_TRUE(b.findKey({{"CODIGO", "2"}}));
    b.edit();
    b.fieldByName("NOME").setAsString(QStringLiteral("novo"));
    b.post();
    a.next();
    EXPECT_EQ(a.fieldByName("NOME").asString(), QStringLiteral("novo"));

    ASSERT_TRUE(b.findKey({{"CODIGO", "3"}}));
    a.next();                    // a stands on 3 with the old name...
    b.edit();
    b.fieldByName("NOME").setAsString(QStringLiteral("outro"));
    b.post();
    a.edit();                    // ...and edits what is stored now
    EXPECT_EQ(a.fieldByName("NOME").asString(), QStringLiteral("outro"));
    a.cancel();
    b.deleteRecord();            // b deletes 3 under a
    EXPECT_THROW(a.edit(), DbError);
    a.next();
    EXPECT_EQ(a.fieldByName("CODIGO").asString(), QStringLiteral("4"));
}

// A range read to its end in one go: the step past its last row reads nothing, yet a row
// added after it since is met.
TEST_F(DbTest, AWalkOfARangeReadToItsEndMeetsARowAddedAfterItsLastOne)
{
    Database(folder).createTable(ocorrencDef());
    Table w(folder, QStringLiteral("OCORRENC"));
    w.open();
    addOcorr(w, "2012", "03", "M", "001", "000001", 10);
    addOcorr(w, "2012", "03", "M", "002", "000001", 20);
    addOcorr(w, "2012", "03", "M", "001", "000002", 30);
    Table a(folder, QStringLiteral("OCORRENC"));
    a.setIndexName(QStringLiteral("id_ocor_func"));
    a.open();
    const FieldValues chave = {{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000001"}};
    a.setRange(chave, chave);
    a.next();
    EXPECT_EQ(a.fieldByName("HCODIGO").asString(), QStringLiteral("002"));
    a.next();
    EXPECT_TRUE(a.eof());
    addOcorr(w, "2012", "03", "M", "003", "000001", 40);
    a.next();
    ASSERT_FALSE(a.eof());
    EXPECT_EQ(a.fieldByName("HCODIGO").asString(), QStringLiteral("003"));
    a.next();
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.fieldByName("HCODIGO").asString(), QStringLiteral("003"));
}

TEST_F(DbTest, EmptyTableNeedsTheTableAloneAndDeclaredFieldsAreChecked)
{
    Database(folder).createTable(cargosDef());
    Table t(folder, QStringLiteral("CARGOS"));
    t.declareField(QStringLiteral("cod_cargos"), FieldType::Short);
    t.open();
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(i);
        t.post();
    }
    {
        Table other(folder, QStringLiteral("CARGOS"));
        other.open();
        EXPECT_THROW(t.emptyTable(), TableInUse);
    }
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
    Table again(folder, QStringLiteral("CARGOS"));
    EXPECT_NO_THROW(again.open());  // t went back to a shared hold

    // Switching a table to another folder: close, set the database, open.
    forceDirectories(QStringLiteral("c:\\outra"));
    Database(QStringLiteral("c:\\outra")).createTable(cargosDef());
    t.close();
    t.setDatabaseName(QStringLiteral("c:\\outra"));
    t.open();
    EXPECT_EQ(t.recordCount(), 0);

    Table wrongType(folder, QStringLiteral("CARGOS"));
    wrongType.declareField(QStringLiteral("NOME"), FieldType::Long);
    EXPECT_THROW(wrongType.open(), DbError);
    Table missing(folder, QStringLiteral("CARGOS"));
    missing.declareField(QStringLiteral("SEMCAMPO"), FieldType::Alpha);
    EXPECT_THROW(missing.open(), DbError);
    EXPECT_FALSE(missing.active());
}

// Two indexes of one table with the same fields are one index on the server. Each name walks,
// finds and bounds a range; the table check finds both while either is stored, so a folder
// made before, which stores both, checks and walks alike.
TEST_F(DbTest, IndexesWithTheSameFieldsAreOneOnTheServerAndBothNamesWork)
{
    TableDef d;
    d.name = QStringLiteral("GEMEOS");
    d.fields = {fd("A", FieldType::Alpha, 3), fd("B", FieldType::Alpha, 3), fd("V", FieldType::Long)};
    d.primaryKey = {"A"};
    for (const char* name : {"por b", "por b de novo", "por v"}) {
        IndexDef ix;
        ix.name = QString::fromLatin1(name);
        ix.fields = ix.name == u"por v" ? QStringList{"V"} : QStringList{"B", "A"};
        d.indexes.push_back(ix);
    }
    Database(folder).createTable(d);
    {
        Table t(folder, QStringLiteral("GEMEOS"));
        t.open();
        WriteBatch b(folder);
        for (int i = 0; i < 30; ++i) {
            t.append();
            t.fieldByName("A").setAsString(QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')));
            t.fieldByName("B").setAsString(QStringLiteral("b%1").arg(i * 7 % 30 % 5));
            t.fieldByName("V").setAsInteger(i);
            t.post();
        }
        b.commit();
    }
    const auto confere = [&](const char* ondeEstamos) {
        EXPECT_EQ(Database(folder).integrityCheck(), QStringList()) << ondeEstamos;
        Table t(folder, QStringLiteral("GEMEOS"));
        t.open();
        for (const QString& indice : {QStringLiteral("por b"), QStringLiteral("por b de novo")}) {
            t.setIndexName(indice);
            QStringList ordem;
            for (t.first(); !t.eof(); t.next()) ordem << t.fieldByName("B").asString() + u'/' + t.fieldByName("A").asString();
            QStringList esperado = ordem;
            esperado.sort();
            EXPECT_EQ(ordem.size(), 30) << indice.toStdString() << ondeEstamos;
            EXPECT_EQ(ordem, esperado) << indice.toStdString() << ondeEstamos;
            ASSERT_TRUE(t.findKey({{"B", QStringLiteral("b3")}, {"A", QStringLiteral("a09")}})) << indice.toStdString() << ondeEstamos;
            EXPECT_EQ(t.fieldByName("V").asInteger(), 9) << ondeEstamos;
            t.setRange({{"B", QStringLiteral("b1")}}, {{"B", QStringLiteral("b1")}});
            int linhas = 0;
            for (t.first(); !t.eof(); t.next()) ++linhas;
            EXPECT_EQ(linhas, 6) << indice.toStdString() << ondeEstamos;
            t.cancelRange();
        }
    };
    confere("");
    if (!onServer()) return;
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = serverSchema(folder);
    const auto guardados = [&] {
        return QString::fromUtf8(server->exec(QStringLiteral("SELECT string_agg(indexname, ';' ORDER BY indexname) FROM pg_indexes"
                                                             " WHERE schemaname = '%1' AND tablename = 'gemeos'").arg(schema)));
    };
    EXPECT_EQ(guardados(), QStringLiteral("gemeos$pk;gemeos$por b;gemeos$por v;gemeos_pkey"));
    // Without the one stored, both are missing.
    server->exec(QStringLiteral("ALTER INDEX \"%1\".\"gemeos$por b\" RENAME TO outro").arg(schema));
    EXPECT_EQ(Database(folder).integrityCheck(),
              (QStringList{QStringLiteral("Tabela GEMEOS: falta o índice por b"), QStringLiteral("Tabela GEMEOS: falta o índice por b de novo")}));
    // A folder made before stores both; either one serves.
    server->exec(QStringLiteral("ALTER INDEX \"%1\".outro RENAME TO \"gemeos$por b\";"
                                "CREATE INDEX \"gemeos$por b de novo\" ON \"%1\".gemeos (b NULLS FIRST, a NULLS FIRST)").arg(schema));
    confere(" (pasta de antes)");
    server->exec(QStringLiteral("DROP INDEX \"%1\".\"gemeos$por b\"").arg(schema));
    confere(" (pasta de antes, só o segundo)");
    // An index added with the same fields as one stored is not stored again.
    Database(folder).addIndex(QStringLiteral("GEMEOS"), IndexDef{QStringLiteral("por b outra vez"), {"B", "A"}});
    EXPECT_EQ(guardados(), QStringLiteral("gemeos$pk;gemeos$por b de novo;gemeos$por v;gemeos_pkey"));
    EXPECT_EQ(Database(folder).integrityCheck(), QStringList());
}

// A table just loaded has no row counts on the server until its maintenance gets to it: the
// first read of the connection counts them, whether a table or only a query reads it (a
// report's tables), so that the server plans the reads by real sizes from the start.
TEST_F(DbTest, ServerOnly_TheFirstReadOfALoadedTableCountsItsRowsForTheServer)
{
    if (!onServer()) GTEST_SKIP() << "the server's row counts";
    TableDef outra = pessoaDef();
    outra.name = QStringLiteral("OUTRA");
    Database(folder).createTable(pessoaDef());
    Database(folder).createTable(outra);
    for (const char* tabela : {"PESSOA", "OUTRA"}) {
        BulkAppend in(folder, QString::fromLatin1(tabela));
        for (int i = 0; i < 50; ++i) in.append({QString::number(i), QStringLiteral("NOME")});
        in.flush();
    }
    const QString esquema = serverSchema(folder);
    const auto contadas = [&](const char* tabela) {
        return testserver::Database::current()->exec(
            QStringLiteral("SELECT reltuples::int FROM pg_class WHERE oid = to_regclass('\"%1\".%2')").arg(esquema, QLatin1String(tabela)));
    };
    ASSERT_EQ(contadas("pessoa"), "-1");   // never counted
    ASSERT_EQ(contadas("outra"), "-1");
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    Query q(folder);
    q.setSql(QStringLiteral("SELECT o.NOME FROM OUTRA o WHERE o.CODIGO = :c"));
    q.setParam(QStringLiteral("c"), QStringLiteral("7"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("NOME"));
    EXPECT_EQ(contadas("pessoa"), "50");
    EXPECT_EQ(contadas("outra"), "50");
}

// The folder tool on a folder of this machine's SQLite says so instead of "nothing changed",
// which would tell the administrator that the tables are in the server's current form.
TEST_F(DbTest, TheLayoutToolSaysWhenTheFolderIsNotOnTheServer)
{
    Database(folder).createTable(pessoaDef());
    QProcess p;
    p.start(QStringLiteral(REORGANIZA_EXE), {folder});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString saida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (onServer()) {
        EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.startsWith(QStringLiteral("Nada mudou: "))) << saida.toStdString();
    } else {
        EXPECT_EQ(p.exitCode(), 1) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("não está no servidor"))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("Nada mudou"))) << saida.toStdString();
    }
}

// The events table on the server: a folder made by the older layout (fuller pages) checks and
// works as it is, and moves to the current layout in one step, refused while someone has the
// table open; what it holds, its orders and its key stay as they were.
TEST_F(DbTest, EventsTableOfTheOlderServerLayoutChecksAndMovesToTheCurrentOne)
{
    const TableDef* def = schema::findTable(QStringLiteral("OCORRENC"));
    ASSERT_NE(def, nullptr);
    if (onServer()) qputenv("PAYMORA_SERVER_OLD_LAYOUT", "1");
    Database(folder).createTable(*def);
    qunsetenv("PAYMORA_SERVER_OLD_LAYOUT");
    const auto linha = [](Table& t, int i, const char* item) {
        t.append();
        t.fieldByName("OCORRANO").setAsString(QStringLiteral("2026"));
        t.fieldByName("OCORRMES").setAsString(QStringLiteral("03"));
        t.fieldByName("TIPOFOLHA").setAsString(QStringLiteral("F"));
        t.fieldByName("HCODIGO").setAsString(QString::fromLatin1(item));
        t.fieldByName("CODFUN").setAsString(QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')));
        t.fieldByName("VALOR").setAsFloat(i);
        t.post();
    };
    {
        Table t(folder, QStringLiteral("OCORRENC"));
        t.open();
        WriteBatch b(folder);
        for (int i = 40; i > 0; --i) linha(t, i, i % 2 ? "001" : "002");
        b.commit();
    }
    const auto confere = [&](const char* ondeEstamos) {
        SCOPED_TRACE(ondeEstamos);
        EXPECT_EQ(Database(folder).integrityCheck(), QStringList());
        Table t(folder, QStringLiteral("OCORRENC"));
        t.open();
        t.setIndexName(QStringLiteral("id_ocor_func"));
        QStringList ordem;
        for (t.first(); !t.eof(); t.next()) ordem << t.fieldByName("CODFUN").asString();
        QStringList esperado = ordem;
        esperado.sort();
        EXPECT_EQ(ordem.size(), 40);
        EXPECT_EQ(ordem, esperado);
        t.setIndexName(QString());
        ASSERT_TRUE(t.findKey({{"OCORRANO", QStringLiteral("2026")}, {"OCORRMES", QStringLiteral("03")}, {"TIPOFOLHA", QStringLiteral("F")},
                               {"HCODIGO", QStringLiteral("002")}, {"CODFUN", QStringLiteral("000010")}}));
        EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 10.0);
        EXPECT_THROW(linha(t, 10, "002"), KeyViolation);
        t.cancel();
    };
    confere("como foi feita");
    if (!onServer()) {
        EXPECT_TRUE(Database(folder).moveToServerLayout().empty());
        return;
    }
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = serverSchema(folder);
    const auto guardados = [&] {
        return QString::fromUtf8(server->exec(QStringLiteral(
            "SELECT string_agg(c.relname || CASE WHEN i.indisunique THEN ' unique' ELSE '' END, ';' ORDER BY c.relname) || ' / ' ||"
            " (SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = '\"%1\".ocorrenc'::regclass)"
            " FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = '\"%1\".ocorrenc'::regclass").arg(schema)));
    };
    const QString antes = guardados();
    const QString indices = QStringLiteral("ocorrenc$id_ocor_ano_hcod;ocorrenc$id_ocor_func;ocorrenc$id_ocor_func2;ocorrenc$pk unique;"
                                           "ocorrenc_pkey unique / ");
    EXPECT_EQ(antes, indices + QStringLiteral("fillfactor=85"));
    {
        // Someone has the table open: nothing moves.
        Table aberta(folder, QStringLiteral("OCORRENC"));
        aberta.open();
        EXPECT_THROW(Database(folder).moveToServerLayout(), TableInUse);
        EXPECT_EQ(guardados(), antes);
    }
    // An index stored twice by a version that did not share them yet goes too.
    server->exec(QStringLiteral("CREATE INDEX \"ocorrenc$id_ocor_hcod\" ON \"%1\".ocorrenc (codfun, tipofolha, hcodigo, ocorrano, ocorrmes)")
                     .arg(schema));
    const auto movidas = Database(folder).moveToServerLayout();
    ASSERT_EQ(movidas.size(), 1u);
    EXPECT_EQ(movidas[0], std::pair(QStringLiteral("OCORRENC"), qint64(40)));
    EXPECT_EQ(guardados(), indices + QStringLiteral("fillfactor=50"));
    confere("depois da mudança");
    EXPECT_TRUE(Database(folder).moveToServerLayout().empty());
    // A table made now has that layout already.
    Database(folder).dropTable(QStringLiteral("OCORRENC"));
    Database(folder).createTable(*def);
    EXPECT_EQ(guardados(), indices + QStringLiteral("fillfactor=50"));
    EXPECT_TRUE(Database(folder).moveToServerLayout().empty());
}

// An index whose leading fields hold the whole key ends there for its order: the fields after
// them order nothing (the key is unique), so a walk, its seeks both ways and edits of those
// fields mid-walk go as by the leading fields alone; a range still bounds them.
TEST_F(DbTest, FieldsAfterTheKeyInAnIndexOrderNothingAndStillBoundARange)
{
    TableDef d;
    d.name = QStringLiteral("CHAVES");
    d.fields = {fd("A", FieldType::Alpha, 3), fd("B", FieldType::Alpha, 3), fd("V", FieldType::Long)};
    d.primaryKey = {"A", "B"};
    for (const auto& [name, desc] : {std::pair{"b a v", false}, std::pair{"a b v desc", true}}) {
        IndexDef ix;
        ix.name = QString::fromLatin1(name);
        ix.fields = desc ? QStringList{"A", "B", "V"} : QStringList{"B", "A", "V"};
        ix.descending = desc;
        d.indexes.push_back(ix);
    }
    Database(folder).createTable(d);
    struct Linha { QString a, b; };
    std::vector<Linha> linhas;
    for (int i = 0; i < 40; ++i)
        for (const char* b : {"", "b", "c"})
            linhas.push_back({i == 0 ? QString() : QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')), QString::fromLatin1(b)});
    Table t(folder, QStringLiteral("CHAVES"));
    t.open();
    for (size_t k = 0; k < linhas.size(); ++k) {
        const Linha& l = linhas[k * 61 % linhas.size()];   // out of key order, V against it
        t.append();
        t.fieldByName("A").setAsString(l.a);
        t.fieldByName("B").setAsString(l.b);
        t.fieldByName("V").setAsInteger(int(1000 - k));
        t.post();
    }
    const auto nome = [&] { return t.fieldByName("A").asString() + u'/' + t.fieldByName("B").asString(); };
    // Each walk both ways and one that edits V of every row, on each index.
    const auto walks = [&](const char* ondeEstamos) {
        for (const QString& indice : {QStringLiteral("b a v"), QStringLiteral("a b v desc")}) {
            const bool desc = indice.endsWith(QLatin1String("desc"));
            std::vector<Linha> ordem = linhas;
            std::sort(ordem.begin(), ordem.end(), [&](const Linha& x, const Linha& y) {
                return desc ? std::tie(y.a, y.b) < std::tie(x.a, x.b) : std::tie(x.b, x.a) < std::tie(y.b, y.a);
            });
            QStringList esperado;
            for (const Linha& l : ordem) esperado << l.a + u'/' + l.b;
            t.setIndexName(indice);
            QStringList frente, tras, editando;
            for (t.first(); !t.eof(); t.next()) frente << nome();
            for (t.last(); !t.bof(); t.prior()) tras.prepend(nome());
            {
                // Each edit of V drops the rows read ahead: the walk goes on from the row's key.
                WriteBatch b(folder);
                int v = 0;
                for (t.first(); !t.eof(); t.next()) {
                    editando << nome();
                    t.edit();
                    t.fieldByName("V").setAsInteger(v++ % 2 ? -v : v);
                    t.post();
                }
                b.commit();
            }
            EXPECT_EQ(frente, esperado) << indice.toStdString() << ondeEstamos;
            EXPECT_EQ(tras, esperado) << indice.toStdString() << ondeEstamos;
            EXPECT_EQ(editando, esperado) << indice.toStdString() << ondeEstamos;
        }
        t.setIndexName(QStringLiteral("b a v"));
        t.findNearest({{"B", QStringLiteral("b")}, {"A", QStringLiteral("a07")}});
        EXPECT_EQ(nome(), QStringLiteral("a07/b")) << ondeEstamos;
        t.prior();
        EXPECT_EQ(nome(), QStringLiteral("a06/b")) << ondeEstamos;
        // A range over all three fields: V still bounds it.
        const int v = int(t.fieldByName("V").asInteger());
        const auto linhasEntre = [&](int de, int ate) {
            t.setRange({{"B", QStringLiteral("b")}, {"A", QStringLiteral("a06")}, {"V", de}},
                       {{"B", QStringLiteral("b")}, {"A", QStringLiteral("a06")}, {"V", ate}});
            QStringList out;
            for (t.first(); !t.eof(); t.next()) out << nome();
            return out;
        };
        EXPECT_EQ(linhasEntre(v, v), QStringList{QStringLiteral("a06/b")}) << ondeEstamos;
        EXPECT_EQ(linhasEntre(v - 5, v + 5), QStringList{QStringLiteral("a06/b")}) << ondeEstamos;
        EXPECT_EQ(linhasEntre(v + 1, v + 5), QStringList()) << ondeEstamos;
        t.cancelRange();
    };
    walks("");
    if (!onServer()) return;
    // A folder made before holds the fields after the key in its server indexes: it walks alike.
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = serverSchema(folder);
    server->exec(QStringLiteral("DROP INDEX \"%1\".\"chaves$b a v\"; CREATE INDEX \"chaves$b a v\" ON \"%1\".chaves (b NULLS FIRST, a NULLS FIRST, v NULLS FIRST);"
                                "DROP INDEX \"%1\".\"chaves$a b v desc\"; CREATE INDEX \"chaves$a b v desc\" ON \"%1\".chaves (a DESC NULLS LAST, b DESC NULLS LAST, v DESC NULLS LAST)")
                     .arg(schema));
    walks(" (índices de antes)");
}

// An edit whose fields end as they were stored writes nothing: no statement, so no new row
// version on a server and no change on SQLite (each write costs the server a row version and
// every index entry, and wakes the other workstations' refresh). Its record lock goes all the
// same. A changed field, the control, is seen written.
TEST_F(DbTest, AnEditPostedWithEveryFieldAsStoredWritesNothing)
{
    Database(folder).createTable(ocorrencDef());
    {
        Table t(folder, QStringLiteral("OCORRENC"));
        t.open();
        addOcorr(t, "2012", "03", "F", "001", "000001", 1.5);
        t.edit();
        t.fieldByName("CENTCUSTO").setAsString(QStringLiteral("01"));
        t.post();
    }
    // What the storage counts as written: the row's version on a server, the connection's
    // changes on SQLite.
    const auto escritas = [&] {
        Query q(folder);
        q.setSql(onServer() ? QStringLiteral("SELECT xmin::text FROM OCORRENC") : QStringLiteral("SELECT total_changes()"));
        q.open();
        return q.field(0).asString();
    };
    const struct {
        const char* caso;
        std::function<void(Table&)> muda;
        bool escreve;
    } casos[] = {
        {"the same text", [](Table& t) { t.fieldByName("CENTCUSTO").setAsString(QStringLiteral("01")); }, false},
        {"the same amount", [](Table& t) { t.fieldByName("VALOR").setAsFloat(1.5); }, false},
        {"a blank field cleared", [](Table& t) { t.fieldByName("FLAG").clear(); }, false},
        {"a blank field set to empty text", [](Table& t) { t.fieldByName("FLAG").setAsString(QString()); }, false},
        {"changed and changed back", [](Table& t) {
             t.fieldByName("VALOR").setAsFloat(9);
             t.fieldByName("VALOR").setAsFloat(1.5);
         }, false},
        {"every key field as stored", [](Table& t) {
             for (const char* k : {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"})
                 t.fieldByName(k).setAsString(t.fieldByName(k).asString());
         }, false},
        {"a changed amount", [](Table& t) { t.fieldByName("VALOR").setAsFloat(2.5); }, true},
    };
    Table t(folder, QStringLiteral("OCORRENC"));
    t.open();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString antes = escritas();
        t.edit();
        c.muda(t);
        t.post();
        EXPECT_EQ(escritas() != antes, c.escreve);
        EXPECT_EQ(t.state(), DataSetState::Browse);
        // The lock went with the post: another cursor edits the row.
        Table outro(folder, QStringLiteral("OCORRENC"));
        outro.open();
        EXPECT_NO_THROW(outro.edit());
        outro.cancel();
    }
    Table lida(folder, QStringLiteral("OCORRENC"));
    lida.open();
    EXPECT_EQ(lida.fieldByName("VALOR").asFloat(), 2.5);
    EXPECT_EQ(lida.fieldByName("CENTCUSTO").asString(), QStringLiteral("01"));
    EXPECT_TRUE(lida.fieldByName("FLAG").isNull());
}

// Reading a folder that holds no database (a company folder of the wrong path, a folder
// made by hand) makes none there; the first table created in it does.
TEST_F(DbTest, AFolderWithoutADatabaseIsReadWithoutMakingOne)
{
    const QString vazia = QStringLiteral("c:\\vazia\\");
    forceDirectories(vazia);
    Table t(vazia, QStringLiteral("FILIAL.db"));
    try {
        t.open();
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Tabela não encontrada: FILIAL"));
    }
    Database db(vazia);
    EXPECT_FALSE(db.tableExists(QStringLiteral("FILIAL")));
    EXPECT_EQ(db.tableNames(), QStringList());
    EXPECT_THROW(db.tableDef(QStringLiteral("FILIAL")), DbError);
    Query q(vazia);
    q.setSql(QStringLiteral("SELECT * FROM FILIAL"));
    EXPECT_THROW(q.open(), DbError);
    EXPECT_THROW(q.describe(), DbError);
    EXPECT_THROW(BulkAppend(vazia, QStringLiteral("FILIAL")), DbError);
    EXPECT_FALSE(FolderLock::heldAnywhere(vazia, QStringLiteral("calculo")));
    EXPECT_FALSE(Database::existsIn(vazia));
    EXPECT_EQ(QDir(hostPath(vazia)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    db.createTable(pessoaDef());
    EXPECT_TRUE(Database::existsIn(vazia));
    EXPECT_EQ(db.tableNames(), QStringList{QStringLiteral("PESSOA")});
    t.setTableName(QStringLiteral("PESSOA.db"));
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
}

// What a run killed before its commit leaves (the database made, no table in it) is removed;
// a database that holds a table is not.
TEST_F(DbTest, ADatabaseWithoutTablesIsRemovedAndOneWithATableKept)
{
    {
        WriteBatch morto(folder);
    }
    ASSERT_TRUE(Database::existsIn(folder));
    EXPECT_TRUE(Database::removeEmptyStorage(folder));
    EXPECT_FALSE(Database::existsIn(folder));
    EXPECT_FALSE(Database::removeEmptyStorage(folder));
    // The folder opens anew afterwards.
    Database(folder).createTable(pessoaDef());
    EXPECT_FALSE(Database::removeEmptyStorage(folder));
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
}

// A full disk is said in Portuguese and names the folder, not in SQLite's words.
TEST_F(DbTest, SqliteOnly_AFullDiskIsSaidInPortugueseNamingTheFolder)
{
    if (onServer()) GTEST_SKIP() << "the disk of this machine's SQLite files";
    const QString cheia = QStringLiteral("c:\\cheio\\");
    DiscoCheio disco(hostPath(cheia));
    TableDef def = pessoaDef();
    def.fields[1].size = 250;
    Database(cheia).createTable(def);
    Table t(cheia, QStringLiteral("PESSOA"));
    t.open();
    disco.enche();
    QString erro;
    for (int i = 0; i < 100000 && erro.isEmpty(); ++i) {
        try {
            t.append();
            t.fieldByName("CODIGO").setAsString(QString::number(i));
            t.fieldByName("NOME").setAsString(QString(250, QLatin1Char('x')));
            t.post();
        } catch (const DbError& e) {
            erro = e.text();
        }
    }
    // Without a small file system of its own (not root) a file size limit refuses the writes:
    // the system says EFBIG, not ENOSPC, and the text is the one of a disk that failed.
    const QString inicio = disco.montado() ? QStringLiteral("Disco cheio: ") : QStringLiteral("Erro de disco: ");
    EXPECT_TRUE(erro.startsWith(inicio)) << erro.toStdString();
    EXPECT_TRUE(erro.contains(cheia)) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("full"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("disk I/O"))) << erro.toStdString();
}
