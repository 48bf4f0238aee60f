/*
 * Creates the schema catalogue's tables in a company folder and checks that the data layer gives
 * them back as defined. The fixture makes the folder and the company tables before each test. One
 * test adds the login, company-list and audit tables and compares field counts and keys; the other
 * writes rows through Table to show how keys, three-digit codes, movement codes, nulls and
 * accented text behave once stored.
 */
#include "data/db.h"
#include "platform/winpath.h"
#include "schema/codigos.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "support/testprefix.h"

using namespace plat;

namespace {
const QString kPasta = "E:\\FOLHA\\T\\";

class CatalogoDbTest : public PrefixTest {
protected:
    void SetUp() override
    {
        forceDirectories(kPasta);
        schema::criaTabelas(kPasta, schema::tabelasEmpresa());
    }
};
} // namespace

TEST_F(CatalogoDbTest, EveryCatalogueTableIsCreatedAndVerified)
{
    std::vector<TableDef> todas = schema::tabelasEmpresa();
    for (const auto& t : schema::tabelasLogin()) todas.push_back(t);
    todas.push_back(schema::tabelaEmpresaFolha());
    // 1 March 2012 yields the LogSys_03_2012 table opened below.
    for (const auto& t : schema::tabelasAuditoria(QDate(2012, 3, 1))) todas.push_back(t);
    // The company tables already exist here from SetUp, so criaTabelas is also run over tables
    // that are in place; the empty list from verifica means it has nothing to report.
    schema::criaTabelas(kPasta, todas);
    EXPECT_EQ(schema::verifica(kPasta, todas), QStringList());

    const std::pair<const char*, int> contagens[] = {{"CADFUN.db", 119}, {"FILIAL.db", 52}, {"HISTFP.db", 29},
                                                     {"OCORRENC.db", 15}, {"LogSys_03_2012.db", 9}};
    for (const auto& [nome, n] : contagens) {
        Table t(kPasta, nome);
        schema::abreVerificada(t);
        EXPECT_EQ(t.fieldCount(), n) << nome;
    }
    Database db(kPasta);
    EXPECT_EQ(db.tableDef("OCORRENC").primaryKey,
              QStringList({"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"}));
    EXPECT_TRUE(db.tableDef("BANCO").primaryKey.isEmpty());
}

TEST_F(CatalogoDbTest, KeysLabelsAndCodesThroughTheTables)
{
    // A duplicate key is refused where there is a key, accepted where there is none.
    Table cargos(kPasta, "Cargos.db");
    cargos.open();
    for (int i = 0; i < 2; ++i) {
        cargos.append();
        cargos.fieldByName("COD_CARGOS").setAsString("005");
        cargos.fieldByName("NOME_CARGO").setAsString(QString::fromUtf8("AÇOUGUEIRO"));
        if (i == 0) cargos.post();
        else {
            // The key is enforced at post, not when the field is set, and cancel then drops the
            // refused row, so the count remains 1.
            EXPECT_THROW(cargos.post(), KeyViolation);
            cargos.cancel();
        }
    }
    EXPECT_EQ(cargos.recordCount(), 1);
    Table banco(kPasta, "BANCO.db");
    banco.open();
    for (int i = 0; i < 2; ++i) {
        banco.append();
        // The column is taken by position, since any field serves when the table has no key.
        banco.fieldByName(banco.field(0).fieldName()).setAsString("341");
        banco.post();
    }
    EXPECT_EQ(banco.recordCount(), 2);

    // An employee's S code 5 shows as "005" and finds CARGOS "005"; 0 finds nothing.
    Table cadfun(kPasta, "CADFUN.db");
    cadfun.open();
    cadfun.append();
    cadfun.fieldByName("CODFUN").setAsString("000001");
    cadfun.fieldByName("CARGO").setAsInteger(5);
    cadfun.fieldByName("CAUS_RESC").setAsString(schema::formaGravadaMovimento("J"));
    const schema::ListaCodigos* vinculo = schema::listaCodigos("VINCULO");
    ASSERT_NE(vinculo, nullptr);
    // The list's empty first item: the field left empty.
    ASSERT_TRUE(vinculo->itemVazio);
    // A null, not 0 or an empty text, is what the isNull check after the search expects.
    cadfun.fieldByName("VINCULO").setValue(QVariant());
    cadfun.post();
    // Finds the row again by its key, so the checks below read the posted record and not the edit
    // in progress.
    ASSERT_TRUE(cadfun.findKey({{"CODFUN", "000001"}}));
    EXPECT_EQ(cadfun.fieldByName("CARGO").displayText(), "005");
    EXPECT_TRUE(cargos.findKey({{"COD_CARGOS", cadfun.fieldByName("CARGO").displayText()}}));
    EXPECT_EQ(schema::codigoDoCampoS(cadfun.fieldByName("CARGO").value()), "005");
    EXPECT_EQ(cadfun.fieldByName("CAUS_RESC").asString(), "J ");
    EXPECT_TRUE(cadfun.fieldByName("VINCULO").isNull());

    // Accented labels and texts come back as written.
    const QString rotulo = cadfun.fieldByName("DT_ADMIS").displayLabel();
    EXPECT_EQ(rotulo, QString::fromUtf8("Data Admissão"));
    EXPECT_EQ(cargos.fieldByName("NOME_CARGO").asString(), QString::fromUtf8("AÇOUGUEIRO"));
}
