// Every calculation refuses to run, before any write, when the branch has no payroll month:
// the monthly engine, the advance, vacation and 13th salary.
#include "mediasfixture.h"

#include "calculation/adiantamento.h"
#include "calculation/decimo.h"
#include "calculation/ferias.h"
#include "domain/folhafilial.h"

namespace {

// Puts the branch into a state without a payroll month and checks that each calculation answers
// with the matching text. SetUp gives the calculations an employee and items to work on, so a zero
// row count comes from the refusal and not from a lack of data. executa sets the payroll type and
// then applies the failing state. The monthly run answers in interacao, the advance in its return
// value and recusa, vacation and 13th salary through recusada.
class FilialFolhaTest : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        // An employee that each calculation would write rows for.
        funcionario("000001", {{"PERC_ADI", 40.0}, {"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                               {"DT_IGOZFER", QDate(2026, 3, 1)}, {"DT_FGOZFER", QDate(2026, 3, 30)}});
        papeis({"043", "051", "052"});
        item("158", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
        papel("058", "158");
    }
    void executa(const char* sql, const char* tipo)
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FILIAL SET TIPO_FOL = :t"));
        q.setParam(QStringLiteral("t"), QString::fromLatin1(tipo));
        q.execSQL();
        q.setSql(QString::fromLatin1(sql));
        q.execSQL();
    }
};

} // namespace

TEST_F(FilialFolhaTest, NoPayrollMonthRefusesEveryCalculationBeforeAnyWrite)
{
    struct Caso { const char* sql; const char* texto; };
    // Nothing restores the row between cases, so the order counts: with the DELETE first, the
    // UPDATE would match no row and the missing-branch text would come back instead.
    const Caso casos[] = {
        {"UPDATE FILIAL SET DATA_FOLHA = NULL", "Filial sem data da folha! Nada foi calculado."},
        {"DELETE FROM FILIAL", "Nenhuma filial cadastrada! Nada foi calculado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const QString texto = QString::fromUtf8(c.texto);

        executa(c.sql, "F");
        // The comparison below is on the whole list, so messages from the previous case must go
        // first.
        interacao.mensagens.clear();
        calcula({}, {}, false);
        EXPECT_EQ(interacao.mensagens, QStringList{texto});
        EXPECT_EQ(contaLinhas(), 0);

        CalculoAdiantamento adiantamento;
        EXPECT_EQ(adiantamento.executa({}), 0);
        EXPECT_EQ(adiantamento.recusa, texto);
        EXPECT_EQ(contaLinhas(), 0);

        executa(c.sql, "I");
        recusada([&] { return CalculoFerias(&caixas).executa({}); }, texto);
        executa(c.sql, "D");
        recusada([&] { return CalculoDecimo(&caixas).executa({}); }, texto);
        EXPECT_TRUE(caixas.mensagens.isEmpty()) << "no \"Procedimento concluído!\"";
    }
}

TEST(FolhaFilial, DayZeroIsNoPayrollMonth)
{
    // 30/12/1899 is a valid, non-null QDate, so a null check alone would accept it.
    EXPECT_FALSE(RecusaFolhaFilial({true, QDate(1899, 12, 30), "F"}).isEmpty());
    EXPECT_TRUE(RecusaFolhaFilial({true, QDate(2026, 3, 1), "F"}).isEmpty());
}
