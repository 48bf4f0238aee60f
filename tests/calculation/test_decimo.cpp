// The 13th-salary calculation: the months from the admission date, the 13th hours, the averages
// over their windows, the advance already paid, the refusals, the form, and a whole 13th-salary
// payroll with an advance through the engine checked to the cent.
#include "mediasfixture.h"

#include "calculation/decimo.h"
#include "calculation/focalcmedias.h"
#include "calculation/registro.h"
#include "shell/comandos.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST(Decimo, MonthsFromTheAdmission)
{
    struct Caso { QDate admissao; int meses; };
    const Caso casos[] = {
        {QDate(2026, 3, 10), 10}, {QDate(2026, 3, 17), 10}, {QDate(2026, 3, 18), 9}, {QDate(2026, 3, 20), 9},
        {QDate(2026, 2, 14), 11}, {QDate(2026, 2, 15), 10}, {QDate(2026, 1, 1), 12}, {QDate(2026, 1, 17), 12},
        {QDate(2026, 1, 18), 11}, {QDate(2026, 4, 16), 9},  {QDate(2026, 4, 17), 8},  {QDate(2026, 12, 17), 1},
        {QDate(2026, 12, 18), 0}, {QDate(2025, 12, 31), 12}, {QDate(), 12},
        {QDate(2027, 1, 5), 0},   // admitted after the payroll year
    };
    for (const Caso& c : casos) EXPECT_EQ(Meses13(c.admissao, 2026), c.meses) << c.admissao.toString().toStdString();
    EXPECT_EQ(Horas13(44, 12), Moeda(220));
    EXPECT_EQ(Horas13(44, 10), Moeda("183.33"));
    EXPECT_EQ(Horas13(40, 1), Moeda("16.67"));
}

namespace {

class DecimoTest : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        folha(QDate(2026, 12, 20), "D");
        papeis({"052", "561", "562", "563", "564", "565", "781", "782", "203", "204", "066", "059", "601", "602",
                "603", "604", "605", "079", "080", "701", "702"});
    }
    medias::FimMedias calcula(OpcoesDecimo o = {}) { return CalculoDecimo(&caixas).executa(o); }
};

} // namespace

TEST_F(DecimoTest, HoursAveragesAndTheAdvancePaid)
{
    funcionario("000001", {{"DT_ADMIS", QDate(2020, 5, 4)}});
    // Hour and value items from January up to November; the payroll month and other payrolls
    // are left out.
    ocorrencia("000001", "202512", "F", "601", 30, 0);
    ocorrencia("000001", "202601", "F", "601", 11, 0);
    ocorrencia("000001", "202611", "F", "601", 11, 0);
    ocorrencia("000001", "202612", "F", "601", 99, 0);
    ocorrencia("000001", "202606", "I", "601", 99, 0);
    ocorrencia("000001", "202605", "F", "605", 10, 0);
    ocorrencia("000001", "202605", "F", "701", 0, 1000);
    ocorrencia("000001", "202605", "F", "702", 0, 100);
    // Commissions, 3 months: October to December 2026, the payroll month included.
    ocorrencia("000001", "202609", "F", "079", 0, 1000);   // before them
    ocorrencia("000001", "202610", "F", "079", 0, 300);
    ocorrencia("000001", "202612", "F", "079", 0, 301);
    // The advance paid in November's 13th-salary payroll and one typed in a monthly payroll;
    // the month's copy of its vacation's advance (calculated, "F") is the vacation's, not one more.
    ocorrencia("000001", "202611", "D", "059", 91.67, 1100);
    ocorrencia("000001", "202611", "F", "059", 5, 50);
    ocorrencia("000001", "202606", "F", "059", 7, 70, "*");
    OpcoesDecimo o;
    o.meses = "3";
    EXPECT_EQ(calcula(o), medias::FimMedias::Concluido);
    // 052 = 220; 561 = r3(22 / 11) = 2; 565 = r3(10 / 11) = 0.909; 781 = r2(1000 / 11) = 90.91;
    // 782 = r2(100 / 11) = 9.09; 203 = r2(601 / 3) = 200.33; 066 = the advances, 1100 + 50.
    EXPECT_EQ(rows("000001", "202612", "D"), Rows({{"052", "220.0000", "0.00", "*"},
                                                  {"066", "96.6700", "1150.00", "*"},
                                                  {"203", "0.0000", "200.33", "*"},
                                                  {"561", "2.0000", "0.00", "*"},
                                                  {"565", "0.9090", "0.00", "*"},
                                                  {"781", "0.0000", "90.91", "*"},
                                                  {"782", "0.0000", "9.09", "*"}}));
    EXPECT_EQ(caixas.mensagens, QStringList{QString::fromUtf8("Procedimento concluído!")});
}

TEST_F(DecimoTest, JanuaryHasNoHourOrValueWindowButItsCommissions)
{
    folha(QDate(2026, 1, 31), "D");
    funcionario("000001");
    ocorrencia("000001", "202601", "F", "601", 11, 0);
    ocorrencia("000001", "202601", "F", "701", 0, 110);
    ocorrencia("000001", "202601", "F", "080", 0, 990);
    ocorrencia("000001", "202601", "D", "059", 0, 500);   // the payroll month itself: not an advance paid
    calcula();   // 12 months, the default: 990 / 12 = 82.50
    EXPECT_EQ(rows("000001", "202601", "D"), Rows({{"052", "220.0000", "0.00", "*"},
                                                  {"059", "0.0000", "500.00", ""},
                                                  {"204", "0.0000", "82.50", "*"}}));
}

TEST_F(DecimoTest, WhoIsCalculatedAndRolesSkippedSilently)
{
    funcionario("000001", {{"CALCULO", 4}});   // away: calculated here
    funcionario("000002", {{"CONDICAO", 0}});
    funcionario("000003", {{"CALC_FLAG", 1}});
    funcionario("000004", {{"HR_SEMAN", 0}});
    ocorrencia("000004", "202605", "F", "601", 11, 0);
    ocorrencia("000004", "202605", "F", "079", 0, 990);
    plat::Query q(pasta);
    q.setSql("UPDATE FIXAOCOR SET FHISTORICO = '' WHERE FCODIGO = '203'");
    q.execSQL();
    funcionario("000005");
    ocorrencia("000005", "202605", "F", "079", 0, 990);
    calcula();
    EXPECT_EQ(rows("000001", "202612", "D"), Rows({{"052", "220.0000", "0.00", "*"}}));
    EXPECT_TRUE(rows("000002", "202612", "D").empty());
    EXPECT_TRUE(rows("000003", "202612", "D").empty());
    // No weekly hours: no 052 and no hour average; the commission is not configured.
    EXPECT_TRUE(rows("000004", "202612", "D").empty());
    EXPECT_EQ(rows("000005", "202612", "D"), Rows({{"052", "220.0000", "0.00", "*"}}));
    EXPECT_EQ(caixas.mensagens, QStringList{QString::fromUtf8("Procedimento concluído!")});

    // Only the dismissed and the flagged ones in the range: nobody calculated, and said so.
    caixas.mensagens.clear();
    OpcoesDecimo o;
    o.codInicial = "000002";
    o.codFinal = "000003";
    EXPECT_EQ(calcula(o), medias::FimMedias::NinguemCalculado);
    EXPECT_EQ(caixas.mensagens, QStringList{QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de "
                                                              "códigos e a situação dos funcionários.")});
}

TEST_F(DecimoTest, RefusalsWriteNothing)
{
    funcionario("000001");
    struct Caso { const char* meses; const char* tipo; QString erro; };
    const Caso casos[] = {
        {"", "D", QString::fromUtf8("Informar o campo Meses para média de comissões!")},
        {"0", "D", QString::fromUtf8("Meses para média de comissões deve ser maior que zero!")},
        {"99", "F", QString::fromUtf8("O cálculo do 13º salário é feito com o Tipo Folha \"D\" da filial; o Tipo "
                                      "Folha atual é \"F\". Nada foi calculado.")},
    };
    for (const Caso& c : casos) {
        folha(QDate(2026, 12, 20), c.tipo);
        OpcoesDecimo o;
        o.meses = QString::fromLatin1(c.meses);
        recusada([&] { return calcula(o); }, c.erro);
    }
}

TEST_F(DecimoTest, A13thSalaryWithAnAdvanceThroughTheEngine)
{
    // Items of the 13th-salary payroll: 13th INSS and income tax, FGTS.
    const std::initializer_list<std::pair<const char*, QVariant>> decimo = {
        {"HFLAGINPS", 2}, {"HFLAGIRRF", 2}, {"HFLAGFGTS", 1}};
    item("052", decimo);
    item("561", decimo);
    plat::Query q(pasta);
    q.setSql("UPDATE HISTFP SET HPERC = 1.5 WHERE HCODIGO = '561'");
    q.execSQL();
    for (const char* r : {"781", "204"}) {
        item(r, decimo);
        q.setSql(QStringLiteral("UPDATE HISTFP SET HPARAMETRO = 3 WHERE HCODIGO = '%1'").arg(QString::fromLatin1(r)));
        q.execSQL();
    }
    item("066", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
    item("025", {{"HPARAMETRO", 3}});
    papel("025", "025");
    itensGerados({"014", "018"}, {"015", "019", "031", "032", "058"});
    tabelasInssIrrf();

    // 3300.00 a month (15.00 an hour), 44 weekly hours, admitted on 10/03/2026; payroll of
    // 20/12/2026; commission average over 3 months.
    funcionario("000001", {{"VLR_SALAR", 3300.0}, {"DT_ADMIS", QDate(2026, 3, 10)}});
    ocorrencia("000001", "202604", "F", "601", 11, 0);
    ocorrencia("000001", "202607", "F", "601", 22, 0);
    ocorrencia("000001", "202612", "F", "601", 99, 0);   // the payroll month: left out
    ocorrencia("000001", "202605", "F", "701", 0, 550);
    ocorrencia("000001", "202611", "F", "701", 0, 550);
    ocorrencia("000001", "202609", "F", "080", 0, 1000); // before the 3 months
    ocorrencia("000001", "202610", "F", "080", 0, 300);
    ocorrencia("000001", "202612", "F", "080", 0, 300);
    ocorrencia("000001", "202611", "D", "059", 91.67, 1100.00);
    OpcoesDecimo o;
    o.meses = "3";
    calcula(o);
    // Rows of the calculation:
    //   months: 12 - 3, plus 1 for an admission before the 18th = 10; 052 = r2(44 / 6 x 2.5 x 10)
    //   = 183.33 h. 561 = r3((11 + 22) / 11) = 3. 781 = r2(1100 / 11) = 100.00.
    //   204: October to December 2026, 300 + 300 = 600 / 3 = 200.00. 066 = 1100.00, REFER 91.67.
    // The engine, 13th-salary payroll "D", mode 2 (hourly rate 3300 / 220 = 15.00):
    //   052 = r2(183.33 x 15) = 2749.95; 561 = r2(r2(1.5 x 3) x 15) = 67.50; 781 = 100.00 and
    //   204 = 200.00 as written; 066 = 1100.00, a deduction without incidences.
    //   13th bases (INSS, income tax) and FGTS: 2749.95 + 67.50 + 100.00 + 200.00 = 3117.45.
    //   058 = 3300.00. No monthly INSS in "D". 014: 3117.45 in "012" (12%): 374.094 cut to
    //   374.09; 015 = 3117.45. 018: 3117.45 - 0 - 374.09 = 2743.36 in "002": r2(205.752) = 205.75
    //   - 182.16 = 23.59; 019 = 3117.45. 031 = 3117.45; 032 = r2(249.396) = 249.40.
    //   Net 3117.45 - 1100.00 - 374.09 - 23.59 = 1619.77; 025 = 1619 + 1 - 1619.77 = 0.23.
    //   Earnings 3117.68, deductions 1497.68, net 1620.00.
    EXPECT_EQ(rows("000001", "202612", "D"), Rows({{"014", "0.0000", "374.09", "*"},
                                                  {"015", "0.0000", "3117.45", "*"},
                                                  {"018", "0.0000", "23.59", "*"},
                                                  {"019", "0.0000", "3117.45", "*"},
                                                  {"025", "0.0000", "0.23", "*"},
                                                  {"031", "0.0000", "3117.45", "*"},
                                                  {"032", "0.0000", "249.40", "*"},
                                                  {"052", "183.3300", "2749.95", "*"},
                                                  {"058", "0.0000", "3300.00", "*"},
                                                  {"066", "91.6700", "1100.00", "*"},
                                                  {"204", "0.0000", "200.00", "*"},
                                                  {"561", "3.0000", "67.50", "*"},
                                                  {"781", "0.0000", "100.00", "*"},
                                                  {"911", "0.0000", "1497.68", "*"},
                                                  {"912", "0.0000", "3117.68", "*"},
                                                  {"913", "0.0000", "1620.00", "*"}}));
    EXPECT_TRUE(caixas.linhas.isEmpty()) << caixas.linhas.join(" | ").toStdString();
}

TEST_F(DecimoTest, TheFormFromTheMenu)
{
    RegistroForms::instancia().limpa();
    RegistraFormsCalculo();
    const ComandoMenu* cmd = ComandoPorHandler("N13Salrio1Click");
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(RegistroForms::instancia().registrado(cmd->classe));
    funcionario("000001");
    plat::ScriptedMessages msgs;
    // Shown modally: the test acts once the form is up.
    QPointer<TfoCalc13Medias> visto;
    QTimer::singleShot(0, [&] {
        visto = foCalc13Medias;
        ASSERT_FALSE(visto.isNull());
        EXPECT_EQ(visto->windowTitle(), "Calculo 13 e Medias");
        // A year of commissions.
        EXPECT_EQ(visto->ewMes9->text(), "12");
        EXPECT_EQ(visto->DbTipoFolha->text(), "D");
        visto->resize(520, 220);
        visto->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calc_13_medias.png"));
        visto->BotaoCalcular13->click();
        visto->Fechar->click();
    });
    ExecutaComando(*cmd);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(foCalc13Medias.isNull());
    // The form has no log: the run's lines (here the engine's: the fixture's catalogue lacks the
    // item 052) open its closing box.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Funcionário 000001 FUNC 000001: histórico da ocorrencia não "
                                                          "localizado: 052\n\nProcedimento concluído!")});
    EXPECT_EQ(rows("000001", "202612", "D"), Rows({{"052", "220.0000", "0.00", "*"}}));
    RegistroForms::instancia().limpa();
}
