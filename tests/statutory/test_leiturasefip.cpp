/*
 * Stores rows through plat::Table and reads them back with Funcionario::le and Filial::le, to pin
 * down which text, number or date comes out of each kind of column. LeituraSefip creates the
 * folder and the company's tables before a test body runs. The second test covers CnpjFornecedor,
 * which takes its value from the settings file, and the check of its form.
 */
#include "statutory/fornecedor.h"
#include "statutory/registrossefip.h"

#include "data/db.h"
#include "platform/ini.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"
#include "support/testprefix.h"

using namespace sefip;

namespace {
const QString kPasta = QStringLiteral("E:\\FOLHA\\A\\");

class LeituraSefip : public PrefixTest {
protected:
    void SetUp() override
    {
        // The folder has to exist before the tables are created in it.
        plat::forceDirectories(kPasta);
        schema::criaTabelas(kPasta, schema::tabelasEmpresa());
    }
};
} // namespace

TEST_F(LeituraSefip, RowsAreReadWithNumbersAsTheirIntegerDigits)
{
    plat::Table cad(kPasta, "CADFUN.db");
    cad.open();
    cad.append();
    cad.fieldByName("CODFUN").setAsString("000123");
    cad.fieldByName("NOME").setAsString("ANA");
    // Eleven digits are too many for a 32-bit integer but exact in a double, so they must come
    // back unchanged.
    cad.fieldByName("NR_PIS").setAsFloat(12345678901.0);
    cad.fieldByName("CBO").setAsFloat(514320.0);
    cad.fieldByName("NR_CART").setAsFloat(54321.0);
    cad.fieldByName("VINCULO").setAsInteger(99);
    // The trailing blank survives the reading, so code that compares the cause has to cope with
    // both "J " and "J".
    cad.fieldByName("CAUS_RESC").setAsString("J ");
    cad.fieldByName("DT_ADMIS").setAsDate(QDate(2010, 2, 1));
    cad.post();
    const Funcionario f = Funcionario::le(cad);
    EXPECT_EQ(f.NR_PIS, "12345678901");
    EXPECT_EQ(f.CBO, "514320");
    EXPECT_EQ(f.NR_CART, "54321");
    EXPECT_EQ(f.SERIE, "");          // NULL: the field is written as zeros
    EXPECT_EQ(f.VINCULO, 99);
    EXPECT_EQ(f.CAUS_RESC, "J ");
    EXPECT_EQ(f.DT_ADMIS, QDate(2010, 2, 1));
    EXPECT_FALSE(f.DT_AFAST.isValid());

    plat::Table fil(kPasta, "FILIAL.db");
    fil.open();
    fil.append();
    fil.fieldByName("CODIGO").setAsString("001");
    fil.fieldByName("CGC").setAsString("12345678000199");
    fil.fieldByName("COD_CNAE").setAsFloat(4711302.0);
    fil.fieldByName("PER_GRPS17").setAsFloat(23.5);
    fil.post();
    const Filial b = Filial::le(fil);
    EXPECT_EQ(b.CGC, "12345678000199");
    EXPECT_EQ(b.COD_CNAE, "4711302");
    // The percentage keeps its fraction, unlike the number columns read as digit text.
    EXPECT_EQ(b.PER_GRPS17, Moeda("23.5"));
    EXPECT_EQ(b.SIMPLES, "");
}

TEST_F(LeituraSefip, SupplierCnpjFromTheSettingsFile)
{
    // This must run before the write below: without an entry the result is empty.
    EXPECT_EQ(CnpjFornecedor(), "");
    plat::IniFile(ArquivoParamFolha()).writeString("Tovian", "CnpjFornecedor", " 11222333000181 ");
    EXPECT_EQ(CnpjFornecedor(), "11222333000181");
    EXPECT_TRUE(CnpjFornecedorValido(CnpjFornecedor()));
    // In turn: empty, 13 digits, 15 digits, punctuation, and 14 characters of which one is a
    // letter.
    for (const char* errado : {"", "1122233300018", "112223330001811", "11.222.333/0001-81", "1122233300018a"})
        EXPECT_FALSE(CnpjFornecedorValido(errado)) << errado;
}
