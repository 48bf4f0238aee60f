// The vacation import of the monthly payroll: the vacation net and its bases, the hours worked
// of the month, the copy list, the automatic hours of a month without a
// vacation net, the 13th-salary advance and the log lines of unconfigured roles.
#include "calcfixture.h"

#include "calculation/focalculosfolha.h"
#include "platform/messages.h"
#include "schema/papeis.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Seeds vacation rows for test employees, runs the monthly calculation over them and checks three
// results: the monthly rows written, the state the employee ended with and the lines logged. A
// test first maps roles to catalogue items, then writes vacation or typed rows, and then runs the
// engine with the generated steps replaced by a single one that copies the employee state into
// visto. That copy is overwritten by the next run that reaches the step, so a check on visto
// belongs right after its own run. The form test at the end goes through the window instead and
// reads its log and message box.
class ImportaFeriasTest : public CalcTest {
protected:
    void SetUp() override
    {
        // Employee 000001 is the default of ferias and is there in every test. Tests that add
        // employees pass the employee's code as both ends of the range, which keeps 000001 out of
        // those runs.
        CalcTest::SetUp();
        funcionario("000001");
    }
    // A role under its own item code, which keeps the amount it is written with (rule 3).
    void papelItem(const char* role, const char* hcodigo = nullptr, int hprodesc = 1)
    {
        // Without an item code the role's own code is used, so papelItem("028") gives item 028. A
        // different code, as in papelItem("057", "457", 0), shows whether a row is found through
        // the role mapping or through a fixed code.
        hcodigo = hcodigo ? hcodigo : role;
        item(hcodigo, {{"HPARAMETRO", 3}, {"HPRODESC", hprodesc}});
        papel(role, hcodigo);
    }
    // A row of the month's vacation payroll, as the vacation calculation leaves it.
    void ferias(const char* hcodigo, double refer, double valor, const char* codfun = "000001")
    {
        // The "I" puts the row in the vacation payroll and not in the monthly one under test, and
        // "*" flags it as calculated. Rows typed by a user carry an empty flag in these tests.
        evento(codfun, hcodigo, refer, valor, "*", "I");
    }
    // The import and the events loop only; the run state is kept as the generated items see it.
    void importa(bool automatico = false)
    {
        calcula({}, {}, true, [&](MotorCalculo& m) {
            m.estado.Automatico = automatico;
            // Assigning the list drops the generated items, so the rows found afterwards come from
            // the import and the loop alone. The inner lambda may use the fixture and its own m,
            // but not locals of the outer one: a reference to those would dangle if the step runs
            // after the outer lambda has returned.
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
    }
    // Quantity and amount are compared as text, so they need both decimals: "0.00", not "0". A row
    // the loop leaves alone has no cost centre and must be spelled out instead of built here.
    static Linha copiada(const QString& item, const QString& refer, const QString& valor) { return {item, refer, valor, "CC01", "*"}; }

    EstadoFuncionario visto;
};

} // namespace

TEST_F(ImportaFeriasTest, VacationNetWithItsBasesAndTheCopyListThroughTheRoles)
{
    papelItem("028");
    // The net is read under role 028 and written to the month under role 057, hence the expected
    // row on item 457 with 1500.00.
    papelItem("057", "457", 0);
    papelItem("077");
    // These four feed the INSS and FGTS bases and are not copied, so esperadas has no row for
    // them.
    for (const char* r : {"013", "049", "031", "075"}) papelItem(r, nullptr, 2);
    // The copy list, each role under an item of its own; 025 goes to 060.
    const char* copiadas[] = {"051", "020", "021", "201", "202", "036", "038", "002", "064",
                              "041", "074", "551", "552", "553", "554", "555", "751", "752", "068"};
    int n = 0;
    for (const char* r : copiadas) {
        // n is raised while the code is built, so the quantity and amount below already use the
        // new value: 051 gets item 800 with 1.00 and 10.00, and the last role, 068, gets item 818
        // with 19.00 and 190.00. Distinct amounts make a swapped copy visible.
        const QByteArray hcodigo = QByteArray::number(800 + n++);
        papelItem(r, hcodigo.constData());
        ferias(hcodigo.constData(), n, 10.0 * n);
    }
    papelItem("025", "825");
    papelItem("060", "860");
    papelItem("059");
    papelItem("073");
    ferias("028", 0, 1500.00);
    ferias("013", 0, 3000.00);
    ferias("049", 0, 1000.00);
    ferias("031", 0, 2800.00);
    ferias("075", 0, 900.00);
    ferias("825", 0.5, 12.40);
    ferias("059", 0, 700.00);   // not looked at in a month with a vacation net
    ferias("073", 0, 70.00);
    evento("000001", "077", 110, 1100.00);
    importa(true);

    std::vector<Linha> esperadas = {{"077", "110.00", "1100.00", "CC01", ""}};
    esperadas.push_back(copiada("457", "0.00", "1500.00"));
    for (int i = 0; i < n; ++i) {
        const QByteArray h = QByteArray::number(800 + i);
        esperadas.push_back(copiada(QString::fromLatin1(h), QString::number(i + 1) + QStringLiteral(".00"),
                                    QString::number(10 * (i + 1)) + QStringLiteral(".00")));
    }
    esperadas.push_back(copiada("860", "0.50", "12.40"));
    // Rows are compared by position, in item-code order. The list is built in that order already
    // (077, 457, 800 to 818, 860); sorting keeps it right when a role gets another code.
    std::sort(esperadas.begin(), esperadas.end(), [](const Linha& a, const Linha& b) { return a.hcodigo < b.hcodigo; });
    EXPECT_EQ(linhas("000001"), esperadas);
    EXPECT_EQ(visto.LiquidoFerias, Moeda(1500));
    EXPECT_EQ(visto.HorasTrabalhadas, Moeda(110));
    // 3000.00 - 1000.00 and 2800.00 - 900.00 before the month's own items (none with bases here).
    EXPECT_EQ(visto.acum.BaseInss, Moeda(2000));
    EXPECT_EQ(visto.acum.BaseFgts, Moeda(1900));
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
}

TEST_F(ImportaFeriasTest, VacationBasesAreAddedAndSubtractedWhateverTheirSign)
{
    papelItem("028");
    for (const char* r : {"013", "049", "031", "075"}) papelItem(r, nullptr, 2);
    ferias("028", 0, 10.00);
    ferias("013", 0, 0.00);
    ferias("049", 0, -100.00);
    ferias("031", 0, -50.00);
    ferias("075", 0, 0.00);
    importa();
    // 0.00 - (-100.00) gives 100 and -50.00 - 0.00 gives -50. A test for amounts above zero before
    // adding or subtracting would leave both bases at 0.
    EXPECT_EQ(visto.acum.BaseInss, Moeda(100));
    EXPECT_EQ(visto.acum.BaseFgts, Moeda(-50));
}

// The pay type decides whether 078 counts: with 110 and 20 hours a monthly employee (1) has 110,
// while an hourly one (5) with 100 and 20 has 120.
TEST_F(ImportaFeriasTest, HoursWorkedAreTheMonthlyRowsOfNormalAndHourlyRestHours)
{
    papelItem("028");
    papelItem("077");
    papelItem("078");
    struct Caso { int tipoPag; double normais; double descanso; const char* esperadas; };
    // A negative quantity means no row; rows with 0 hours do not count.
    const Caso casos[] = {
        {1, 110, 20, "110"}, {5, 100, 20, "120"}, {5, -1, 20, "20"}, {5, 0, 0, "0"}, {1, -1, -1, "0"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // One employee per case, from 000011 on, so that the rows of one case cannot show up in
        // the next.
        const QByteArray cod = QByteArray::number(++n + 10).rightJustified(6, '0');
        SCOPED_TRACE(cod.toStdString());
        funcionario(cod.constData(), {{"TIPO_PAG", c.tipoPag}});
        ferias("028", 0, 900.00, cod.constData());
        if (c.normais >= 0) evento(cod.constData(), "077", c.normais, 1.00);
        if (c.descanso >= 0) evento(cod.constData(), "078", c.descanso, 1.00);
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [&](MotorCalculo& m) {
            m.estado.Automatico = true;   // not read in a month with a vacation net
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
        EXPECT_EQ(visto.HorasTrabalhadas, Moeda(c.esperadas));
        EXPECT_EQ(visto.LiquidoFerias, Moeda(900));
        // Nothing written but the net (its role is not mapped here): the typed rows stay typed.
        for (const Linha& l : linhas(cod.constData())) EXPECT_EQ(l.flag, QString());
    }
}

TEST_F(ImportaFeriasTest, WithoutAVacationNetOnlyThe13thSalaryAdvanceIsCopied)
{
    for (const char* r : {"028", "051", "041", "059", "073", "057", "077"}) papelItem(r);
    struct Caso { double liquido; bool com059; std::vector<Linha> esperadas; };
    const Caso casos[] = {
        {0.00, true, {copiada("059", "1.00", "700.00"), copiada("073", "2.00", "70.00")}},
        {-5.00, false, {}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QByteArray cod = QByteArray::number(++n + 20).rightJustified(6, '0');
        SCOPED_TRACE(cod.toStdString());
        funcionario(cod.constData());
        // Zero and a negative amount both count as no vacation net, and the state then holds 0,
        // not -5.00. The 051 and 041 rows below must therefore stay uncopied.
        ferias("028", 0, c.liquido, cod.constData());
        ferias("051", 88, 880.00, cod.constData());
        ferias("041", 0, 293.33, cod.constData());
        // The second case has a 073 row but no 059 row and expects nothing: 073 is copied along
        // with 059, not by itself.
        if (c.com059) ferias("059", 1, 700.00, cod.constData());
        ferias("073", 2, 70.00, cod.constData());
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [&](MotorCalculo& m) {
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
        EXPECT_EQ(linhas(cod.constData()), c.esperadas);
        EXPECT_EQ(visto.LiquidoFerias, Moeda());
    }
}

TEST_F(ImportaFeriasTest, AutomaticHoursOfAMonthWithoutAVacationNet)
{
    for (const char* r : {"077", "078", "092"}) papelItem(r);
    struct Caso {
        const char* nome;
        plat::FieldValues funcionario;
        std::vector<Linha> digitadas;   // typed monthly rows before the run
        bool semHorasFilial;
        std::vector<Linha> esperadas;
        // Hours worked come from rows that were typed before the run. The automatic 30.00 under
        // 078 is not added to the typed 100, and category 11 ends with 0 although a 077 row of 100
        // hours was typed.
        const char* trabalhadas;
    };
    auto f = [](std::initializer_list<std::pair<const char*, QVariant>> v) { return campos(v); };
    const Linha digitada077{"077", "100.00", "50.00", "", ""};
    // Monthly employees get five times their weekly hours: 44 gives 220.00 and 30 gives 150.00.
    // Hourly ones get the branch's 220 and 30 hours under 077 and 078, each role filled only if it
    // has no typed row. Category 11 uses 092 alone. The amount 1.00 is provisional and stays
    // because these items follow rule 3.
    const Caso casos[] = {
        {"monthly, 44 weekly hours", f({{"TIPO_PAG", 1}, {"HR_SEMAN", 44}}), {}, false,
         {copiada("077", "220.00", "1.00")}, "0"},
        {"monthly, 30 weekly hours", f({{"TIPO_PAG", 1}, {"HR_SEMAN", 30}}), {}, false,
         {copiada("077", "150.00", "1.00")}, "0"},
        {"hourly: the branch's hours", f({{"TIPO_PAG", 5}, {"VLR_SALAR", 10.0}}), {}, false,
         {copiada("077", "220.00", "1.00"), copiada("078", "30.00", "1.00")}, "0"},
        {"hourly with typed normal hours", f({{"TIPO_PAG", 5}, {"VLR_SALAR", 10.0}}), {digitada077}, false,
         {{"077", "100.00", "50.00", "CC01", ""}, copiada("078", "30.00", "1.00")}, "100"},
        {"hourly with both typed", f({{"TIPO_PAG", 5}, {"VLR_SALAR", 10.0}}),
         {digitada077, {"078", "25.00", "7.00", "", ""}}, false,
         {{"077", "100.00", "50.00", "CC01", ""}, {"078", "25.00", "7.00", "CC01", ""}}, "125"},
        {"hourly, branch without hours", f({{"TIPO_PAG", 5}, {"VLR_SALAR", 10.0}}), {}, true,
         {copiada("077", "0.00", "1.00"), copiada("078", "0.00", "1.00")}, "0"},
        // A typed 092 row is not taken over by the automatic hours: it stays as typed.
        {"category 11, monthly", f({{"TIPO_PAG", 1}, {"HR_SEMAN", 40}, {"VINCULO", 11}}),
         {digitada077, {"092", "5.00", "9.00", "", ""}}, false,
         {{"077", "100.00", "50.00", "CC01", ""}, {"092", "5.00", "9.00", "CC01", ""}}, "0"},
        {"category 11, hourly", f({{"TIPO_PAG", 5}, {"VINCULO", 11}}), {}, false,
         {copiada("092", "220.00", "1.00")}, "0"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray cod = QByteArray::number(++n + 30).rightJustified(6, '0');
        // The cases are const, so the columns common to them are appended to a copy.
        plat::FieldValues v = c.funcionario;
        v.emplace_back(QStringLiteral("CODFUN"), QString::fromLatin1(cod));
        v.emplace_back(QStringLiteral("NOME"), QStringLiteral("AUTO"));
        v.emplace_back(QStringLiteral("CONDICAO"), 1);
        v.emplace_back(QStringLiteral("CALCULO"), 1);
        v.emplace_back(QStringLiteral("CENTCUSTO"), QStringLiteral("CC01"));
        gravaValores("CADFUN", v);
        for (const Linha& l : c.digitadas)
            evento(cod.constData(), l.hcodigo.toLatin1().constData(), l.refer.toDouble(), l.valor.toDouble());
        {
            plat::Query q(pasta);
            // The update outlives the case, so each one sets both values again. Otherwise the
            // zeros of the branch without hours would reach the category 11 case that expects
            // 220.00.
            q.setSql(QStringLiteral("UPDATE FILIAL SET HORAS_MES = :m, HORAS_DESC = :d"));
            q.setParam(QStringLiteral("m"), c.semHorasFilial ? 0.0 : 220.0);
            q.setParam(QStringLiteral("d"), c.semHorasFilial ? 0.0 : 30.0);
            q.execSQL();
        }
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [&](MotorCalculo& m) {
            m.estado.Automatico = true;
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
        EXPECT_EQ(linhas(cod.constData()), c.esperadas);
        EXPECT_EQ(visto.HorasTrabalhadas, Moeda(c.trabalhadas));
    }
    // Unticked: no hours at all.
    funcionario("000099");
    calcula(QStringLiteral("000099"), QStringLiteral("000099"), true, [](MotorCalculo& m) { m.passosGerados.clear(); });
    EXPECT_TRUE(linhas("000099").empty());
}

TEST_F(ImportaFeriasTest, NothingOutsideTheMonthlyPayrollOfAnEmployeeWhoIsCalculated)
{
    for (const char* r : {"028", "057", "051", "059", "077"}) papelItem(r);
    // Three other payroll types with an employee who is calculated, then the monthly type with
    // CALCULO 4. The box is ticked in every run, so automatic hours would show up as well as
    // copied rows.
    struct Caso { const char* tipoFolha; int calculo; };
    const Caso casos[] = {{"I", 1}, {"D", 1}, {"A", 1}, {"F", 4}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipoFolha) + " CALCULO " + std::to_string(c.calculo));
        const QByteArray cod = QByteArray::number(++n + 40).rightJustified(6, '0');
        funcionario(cod.constData(), {{"CALCULO", c.calculo}});
        ferias("028", 0, 1000.00, cod.constData());
        ferias("051", 88, 880.00, cod.constData());
        ferias("059", 0, 500.00, cod.constData());
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FILIAL SET TIPO_FOL = :t"));
        q.setParam(QStringLiteral("t"), QString::fromLatin1(c.tipoFolha));
        q.execSQL();
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [&](MotorCalculo& m) {
            m.estado.Automatico = true;
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
        EXPECT_TRUE(linhas(cod.constData(), "F").empty());
        EXPECT_EQ(visto.LiquidoFerias, Moeda());
    }
}

TEST_F(ImportaFeriasTest, UnconfiguredRolesGoToTheLogAndAMissingNetRoleStillCarriesTheNet)
{
    // Role 057 is left unmapped, so the net gets no monthly row, yet the state must still hold it.
    papelItem("028");
    ferias("028", 0, 1234.56);
    // 051 and 020 unconfigured, their vacation rows under the empty item code "000".
    papel("051", "000");
    ferias("000", 8, 80.00);
    importa();
    EXPECT_EQ(visto.LiquidoFerias, Moeda("1234.56"));
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    const QStringList fixa = {QStringLiteral("Ocorrencia Fixa sem Historico:051"),
                              QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha")};
    // The look-up of the vacation row, then the write of the monthly one.
    EXPECT_EQ(interacao.linhas.mid(0, 4), fixa + fixa);
    // No item "000" in the catalogue: the row is written and left alone by the loop.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"000", "8.00", "80.00", "", "*"}}));
}

TEST_F(ImportaFeriasTest, TheCopyListLooksUpEachRoleInItsOrderAndTheIncomeTaxWriteShowsTheOtherTexts)
{
    papelItem("028");
    ferias("028", 0, 1234.56);
    // Every role of the list unconfigured, one vacation row under "000" that each of them reads.
    const char* lista[][2] = {{"051", "051"}, {"020", "020"}, {"021", "021"}, {"201", "201"}, {"202", "202"},
                              {"036", "036"}, {"038", "038"}, {"002", "002"}, {"064", "064"}, {"041", "041"},
                              {"074", "074"}, {"551", "551"}, {"552", "552"}, {"553", "553"}, {"554", "554"},
                              {"555", "555"}, {"025", "060"}, {"068", "068"}};
    for (const auto& par : lista) {
        papel(par[0], "000");
        // The QByteArray makes this a comparison of text; two plain pointers would compare
        // addresses. Only 025 with its target 060 needs the second mapping.
        if (QByteArray(par[0]) != par[1]) papel(par[1], "000");
    }
    ferias("000", 0, 45.00);
    importa();
    auto fixa = [](const char* r) {
        return QStringList{QStringLiteral("Ocorrencia Fixa sem Historico:") + QString::fromLatin1(r),
                           QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha")};
    };
    QStringList esperadas;
    for (const auto& par : lista) {
        esperadas << fixa(par[0]);   // the vacation row's look-up
        // Writing 020 logs its own wording, while its look-up uses the common one. With two
        // look-ups of two lines for each of the 18 entries, the import logs 72 lines.
        if (QByteArray(par[1]) == "020")
            esperadas << QStringLiteral("Ocorrencia Fixa sem historico: 020")
                      << QStringLiteral("Corrija a Ocorrencia e Descalcule a Folha");
        else
            esperadas << fixa(par[1]);   // the monthly row's write
    }
    // The loop reports the uncatalogued item once, after the import's lines, however many roles
    // wrote to it.
    esperadas << QString::fromUtf8("Histórico da ocorrencia não localizado: 000");
    EXPECT_EQ(interacao.linhas, esperadas);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
}

TEST_F(ImportaFeriasTest, TheMonthsShiftHoursAreTheHoursWorkedAndAreNotReplacedByAutomaticHours)
{
    papelItem("028");
    item("077", {{"HPARAMETRO", 1}});
    papel("077", "077");
    grava("PLANTOES", {{"COD_PLANTA", "A"}, {"NOME", "DIA"}, {"HRS_NORMA", 12.0}});
    // 000011 gets a vacation net and 000012 does not, so both paths must give the same row: 10
    // shifts of 12 hours are 120 hours. Unlike automatic hours, these count as hours worked.
    for (const char* cod : {"000011", "000012"}) {
        funcionario(cod);
        grava("MOVPLANT", {{"PLANT_ANO", "2026"}, {"PLANT_MES", "03"}, {"TIPOFOLHA", "F"}, {"CODFUN", cod},
                           {"COD_PLANTA", "A"}, {"QUANTIDADE", 10.0}});
    }
    ferias("028", 0, 800.00, "000011");
    for (const char* cod : {"000011", "000012"}) {
        SCOPED_TRACE(cod);
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [&](MotorCalculo& m) {
            m.estado.Automatico = true;
            m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.func(); }}};
        });
        // 120 shift hours priced at 2200 / 220 an hour, not the automatic 220.
        EXPECT_EQ(linhas(cod), (std::vector<Linha>{copiada("077", "120.00", "1200.00")}));
        EXPECT_EQ(visto.HorasTrabalhadas, Moeda(120));
    }
    // The last run was for 000012, which has no vacation rows.
    EXPECT_EQ(visto.LiquidoFerias, Moeda());
}

TEST_F(ImportaFeriasTest, TheFormsAutomaticBoxAndItsLog)
{
    // Hourly automatic hours: 077 priced (rule 1, 10.00 an hour), 078 under an item of rule 2,
    // which an hourly-paid employee has no price for.
    funcionario("000002", {{"TIPO_PAG", 5}, {"VLR_SALAR", 10.0}, {"NOME", "JOANA"}});
    item("077");
    papel("077", "077");
    item("078", {{"HPARAMETRO", 2}});
    papel("078", "078");
    papel("059", "000");   // unconfigured: its texts go to the log
    // Declared ahead of the click so that it takes the closing message box, which nobody is there
    // to answer.
    plat::ScriptedMessages caixas;
    auto* f = new TfoCalculosFolha();
    f->eFtCodInicial->setText(QStringLiteral("000002"));
    f->eFtCodFinal->setText(QStringLiteral("000002"));
    f->CheckBox2->setChecked(true);
    f->show();
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(caixas.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});
    // 059 is logged once, for the look-up: no vacation row exists under "000", so no write follows
    // to log it again.
    EXPECT_EQ(f->Memo1->toPlainText().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Ocorrencia Fixa sem Historico:059"),
                           QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha"),
                           QString::fromUtf8("Funcionário 000002 JOANA: ocorrência 078 sem regra de cálculo, ficou com "
                                             "o valor provisório 1,00")}));
    // 220 hours at 10.00 make 2200.00. The unpriced 078 keeps its provisional 1.00 and gets no
    // cost centre.
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{copiada("077", "220.00", "2200.00"), {"078", "30.00", "1.00", "", "*"}}));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calculos_folha_automatico.png"));
    f->Button2->click();
    // No event loop runs here, so the deferred deletion has to be delivered by hand. f must not be
    // used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
