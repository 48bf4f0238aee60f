// The termination: the rules of its sections, the rows of each section by its flag, the five
// average kinds with their windows, the 13th-advance deduction, the refusals, the form, and a
// whole termination priced by the engine in mode 1.
#include "calculation/descalcula.h"
#include "calculation/focalcrescihorasextras.h"
#include "calculation/rescisao.h"

#include "calcfixture.h"

#include "shell/globais.h"

#include <QLineEdit>
#include <QProgressBar>

TEST(RescisaoRegras, HoursOfTheMainItems)
{
    EXPECT_EQ(HorasAvos(Moeda(44), 1), Moeda("18.33"));    // 44 / 6 x 2.5 = 18.3333
    EXPECT_EQ(HorasAvos(Moeda(44), 12), Moeda("220"));
    EXPECT_EQ(HorasAvos(Moeda(44), 3), Moeda("55"));
    EXPECT_EQ(HorasAvos(Moeda(0), 12), Moeda());
    EXPECT_EQ(HorasDias(Moeda(44), 31), Moeda("227.33"));   // 44 x 31 / 6 = 227.3333
    EXPECT_EQ(HorasDias(Moeda(40), 22), Moeda("146.67"));   // 146.6667
}

TEST(RescisaoRegras, DaysOfTheSalaryBalance)
{
    EXPECT_EQ(DiasSaldoSalario(QDate(2026, 3, 1), QDate(2020, 5, 4), QDate(2026, 3, 31)), 31);
    EXPECT_EQ(DiasSaldoSalario(QDate(2026, 3, 15), QDate(2026, 3, 10), QDate(2026, 3, 31)), 22);
}

TEST(RescisaoRegras, TwelfthsOfTheProportional13th)
{
    struct Caso { QDate admissao, afastamento; int avos; };
    const Caso casos[] = {
        {QDate(2019, 7, 1), QDate(2026, 5, 14), 4},   // employed before the year, left on the 14th
        {QDate(2019, 7, 1), QDate(2026, 5, 15), 5},
        {QDate(2026, 1, 17), QDate(2026, 3, 31), 3},  // January counts
        {QDate(2026, 1, 18), QDate(2026, 3, 31), 2},
        {QDate(2026, 2, 14), QDate(2026, 3, 31), 2},  // February counts
        {QDate(2026, 2, 15), QDate(2026, 3, 31), 1},
        {QDate(2026, 4, 16), QDate(2026, 6, 30), 3},  // April counts
        {QDate(2026, 4, 17), QDate(2026, 6, 30), 2},
        {QDate(2026, 3, 18), QDate(2026, 3, 31), 0},  // 14 days, both included
        {QDate(2026, 3, 17), QDate(2026, 3, 31), 1},  // 15 days
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AvosDecimoProporcional(2026, c.admissao, c.afastamento), c.avos)
            << c.admissao.toString("dd/MM/yyyy").toStdString() << " - " << c.afastamento.toString("dd/MM/yyyy").toStdString();
}

TEST(RescisaoRegras, TwelfthsOfTheProportionalVacation)
{
    const QDate fim(2025, 12, 1);
    EXPECT_EQ(AvosFeriasProporcionais(fim, fim.addDays(45), false), 1);   // 45 / 30.41 = 1.48
    EXPECT_EQ(AvosFeriasProporcionais(fim, fim.addDays(46), false), 2);   // 1.51
    EXPECT_EQ(AvosFeriasProporcionais(fim, fim.addDays(46), true), 3);
    EXPECT_EQ(AvosFeriasProporcionais(fim, fim.addDays(13), false), 0);   // 14 days
    EXPECT_EQ(AvosFeriasProporcionais(fim, fim.addDays(13), true), 1);
}

TEST(RescisaoRegras, NoticeWindowStartsThreeHundredSixtyFiveDaysBefore)
{
    EXPECT_EQ(AnoMesInicialAviso(QDate(2005, 3, 15), QDate(1990, 1, 1)), "200403");
    EXPECT_EQ(AnoMesInicialAviso(QDate(2005, 1, 31), QDate(1990, 1, 1)), "200402");   // 01/02/2004
    EXPECT_EQ(AnoMesInicialAviso(QDate(2005, 3, 15), QDate(2004, 10, 20)), "200410");  // admitted later
}

TEST(RescisaoRegras, AveragesDivideByTwelve)
{
    using T = TipoMediaRescisao;
    // The divisions the termination's averages apply to a window's sum.
    const auto MediaRescisao = [](Moeda soma, bool porValor, T tipo) {
        return medias::Media(soma, DivisoesMediaRescisao(porValor, tipo));
    };
    for (T t : {T::Decimo, T::Aviso, T::FeriasVencidas, T::FeriasProporcionais}) {
        EXPECT_EQ(MediaRescisao(Moeda(120), false, t), Moeda("10"));
        EXPECT_EQ(MediaRescisao(Moeda(100), false, t), Moeda("8.333"));
    }
    EXPECT_EQ(MediaRescisao(Moeda(120), false, T::DecimoAviso), Moeda("0.833"));   // 10 / 12
    EXPECT_EQ(MediaRescisao(Moeda(100), false, T::DecimoAviso), Moeda("0.694"));   // 8.3333 / 12
    for (T t : {T::DecimoAviso, T::Decimo, T::Aviso, T::FeriasVencidas, T::FeriasProporcionais})
        EXPECT_EQ(MediaRescisao(Moeda(1000), true, t), Moeda("83.33"));
}

namespace {

// The termination's roles each mapped to the item of the same code.
const char* const kPapeisRescisao[] = {"081", "061", "045", "046", "047", "048", "059", "066", "601", "602", "701",
                                       "501", "502", "761", "511", "512", "763", "521", "522", "765",
                                       "531", "532", "767", "541", "542", "769"};

class RescisaoTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        for (const char* p : kPapeisRescisao) {
            item(p);
            papel(p, p);
        }
    }
    // An employee dismissed on 31/03/2026, admitted 10/01/2020, last vacation period
    // 10/01/2024 to 09/01/2025; every flag "N" unless given.
    void demitido(const char* codfun, std::initializer_list<std::pair<const char*, QVariant>> extra = {})
    {
        plat::FieldValues v = campos({{"DT_ADMIS", QDate(2020, 1, 10)}, {"DT_AFAST", QDate(2026, 3, 31)},
                                      {"DT_INIFERI", QDate(2024, 1, 10)}, {"DT_FINFERI", QDate(2025, 1, 9)},
                                      {"FLAG_SALDO", "N"}, {"FLAG_13I", "N"}, {"FLAG_13", "N"}, {"FLAG_AVISO", "N"},
                                      {"FLAG_FERVC", "N"}, {"FLAG_FERPR", "N"}});
        for (const auto& [n, x] : campos(extra)) {
            bool achou = false;
            for (auto& [m, y] : v)
                if (m == n) { y = x; achou = true; }
            if (!achou) v.emplace_back(n, x);
        }
        funcionario(codfun);
        plat::Table t(pasta, QStringLiteral("CADFUN.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}}));
        t.edit();
        for (const auto& [n, x] : v) t.fieldByName(n).setValue(x);
        t.post();
    }
    void eventoEm(const char* anoMes, const char* hcodigo, double refer, double valor, const char* tipo = "F",
                  const char* codfun = "000001")
    {
        const QString am = QString::fromLatin1(anoMes);
        grava("OCORRENC", {{"OCORRANO", am.left(4)}, {"OCORRMES", am.mid(4, 2)}, {"TIPOFOLHA", tipo}, {"HCODIGO", hcodigo},
                           {"CODFUN", codfun}, {"REFER", refer}, {"VALOR", valor}});
    }
    // Runs the termination; the engine's hand-off only records the employee.
    FimRescisao rescinde(const QString& ini = QStringLiteral("1"), const QString& fim = QStringLiteral("999999"))
    {
        CalculoRescisao c(&interacao);
        c.motor = [this](const QString& codfun) { motor << codfun; };
        return c.executa(ini, fim);
    }
    QStringList motor;
};

} // namespace

TEST_F(RescisaoTest, EachSectionWritesItsMainItemByItsFlag)
{
    struct Caso { const char* flag; Linha linha; };
    // HR_SEMAN 44; DT_AFAST 31/03/2026.
    const Caso casos[] = {
        {"FLAG_SALDO", {"081", "227.33", "0.00", "CC01", "*"}},   // 31 days: 44 x 31 / 6
        {"FLAG_13I", {"061", "18.33", "0.00", "CC01", "*"}},      // 2.5 days
        {"FLAG_13", {"045", "55.00", "0.00", "CC01", "*"}},       // 3 twelfths
        {"FLAG_AVISO", {"046", "220.00", "0.00", "CC01", "*"}},   // 30 days
        {"FLAG_FERVC", {"047", "220.00", "0.00", "CC01", "*"}},
        // 09/01/2025 to 31/03/2026: 446 days / 30.41 = 14.67 -> 15 twelfths
        {"FLAG_FERPR", {"048", "275.00", "0.00", "CC01", "*"}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QByteArray cod = QByteArray::number(++n).rightJustified(6, '0');
        demitido(cod.constData(), {{c.flag, "S"}});
        motor.clear();
        EXPECT_EQ(rescinde(), FimRescisao::Concluido);
        EXPECT_EQ(linhas(cod.constData()), std::vector<Linha>{c.linha}) << c.flag;
    }
    // Every employee went to the engine once per run, flagged or not.
    EXPECT_EQ(motor.size(), 6);
}

TEST_F(RescisaoTest, NoFlagNoHoursNoItems)
{
    demitido("000001");
    demitido("000002", {{"HR_SEMAN", 0}, {"FLAG_SALDO", "S"}, {"FLAG_AVISO", "S"}, {"FLAG_13", "S"}});
    eventoEm("202602", "601", 120, 0);
    rescinde();
    EXPECT_TRUE(linhas("000001").empty());
    EXPECT_TRUE(linhas("000002").empty());
    EXPECT_EQ(motor, (QStringList{"000001", "000002"}));   // the engine still runs
}

TEST_F(RescisaoTest, TheFiveAverageKindsEachOverItsWindow)
{
    demitido("000001", {{"FLAG_13I", "S"}, {"FLAG_13", "S"}, {"FLAG_AVISO", "S"}, {"FLAG_FERVC", "S"}, {"FLAG_FERPR", "S"}});
    eventoEm("202401", "601", 60, 0);    // vested vacation window 202401..202412
    eventoEm("202412", "601", 60, 0);
    eventoEm("202501", "601", 12, 0);    // month of DT_FINFERI: proportional vacation only
    eventoEm("202506", "601", 120, 0);   // notice and proportional vacation
    eventoEm("202601", "601", 60, 0);    // every kind but the vested vacation
    eventoEm("202602", "601", 60, 0);
    eventoEm("202603", "601", 500, 0);   // the payroll month: never summed
    eventoEm("202602", "601", 999, 0, "I");   // other payrolls: never summed
    eventoEm("202602", "601", 999, 0, "D");
    eventoEm("202602", "601", 999, 0, "F", "000002");   // another employee
    eventoEm("202602", "701", 0, 1000);
    eventoEm("202601", "602", 10, 0);    // brought to zero: no average
    eventoEm("202602", "602", -10, 0);
    rescinde();
    const auto media = [](const char* item, const char* refer, const char* valor) {
        return Linha{item, refer, valor, "CC01", "*"};
    };
    // 13th on notice: 120 / 12 = 10.0000, / 12 again = 0.833; 1000 / 12 = 83.33.
    // Proportional 13th: 120 / 12 = 10.000. Notice (202503..202602): 240 / 12 = 20.000.
    // Vested vacation (202401..202412): 120 / 12 = 10.000, no amount. Proportional vacation
    // (202501..202602): 252 / 12 = 21.000. Main items as in the section test, 048 with one
    // twelfth more for the notice month (16 x 18.3333 = 293.33).
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{
                                    media("045", "55.00", "0.00"), media("046", "220.00", "0.00"),
                                    media("047", "220.00", "0.00"), media("048", "293.33", "0.00"),
                                    media("061", "18.33", "0.00"),
                                    media("501", "0.83", "0.00"), media("511", "10.00", "0.00"),
                                    media("521", "20.00", "0.00"), media("531", "10.00", "0.00"),
                                    media("541", "21.00", "0.00"), {"601", "500.00", "0.00", "", ""},
                                    media("761", "0.00", "83.33"), media("763", "0.00", "83.33"),
                                    media("765", "0.00", "83.33"), media("769", "0.00", "83.33")}));
    // The three decimals of the 13th-on-notice average.
    plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
    t.open();
    ASSERT_TRUE(t.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "501"}, {"CODFUN", "000001"}}));
    EXPECT_EQ(MoedaCampo(t.fieldByName("REFER")), Moeda("0.833"));
}

TEST_F(RescisaoTest, JanuaryHasNoThirteenthAveragesAndAnEmptyVacationPeriodNone)
{
    plat::Table f(pasta, QStringLiteral("FILIAL.db"));
    f.open();
    f.first();
    f.edit();
    f.fieldByName("DATA_FOLHA").setValue(QDate(2026, 1, 5));
    f.post();
    demitido("000001", {{"DT_AFAST", QDate(2026, 1, 20)}, {"FLAG_13", "S"}, {"FLAG_13I", "S"}, {"FLAG_FERVC", "S"},
                        {"DT_INIFERI", QVariant()}, {"DT_FINFERI", QVariant()}});
    eventoEm("202512", "601", 120, 0);
    eventoEm("202601", "601", 120, 0);
    rescinde();
    plat::Query q(pasta);
    q.setSql("SELECT HCODIGO FROM OCORRENC WHERE OCORRANO = '2026' AND OCORRMES = '01' ORDER BY HCODIGO");
    q.open();
    QStringList itens;
    for (; !q.eof(); q.next()) itens << q.field(0).asString();
    // 13th: 20 days of January -> 1 twelfth; no averages; vested vacation without averages.
    EXPECT_EQ(itens, (QStringList{"045", "047", "061", "601"}));
}

TEST_F(RescisaoTest, TheAdvanceDeductionHoldsBothWindows)
{
    demitido("000001", {{"FLAG_13", "S"}});
    eventoEm("202601", "059", 0, 300, "D");
    eventoEm("202602", "059", 1, 200, "D");
    eventoEm("202603", "059", 2, 100, "D");   // the payroll month
    eventoEm("202602", "059", 9, 900, "F");   // paid with a monthly payroll: it counts too
    eventoEm("202512", "059", 9, 900, "D");   // the year before
    rescinde();
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"045", "55.00", "0.00", "CC01", "*"},
                                                    {"066", "12.00", "1500.00", "CC01", "*"}}));
}

TEST_F(RescisaoTest, WithoutTwelfthsOnlyThePayrollMonthsAdvanceIsDeducted)
{
    // Admitted on 20/03 and dismissed on 31/03: 12 days, no twelfth, no 045.
    demitido("000001", {{"FLAG_13", "S"}, {"DT_ADMIS", QDate(2026, 3, 20)}});
    eventoEm("202602", "059", 0, 200, "D");
    eventoEm("202603", "059", 0, 100, "D");
    rescinde();
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"066", "0.00", "100.00", "CC01", "*"}}));
}

TEST_F(RescisaoTest, RangeAndPassedOverEmployees)
{
    demitido("000001", {{"FLAG_SALDO", "S"}, {"CONDICAO", 0}});   // dismissed
    demitido("000002", {{"FLAG_SALDO", "S"}, {"CONDICAO", 2}});
    demitido("000003", {{"FLAG_SALDO", "S"}, {"CALC_FLAG", 1}});
    demitido("000004", {{"FLAG_SALDO", "S"}, {"DT_AFAST", QDate(2026, 2, 27)}});
    demitido("000005", {{"FLAG_SALDO", "S"}, {"DT_AFAST", QVariant()}});
    demitido("000012", {{"FLAG_SALDO", "S"}});
    demitido("000013", {{"FLAG_SALDO", "S"}});
    EXPECT_EQ(rescinde(QString(), QStringLiteral("12")), FimRescisao::Concluido);
    EXPECT_EQ(motor, QStringList{"000012"});
    // The dismissed one is named (the skip is sound: the engine would not price its rows).
    EXPECT_EQ(interacao.mensagens,
              (QStringList{QString::fromUtf8("Funcionário 000001 FUNC 000001 já demitido (Condição 0): rescisão não calculada"),
                           "Data de afastamento errada: 000004", "Data de afastamento errada: 000005"}));
    for (const char* c : {"000001", "000002", "000003", "000004", "000005", "000013"}) EXPECT_TRUE(linhas(c).empty()) << c;
    EXPECT_EQ(linhas("000012").size(), 1u);
}

TEST_F(RescisaoTest, RefusalsSayWhyNothingWasDone)
{
    demitido("000005", {{"FLAG_SALDO", "S"}});
    // An empty last code is "000000": no employee inside the range.
    EXPECT_EQ(rescinde(QStringLiteral("1"), QString()), FimRescisao::FaixaVazia);
    EXPECT_EQ(rescinde(QStringLiteral("6"), QStringLiteral("9")), FimRescisao::FaixaVazia);
    plat::Query q(pasta);
    q.setSql("UPDATE FILIAL SET TIPO_FOL = 'D'");
    q.execSQL();
    EXPECT_EQ(rescinde(), FimRescisao::TipoFolhaRecusado);
    EXPECT_TRUE(linhas("000005").empty());
    EXPECT_TRUE(motor.isEmpty());
    EXPECT_NE(MensagemFimRescisao(FimRescisao::FaixaVazia), MensagemFimRescisao(FimRescisao::Concluido));
    EXPECT_EQ(MensagemFimRescisao(FimRescisao::Concluido), QString::fromUtf8("Procedimento concluído!"));
}

TEST_F(RescisaoTest, ABranchWithoutItsPayrollMonthIsRefusedBeforeAnyWrite)
{
    demitido("000001", {{"FLAG_SALDO", "S"}});
    struct Caso { const char* sql; QString recusa; };
    const Caso casos[] = {
        {"UPDATE FILIAL SET DATA_FOLHA = NULL", QString::fromUtf8("Filial sem data da folha! Nada foi calculado.")},
        {"DELETE FROM FILIAL", QString::fromUtf8("Nenhuma filial cadastrada! Nada foi calculado.")},
    };
    for (const Caso& c : casos) {
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(c.sql));
        q.execSQL();
        CalculoRescisao r(&interacao);
        r.motor = [this](const QString& codfun) { motor << codfun; };
        EXPECT_EQ(r.executa(QStringLiteral("1"), QStringLiteral("999999")), FimRescisao::FolhaFilialRecusada);
        EXPECT_EQ(r.recusa, c.recusa);
    }
    // Not a wrong termination date of each employee: nothing was looked at.
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
    EXPECT_TRUE(linhas("000001").empty());
    EXPECT_TRUE(motor.isEmpty());
}

TEST_F(RescisaoTest, TheFormSaysWhenNobodyWasCalculated)
{
    // The company's dismissed employee alone in the range: a box for it, and no success.
    demitido("000009", {{"FLAG_SALDO", "S"}, {"CONDICAO", 0}});
    plat::ScriptedMessages caixas;
    auto* f = new TfoCalcResciHorasExtras();
    f->calculo().motor = [&](const QString& c) { motor << c; };
    f->eFtCodInicial->setText("000009");
    f->eFtCodFinal->setText("000009");
    f->Button1Click();
    EXPECT_EQ(caixas.texts(),
              (QStringList{QString::fromUtf8("Funcionário 000009 FUNC 000009 já demitido (Condição 0): rescisão não calculada"),
                           QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de códigos e a situação dos "
                                             "funcionários.")}));
    EXPECT_TRUE(linhas("000009").empty());
    EXPECT_TRUE(motor.isEmpty());
    // Without the payroll month the form refuses with an error box.
    plat::Query q(pasta);
    q.setSql("UPDATE FILIAL SET DATA_FOLHA = NULL");
    q.execSQL();
    f->Button1Click();
    EXPECT_EQ(caixas.texts().last(), QString::fromUtf8("Filial sem data da folha! Nada foi calculado."));
    f->close();
}

TEST_F(RescisaoTest, TheMissingAdmissionBoxIsShownWithNoWriteBatchOpen)
{
    demitido("000001", {{"FLAG_SALDO", "S"}, {"FLAG_FERPR", "S"}, {"DT_ADMIS", QVariant()}, {"DT_FINFERI", QVariant()}});
    QStringList respostas;
    interacao.aoMostrar = [&](const QString&) { respostas << GravaDeOutraEstacao(pasta); };
    rescinde();
    ASSERT_EQ(interacao.mensagens.size(), 1);
    ASSERT_EQ(respostas.size(), 1);
    EXPECT_TRUE(respostas[0].startsWith(QLatin1String("GRAVADO"))) << respostas[0].toStdString();
    // The box came after the commit: the salary balance is there.
    EXPECT_EQ(linhas("000001").size(), 1u);
}

TEST_F(RescisaoTest, UnconfiguredRolesAreLeftOutAndNoStartDateSkipsTheProportionalVacation)
{
    plat::Query q(pasta);
    q.setSql("DELETE FROM FIXAOCOR WHERE FCODIGO IN ('081', '521')");
    q.execSQL();
    q.setSql("DELETE FROM HISTFP WHERE HCODIGO = '046'");   // a role whose item is gone
    q.execSQL();
    demitido("000001", {{"FLAG_SALDO", "S"}, {"FLAG_AVISO", "S"}, {"FLAG_FERPR", "S"}, {"FLAG_FERVC", "S"},
                        {"DT_ADMIS", QVariant()}, {"DT_INIFERI", QVariant()}, {"DT_FINFERI", QVariant()}});
    eventoEm("202602", "601", 120, 0);
    rescinde();
    // No 081 and no 046; the notice's 601 average has no role either; the vested vacation has
    // an empty window; the proportional vacation has no start date.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"047", "220.00", "0.00", "CC01", "*"}}));
    EXPECT_EQ(interacao.mensagens, QStringList{QString::fromUtf8("Funcionário sem data de admissão e sem período de férias: "
                                                                 "férias proporcionais não calculadas: 000001")});
    EXPECT_EQ(motor, QStringList{"000001"});
}

TEST_F(RescisaoTest, ARerunOverwritesItsRowsAndKeepsTypedOnes)
{
    demitido("000001", {{"FLAG_SALDO", "S"}});
    eventoEm("202603", "601", 5, 0);   // typed in the payroll month
    rescinde();
    rescinde();
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"081", "227.33", "0.00", "CC01", "*"}, {"601", "5.00", "0.00", "", ""}}));
}

TEST_F(RescisaoTest, TheFormRunsTheRangeAndShowsTheClosingMessage)
{
    plat::ScriptedMessages caixas;
    G().CodFunEscolhido = QStringLiteral("000001");
    demitido("000001", {{"FLAG_SALDO", "S"}});
    auto* f = new TfoCalcResciHorasExtras();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Calculo da Recsão e Media Horas Extras"));
    EXPECT_EQ(f->eFtCodInicial->text(), "000001");
    EXPECT_EQ(f->eFtCodFinal->text(), "000001");
    EXPECT_EQ(f->especiais.DbTipoFolha->text(), "F");
    QStringList vistos;
    f->calculo().motor = [&](const QString& c) { vistos << c; };
    f->resize(520, 230);
    f->show();
    f->grab().save(QStringLiteral(PAYMORA_SCREENSHOT_DIR "/focalcrescihorasextras.png"));
    f->Button1Click();
    EXPECT_EQ(vistos, QStringList{"000001"});
    EXPECT_EQ(caixas.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});
    EXPECT_EQ(f->ProgressBar1->value(), f->ProgressBar1->maximum());
    f->eFtCodFinal->clear();
    f->Button1Click();
    EXPECT_EQ(caixas.texts().last(), MensagemFimRescisao(FimRescisao::FaixaVazia));
    f->close();
    G().CodFunEscolhido.clear();
}

namespace {

// The termination and the engine together, with INSS brackets, an income-tax table without tax
// and the totals roles.
class RescisaoMotorTest : public RescisaoTest {
protected:
    void SetUp() override
    {
        RescisaoTest::SetUp();
        grava("TABELAS", {{"COD_TABELA", "010"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 1518.00}, {"COL3_TAB", 7.5}});
        grava("TABELAS", {{"COD_TABELA", "011"}, {"COL1_TAB", 1518.01}, {"COL2_TAB", 2793.88}, {"COL3_TAB", 9.0}});
        grava("TABELAS", {{"COD_TABELA", "001"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 99999999.0}, {"COL3_TAB", 0.0}, {"COL4_TAB", 0.0}});
        // Earnings priced by the hour (rule 1); the salary balance with INSS; the averages of
        // overtime at 50%; the 13th advance deducted as typed.
        regrava("081", {{"HFLAGINPS", 1}});
        for (const char* m : {"511", "521"}) regrava(m, {{"HPERC", 1.5}});
        regrava("066", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        regrava("059", {{"HPARAMETRO", 3}});
        item("012", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        papel("012", "012");
        item("013", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
        papel("013", "013");
        for (auto [r, i] : {std::pair{"026", "912"}, {"027", "911"}, {"028", "913"}, {"055", "955"}}) {
            item(i, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, i);
        }
    }
    void regrava(const char* hcodigo, std::initializer_list<std::pair<const char*, QVariant>> v)
    {
        plat::Table t(pasta, QStringLiteral("HISTFP.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("HCODIGO"), QString::fromLatin1(hcodigo)}}));
        t.edit();
        for (const auto& [n, x] : campos(v)) t.fieldByName(n).setValue(x);
        t.post();
    }
};

} // namespace

TEST_F(RescisaoMotorTest, ATerminationPricedByTheEngineInModeOne)
{
    // 2200.00 a month, 44 weekly hours (hour 10.00), admitted 10/01/2020, dismissed 20/03/2026
    // with salary balance, notice and proportional 13th; 24 overtime hours in February, a 13th
    // advance of 400.00 paid in February.
    demitido("000001", {{"DT_AFAST", QDate(2026, 3, 20)}, {"FLAG_SALDO", "S"}, {"FLAG_AVISO", "S"}, {"FLAG_13", "S"}});
    eventoEm("202602", "601", 24, 0);
    eventoEm("202602", "059", 0, 400, "D");
    CalculoRescisao c(&interacao);
    EXPECT_EQ(c.executa(QStringLiteral("1"), QStringLiteral("1")), FimRescisao::Concluido);
    std::vector<Linha> r = linhas("000001");
    for (Linha& l : r) l.centcusto.clear();
    // 081: 20 days, 44 x 20 / 6 = 146.6667 -> 146.67 h; r2(146.67 x 2200 / 220) = 1466.70.
    // 045: 3 twelfths, 44 / 6 x 2.5 x 3 = 55.00 h -> 550.00. 046: 220.00 h -> 2200.00.
    // 511 and 521: 24 / 12 = 2.000 h at 1.5 -> r2(r2(1.5 x 2) x 10) = 30.00 each.
    // 066: the February advance, 400.00 as typed.
    // INSS on 1466.70 (only 081 has it), bracket "010" at 7.5%: 110.0025 cut to 110.00.
    // Earnings 1466.70 + 550.00 + 2200.00 + 30.00 + 30.00 = 4276.70; deductions 400.00 + 110.00
    // = 510.00; net 3766.70 under 055, and the rounding to 1.00: 025 is unconfigured.
    // 027 in mode 1: deductions + net = 4276.70.
    EXPECT_EQ(r, (std::vector<Linha>{{"012", "0.00", "110.00", "", "*"}, {"013", "0.00", "1466.70", "", "*"},
                                     {"045", "55.00", "550.00", "", "*"}, {"046", "220.00", "2200.00", "", "*"},
                                     {"066", "0.00", "400.00", "", "*"}, {"081", "146.67", "1466.70", "", "*"},
                                     {"511", "2.00", "30.00", "", "*"}, {"521", "2.00", "30.00", "", "*"},
                                     {"911", "0.00", "4276.70", "", "*"}, {"912", "0.00", "4276.70", "", "*"},
                                     {"955", "0.00", "3766.70", "", "*"}}));
    EXPECT_EQ(interacao.mensagens.join(" | "), QString());
}

TEST_F(RescisaoMotorTest, TheTerminationsInssTakesTheBandsAmountOff)
{
    // The 2025 amount of band "011". The salary balance to the 31st: 44 x 31 / 6 = 227.3333 ->
    // 227.33 h, r2(227.33 x 2200 / 220) = 2273.30 in "011": 9% = 204.597 - 22.77 = 181.827,
    // cut 181.82 (204.59 without the amount).
    plat::Query q(pasta);
    q.setSql(QStringLiteral("UPDATE TABELAS SET COL4_TAB = 22.77 WHERE COD_TABELA = '011'"));
    q.execSQL();
    demitido("000001", {{"FLAG_SALDO", "S"}});
    CalculoRescisao c(&interacao);
    EXPECT_EQ(c.executa(QStringLiteral("1"), QStringLiteral("1")), FimRescisao::Concluido);
    std::vector<Linha> r = linhas("000001");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].hcodigo, "012");
    EXPECT_EQ(r[0].valor, "181.82");
    EXPECT_EQ(r[1].hcodigo, "013");
    EXPECT_EQ(r[1].valor, "2273.30");
}

TEST_F(RescisaoMotorTest, ANetBelowZeroWritesNeitherTheNetNorTheTotalDeductions)
{
    // 045: 3 twelfths = 550.00 against an advance of 900.00: net -350.00.
    demitido("000001", {{"FLAG_13", "S"}});
    eventoEm("202602", "059", 0, 900, "D");
    CalculoRescisao c(&interacao);
    c.executa(QStringLiteral("1"), QStringLiteral("1"));
    std::vector<Linha> r = linhas("000001");
    for (Linha& l : r) l.centcusto.clear();
    EXPECT_EQ(r, (std::vector<Linha>{{"045", "55.00", "550.00", "", "*"}, {"066", "0.00", "900.00", "", "*"},
                                     {"912", "0.00", "550.00", "", "*"}}));
}

TEST_F(RescisaoMotorTest, TheUndoOfATerminationLeavesTheTypedRows)
{
    demitido("000001", {{"FLAG_SALDO", "S"}, {"FLAG_AVISO", "S"}});
    eventoEm("202603", "601", 6, 0);   // typed in the payroll month
    CalculoRescisao c(&interacao);
    c.executa(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_GT(linhas("000001").size(), 3u);
    DescalculaControle d;
    d.TomaEscolha({"2026", "3", "F", "1"});
    EXPECT_GT(d.Apaga(), 0);
    // The typed row stays, priced by the engine: r2(r2(1 x 6) x 10) = 60.00.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "6.00", "60.00", "CC01", ""}}));
}
