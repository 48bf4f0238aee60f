// A calculation that writes its own rows and then has the engine calculate the payroll keeps
// them, also under a key that the engine wrote in an earlier run (the engine's re-run guard
// would otherwise delete them): vacation, 13th salary, termination and the advance.
#include "mediasfixture.h"

#include "calculation/adiantamento.h"
#include "calculation/decimo.h"
#include "calculation/ferias.h"
#include "calculation/rescisao.h"
#include "schema/papeis.h"

namespace {

class LiberaLinhaTest : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        for (const char* p : {"043", "051", "052", "081"}) {
            item(p, {{"HPARAMETRO", p == QLatin1String("043") ? 3 : 1}});
            papel(p, p);
        }
        funcionario("000001", {{"PERC_ADI", 40.0}, {"DT_ADMIS", QDate(2020, 1, 10)}, {"DT_INIFERI", QDate(2025, 3, 1)},
                               {"DT_FINFERI", QDate(2026, 2, 28)}, {"DT_IGOZFER", QDate(2026, 3, 1)},
                               {"DT_FGOZFER", QDate(2026, 3, 30)}});
    }
    // An earlier engine run of the branch's payroll that wrote the role's item itself.
    void motorGravou(const QString& papel)
    {
        calcula({}, {}, true, [papel](MotorCalculo& m) {
            m.passosGerados.at(1).executa = [papel](MotorCalculo& m) { m.GravaPapel(papel, Moeda(5), Moeda(), false); };
        });
        ASSERT_EQ(rows("000001", "202603", qPrintable(tipoFolha)).size(), 1u);
    }
    void tipo(const char* t)
    {
        tipoFolha = QString::fromLatin1(t);
        folha(QDate(2026, 3, 31), t);
    }
    QString tipoFolha;
};

} // namespace

TEST_F(LiberaLinhaTest, Vacation)
{
    tipo("I");
    motorGravou(schema::papel::HorasFerias);
    ASSERT_EQ(CalculoFerias(&caixas).executa({}), medias::FimMedias::Concluido);
    // 220 hours, priced by the engine at 10.00 an hour.
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"051", "220.0000", "2200.00", "*"}}));
}

TEST_F(LiberaLinhaTest, ThirteenthSalary)
{
    tipo("D");
    motorGravou(schema::papel::Horas13);
    ASSERT_EQ(CalculoDecimo(&caixas).executa({}), medias::FimMedias::Concluido);
    EXPECT_EQ(rows("000001", "202603", "D"), Rows({{"052", "220.0000", "2200.00", "*"}}));
}

TEST_F(LiberaLinhaTest, Termination)
{
    tipo("F");
    motorGravou(schema::papel::SaldoSalario);
    // Dismissed on 31/03/2026 with only the salary balance.
    plat::Table t(pasta, QStringLiteral("CADFUN.db"));
    t.open();
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("DT_AFAST")).setValue(QDate(2026, 3, 31));
    for (const char* f : {"FLAG_13I", "FLAG_13", "FLAG_AVISO", "FLAG_FERVC", "FLAG_FERPR"})
        t.fieldByName(QString::fromLatin1(f)).setAsString(QStringLiteral("N"));
    t.fieldByName(QStringLiteral("FLAG_SALDO")).setAsString(QStringLiteral("S"));
    t.post();
    t.close();
    ASSERT_EQ(CalculoRescisao(&interacao).executa(QStringLiteral("1"), QStringLiteral("999999")), FimRescisao::Concluido);
    // 31 days: 44 x 31 / 6 = 227.33 hours.
    EXPECT_EQ(rows("000001", "202603", "F"), Rows({{"081", "227.3300", "2273.30", "*"}}));
}

TEST_F(LiberaLinhaTest, Advance)
{
    tipo("A");
    motorGravou(schema::papel::Adiantamento);
    CalculoAdiantamento().executa({});
    // The engine calculates the advance payroll again: the advance's row is an event of it.
    calcula();
    EXPECT_EQ(rows("000001", "202603", "A"), Rows({{"043", "0.0000", "880.00", "*"}}));
}
