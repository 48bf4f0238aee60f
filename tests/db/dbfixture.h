/*
 * Builds table definitions in memory and gives database tests a folder to create them in. A test
 * derives from DbTest, whose SetUp makes the folder, creates a table there from one of the
 * definitions, and fills it through plat::Table. The remaining helpers deal with lock conflicts
 * between stations and with the differences between the SQLite and server backends.
 */
#pragma once
// A data folder with a few tables shaped like the payroll ones.
#include "data/db.h"
#include "platform/winpath.h"
#include "support/testprefix.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QThread>

// Shorthand for one column. Size stays 0 for types declared here without a length, and the texts
// are read as UTF-8 so that accented labels such as "Mês" survive.
inline plat::FieldDef fd(const char* name, plat::FieldType t, int size = 0, const char* label = "", const char* fmt = "")
{
    plat::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = t;
    f.size = size;
    f.displayLabel = QString::fromUtf8(label);
    f.displayFormat = QString::fromUtf8(fmt);
    return f;
}

inline plat::TableDef ocorrencDef()
{
    using plat::FieldType;
    plat::TableDef d;
    d.name = QStringLiteral("OCORRENC");
    d.fields = {fd("OCORRANO", FieldType::Alpha, 4, "Ano"), fd("OCORRMES", FieldType::Alpha, 2, "Mês"),
        fd("TIPOFOLHA", FieldType::Alpha, 1, "Tipo Folha"), fd("HCODIGO", FieldType::Alpha, 3, "Historico"),
        fd("CODFUN", FieldType::Alpha, 6, "Cod Func"), fd("REFER", FieldType::Number, 0, "Refer"),
        fd("VALOR", FieldType::Number, 0, "Valor"), fd("CENTCUSTO", FieldType::Alpha, 10, "Centro de Custo"),
        fd("FLAG", FieldType::Alpha, 1, "Flag"), fd("DT_INIFERI", FieldType::Date, 0, "Data Ini Ferias"),
        fd("DT_FINFERI", FieldType::Date), fd("DT_IGOZFER", FieldType::Date), fd("DT_FGOZFER", FieldType::Date),
        fd("DT_IABOFER", FieldType::Date), fd("DT_FABOFER", FieldType::Date)};
    d.primaryKey = {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"};
    plat::IndexDef ix;
    ix.name = QStringLiteral("id_ocor_func");
    // The primary key's fields with the last two swapped: CODFUN comes before HCODIGO, so rows of
    // one employee within a month and type lie together.
    ix.fields = QStringList{"OCORRANO", "OCORRMES", "TIPOFOLHA", "CODFUN", "HCODIGO"};
    d.indexes.push_back(ix);
    return d;
}

// Has no primary key, unlike the other definitions here, so it serves for tables whose rows no key
// tells apart.
inline plat::TableDef bancoDef()
{
    plat::TableDef d;
    d.name = QStringLiteral("BANCO");
    d.fields = {fd("COD_BANCO", plat::FieldType::Alpha, 8, "Cod Banco"), fd("NOME", plat::FieldType::Alpha, 30, "Nome")};
    return d;
}

// Has one column of each field type used in this header, with a numeric key in place of a text
// one.
inline plat::TableDef cargosDef()
{
    plat::TableDef d;
    d.name = QStringLiteral("CARGOS");
    d.fields = {fd("COD_CARGOS", plat::FieldType::Short, 0, "Código", "000"), fd("NOME", plat::FieldType::Alpha, 30, "Descrição"),
        fd("SALARIO", plat::FieldType::Number, 0, "Salário"), fd("DATA", plat::FieldType::Date, 0, "Data"),
        fd("ATIVO", plat::FieldType::Logical), fd("QTD", plat::FieldType::Long)};
    d.primaryKey = {"COD_CARGOS"};
    return d;
}

// Table of the lock tests: CODIGO key, NOME text.
inline plat::TableDef pessoaDef()
{
    plat::TableDef d;
    d.name = QStringLiteral("PESSOA");
    d.fields = {fd("CODIGO", plat::FieldType::Alpha, 6), fd("NOME", plat::FieldType::Alpha, 30)};
    d.primaryKey = {"CODIGO"};
    return d;
}

// The suite runs on the server backend too; a few tests are about SQLite's own storage.
inline bool onServer() { return testserver::wanted(); }

// The server schema that holds a folder's tables.
inline QString serverSchema(const QString& folder)
{
    // Asks the folder's own connection, so the answer is the schema its tables are really looked
    // up in. SQLite has no current_schema(), so call this only when onServer() is true.
    plat::Query sql(folder);
    sql.setSql(QStringLiteral("SELECT current_schema()"));
    sql.open();
    return sql.field(0).asString();
}

// Edit, retried on a lock conflict until the time is up.
inline bool editWithin(plat::Table& t, int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        try {
            t.edit();
            return true;
        } catch (const plat::LockConflict&) {
            // The time is checked only after a failed attempt, so even 0 ms gives one try. Other
            // errors pass through to the caller. On success the row is left in edit state, and the
            // caller has to post or cancel it.
            if (timer.elapsed() > ms) return false;
            QThread::msleep(20);
        }
    }
}

class DbTest : public PrefixTest {
protected:
    const QString folder = QStringLiteral("c:\\dados\\");
    void SetUp() override { plat::forceDirectories(folder); }

    // Appends and posts one row to an open table shaped like ocorrencDef(). The first five values
    // form the primary key, so repeating all five makes the post fail with a key violation.
    // Columns not named here, such as REFER and the dates, are left unset.
    void addOcorr(plat::Table& t, const QString& ano, const QString& mes, const QString& tipo, const QString& hcod,
                  const QString& codfun, double valor)
    {
        t.append();
        t.fieldByName("OCORRANO").setAsString(ano);
        t.fieldByName("OCORRMES").setAsString(mes);
        t.fieldByName("TIPOFOLHA").setAsString(tipo);
        t.fieldByName("HCODIGO").setAsString(hcod);
        t.fieldByName("CODFUN").setAsString(codfun);
        t.fieldByName("VALOR").setAsFloat(valor);
        t.post();
    }
};
