// The undo of a calculation: the checks in their order, the question, the rows it deletes and
// those it keeps, and the form with its chooser exchange.
#include "support/tela.h"
#include "calculation/descalcula.h"
#include "calculation/fodescalcularfolha.h"
#include "calculation/registro.h"
#include "registration/escolhefunc.h"

#include "calcfixture.h"

#include "shell/comandos.h"
#include "domain/linhascalculadas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QTest>

namespace {

// Runs the undo of a payroll calculation against a small company and checks which rows of OCORRENC
// survive. The fixture gives employee 000007 one typed and two calculated rows in March, then adds
// neighbours that differ in payroll type, month or employee, so a delete with too wide a condition
// shows up. Some tests drive DescalculaControle directly, others go through TfoDescalcularFolha,
// which takes its values from a chooser. That chooser is a replaceable function shared by the
// whole process, so tests swap it before creating the form or pressing its button, and TearDown
// puts it back. Answers to the confirmation question are queued before the call that asks it.
class DescalculaTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        funcionario("000001");
        funcionario("000007", {{"NOME", "MARIA DA SILVA"}});
        evento("000007", "601", 10, 100);               // typed
        calculadasDoMes();
        evento("000007", "912", 0, 100, "*", "D");      // another payroll type
        evento("000007", "912", 0, 100, "*", "F", "02");// another month
        evento("000001", "913", 0, 900, "*");           // another employee
    }
    // The calculated rows of employee 000007, March, "F".
    void calculadasDoMes()
    {
        evento("000007", "081", 227.33, 2273.30, "*");
        evento("000007", "913", 0, 1800, "*");
    }
    // The replaced chooser may hold references to locals of the finished test, so it must not stay
    // installed for the next one.
    void TearDown() override
    {
        EscolhaPeriodoDescalculo() = m_escolhaOriginal;
        CalcTest::TearDown();
    }
    // Joins item code and flag, so a calculated row reads "081*" and a typed one "601". The rows
    // come in item order, not in the order they were written, and the February row of 000007 is
    // not among them.
    QStringList itens(const char* codfun, const char* tipo = "F") const
    {
        QStringList r;
        for (const Linha& l : const_cast<DescalculaTest*>(this)->linhas(codfun, tipo)) r << l.hcodigo + l.flag;
        return r;
    }
    // Counts across all employees and types; the fixture writes a single February row, so 1 means
    // it was kept.
    int meses02() const
    {
        plat::Query q(pasta);
        q.setSql("SELECT COUNT(*) FROM OCORRENC WHERE OCORRMES = '02'");
        q.open();
        return int(q.field(0).asInteger());
    }
    plat::ScriptedMessages caixas;
    // Initialised while the fixture is constructed, before a test body can replace the chooser.
    EscolhaDescalculo m_escolhaOriginal = EscolhaPeriodoDescalculo();
};

} // namespace

TEST_F(DescalculaTest, TheFirstEmptyValueRefuses)
{
    struct Caso { PeriodoFuncionario v; const char* texto; };
    // The first case leaves all four values empty and still expects the message about the year,
    // which fixes the order of the checks. Each later case fills the values before the one it
    // leaves empty.
    const Caso casos[] = {
        {{"", "", "", ""}, "Preencher o ano!"},
        {{"2026", "", "F", "7"}, "Preencher o mês!"},
        {{"2026", "03", "", "7"}, "Preencher o tipo da folha!"},
        {{"2026", "03", "F - Folha", ""}, "Preencher o código do funcionário!"},
    };
    for (const Caso& c : casos) {
        DescalculaControle d;
        d.valores = c.v;
        EXPECT_FALSE(d.Descalcular());
        ASSERT_FALSE(caixas.shown.empty());
        EXPECT_EQ(caixas.shown.back().text, QString::fromUtf8(c.texto));
        EXPECT_EQ(caixas.shown.back().kind, plat::MsgKind::Error);
    }
    // A refusal comes before any delete, so the three March rows are intact after all four cases.
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, NoKeepsEverything)
{
    DescalculaControle d;
    d.valores = {"2026", "03", "F - Folha", "000007"};
    caixas.answer(plat::BtnNo);
    EXPECT_FALSE(d.Descalcular());
    // Comparing the whole list also proves that no completion message follows a "No".
    EXPECT_EQ(caixas.texts(), QStringList{"Tem certeza que deseja descalcular a folha?"});
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, DeletesOnlyTheCalculatedRowsOfThePeriodTypeAndEmployee)
{
    // A month chosen as "3", a bare type letter and a code without its zeros find the same rows.
    for (const PeriodoFuncionario& v : {PeriodoFuncionario{"2026", "03", "F - Folha", "000007"},
                                       PeriodoFuncionario{"2026", "3", "F", "7"}}) {
        // The first pass starts with three rows and skips this. It leaves just "601", so the
        // second pass finds one row and writes the calculated ones again.
        if (itens("000007").size() == 1) calculadasDoMes();
        DescalculaControle d;
        d.TomaEscolha(v);
        caixas.answer(plat::BtnYes);
        EXPECT_TRUE(d.Descalcular());
        EXPECT_EQ(caixas.texts().last(), QString::fromUtf8("Ok, procedimento concluído!"));
        EXPECT_EQ(itens("000007"), QStringList{"601"});
        EXPECT_EQ(itens("000007", "D"), QStringList{"912*"});
        EXPECT_EQ(itens("000001"), QStringList{"913*"});
        EXPECT_EQ(meses02(), 1);
    }
}

TEST_F(DescalculaTest, NothingToDeleteSaysSoAndKeepsTheFormOpen)
{
    DescalculaControle d;
    // No row of this type exists for the employee, so the "Yes" leads to a delete of zero rows,
    // which is reported as a warning and returns false.
    d.valores = {"2026", "03", "I - Férias", "000007"};
    caixas.answer(plat::BtnYes);
    EXPECT_FALSE(d.Descalcular());
    EXPECT_EQ(caixas.shown.back().kind, plat::MsgKind::Warning);
    EXPECT_EQ(caixas.texts().last(), QString::fromUtf8("Nenhuma linha calculada encontrada para este funcionário, "
                                                       "período e tipo de folha: nada foi descalculado!"));
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, AnEmployeeStoredUnderAShortCodeIsFoundHoweverTheCodeIsTyped)
{
    // Saved as "12" by a converted company or by the employee screen before it filled codes.
    funcionario("12");
    for (const char* typed : {"12", "000012", "012"}) {
        evento("12", "081", 100, 1000, "*");
        evento("12", "913", 0, 900, "*");
        // In the first pass the two calculated rows are all there is, so the typed one is added.
        // It survives the undo, so later passes count three rows here and do not add it twice.
        if (itens("12").size() == 2) evento("12", "601", 10, 100);
        DescalculaControle d;
        d.TomaEscolha({"2026", "03", "F", typed});
        caixas.answer(plat::BtnYes);
        EXPECT_TRUE(d.Descalcular()) << typed;
        EXPECT_EQ(caixas.texts().last(), QString::fromUtf8("Ok, procedimento concluído!")) << typed;
        EXPECT_EQ(itens("12"), QStringList{"601"}) << typed;
    }
    // Matching a code whatever its leading zeros must not reach another employee's rows.
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, TheRowsAndTheirRecordsGoTogether)
{
    // The table has to exist before the record of item 081 is written to it.
    calculadas::GaranteTabela(QStringLiteral("Folha"));
    grava("CALCOCOR", {{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"CODFUN", "000007"}, {"HCODIGO", "081"}});
    // The delete of the rows fails after that of the records.
    plat::Query q(pasta);
    // In SQLite, ABORT undoes the failing statement but not the earlier ones of its transaction.
    // The record deleted before it therefore comes back only if Apaga runs both deletes in one
    // transaction and rolls it back.
    q.setSql("CREATE TRIGGER falha BEFORE DELETE ON OCORRENC BEGIN SELECT RAISE(ABORT, 'falha'); END");
    q.execSQL();
    DescalculaControle d;
    d.valores = {"2026", "03", "F", "000007"};
    // Apaga is called directly, without the checks and the question, so no answer is queued.
    EXPECT_THROW(d.Apaga(), plat::DbError);
    plat::Table r(pasta, QStringLiteral("CALCOCOR.db"));
    r.open();
    EXPECT_EQ(r.recordCount(), 1) << "the record stays with its row";
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, AQuoteInAValueIsData)
{
    DescalculaControle d;
    // Pasted into the SQL text, this value would close the string and make the condition true for
    // other rows. Taken as data it names no employee, and 0 rows go.
    d.valores = {"2026", "03", "F", "7' OR '1'='1"};
    EXPECT_EQ(d.Apaga(), 0);
    EXPECT_EQ(itens("000007"), (QStringList{"081*", "601", "913*"}));
}

TEST_F(DescalculaTest, TheFormTakesTheChoosersValuesAndClosesAfterTheUndo)
{
    // Filled with "x" so that the comparison with an empty value below proves the chooser was
    // handed an empty preset, rather than never having been called.
    PeriodoFuncionario preset{"x", "x", "x", "x"};
    int aberturas = 0;
    EscolhaPeriodoDescalculo() = [&](const PeriodoFuncionario& p) -> std::optional<PeriodoFuncionario> {
        preset = p;
        ++aberturas;
        return PeriodoFuncionario{"2026", "3", "F", "'000007'"};
    };
    // The form is destroyed after it closes; the QPointer turns null then, which is how the test
    // sees it.
    QPointer<TfoDescalcularFolha> f = new TfoDescalcularFolha();
    EXPECT_EQ(aberturas, 1);   // the chooser opened while the form was created
    EXPECT_EQ(preset, PeriodoFuncionario{});
    EXPECT_EQ(f->windowTitle(), "Tovian - Descalcular Folha:");   // a caption, not the form's name
    f->show();
    SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/descalcular.png"));
    EXPECT_EQ(f->eFT_Ano->text(), "2026");
    EXPECT_EQ(f->eFT_Mes->text(), "3");
    EXPECT_EQ(f->eCbxTipoFolha->currentText(), "F");
    EXPECT_EQ(f->eFT_CodFun->text(), "000007");   // digits only
    EXPECT_EQ(f->DBEdit1->text(), "MARIA DA SILVA");
    // The fields are disabled, so the user changes the period through the chooser and not by
    // typing here.
    EXPECT_FALSE(f->eFT_Ano->isEnabled());
    EXPECT_FALSE(f->eCbxTipoFolha->isEnabled());
    f->show();
    f->grab().save(QStringLiteral(PAYMORA_SCREENSHOT_DIR "/fodescalcularfolha.png"));

    // "Período" again: the form's values are the preset; a cancelled chooser changes nothing.
    EscolhaPeriodoDescalculo() = [&](const PeriodoFuncionario& p) -> std::optional<PeriodoFuncionario> {
        preset = p;
        return std::nullopt;
    };
    f->BotaoPesquisa->click();
    EXPECT_EQ(preset, (PeriodoFuncionario{"2026", "3", "F", "000007"}));
    EXPECT_EQ(f->eFT_CodFun->text(), "000007");

    caixas.answer(plat::BtnYes);
    f->Button1->click();
    // No event loop runs in the test body, so the deferred deletion of the closed form has to be
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(itens("000007"), QStringList{"601"});
}

// Through the real chooser: a code longer than its field is refused there, and a code that
// names nobody shows no name beside it (never the name shown before).
TEST_F(DescalculaTest, TheChooserRefusesALongCodeAndAnUnknownCodeShowsNoName)
{
    // One step for each opening of the chooser: the first is refused and then corrected, the
    // second accepts a well-formed code that belongs to nobody.
    std::vector<std::function<void(TfoEscolheFunc&)>> passos = {
        [](TfoEscolheFunc& e) {
            e.eFT_Ano->setText("2026");
            e.eFT_Mes->setText("03");
            // Seven digits: the length is what is refused, although the number without its zeros
            // would fit the field.
            e.eFT_CodFun->setText("0000607");
            e.BotaoGravar->click();   // refused: the chooser stays open
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), e.eFT_CodFun);
            e.grab().save(QStringLiteral(PAYMORA_SCREENSHOT_DIR "/escolhefunc_codigo_longo.png"));
            e.eFT_CodFun->setText("000007");
            e.BotaoGravar->click();
        },
        [](TfoEscolheFunc& e) {
            e.eFT_CodFun->setText("000607");
            e.BotaoGravar->click();
        },
    };
    size_t passo = 0;
    // The chooser blocks its caller while it is open, so the step must be scheduled beforehand.
    // The timer tries again every 5 ms until the chooser is visible.
    std::function<void()> quandoAbrir = [&] {
        QTimer::singleShot(5, [&] {
            if (!foEscolheFunc || !foEscolheFunc->isVisible()) return quandoAbrir();
            TfoEscolheFunc& e = *foEscolheFunc;
            // Qt reports no focus widget while the window is inactive, and the first step checks
            // the focus.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
            if (passo < passos.size()) passos[passo++](e);
            // A chooser left open by a failed step would block the test. The pointer is compared
            // first, so that e is not used once the chooser is gone.
            if (foEscolheFunc == &e && e.isVisible()) e.reject();
        });
    };
    quandoAbrir();
    QPointer<TfoDescalcularFolha> f = new TfoDescalcularFolha();
    EXPECT_EQ(caixas.texts(), QStringList{QString::fromUtf8("Código do funcionário inválido: 0000607 tem mais de 6 dígitos.")});
    EXPECT_EQ(f->eFT_CodFun->text(), "000007");
    EXPECT_EQ(f->DBEdit1->text(), "MARIA DA SILVA");
    // Each call serves one opening, so the second needs its own.
    quandoAbrir();
    f->BotaoPesquisa->click();
    EXPECT_EQ(f->eFT_CodFun->text(), "000607");
    EXPECT_EQ(f->DBEdit1->text(), "");
    f->show();
    QTest::qWait(20);
    f->grab().save(QStringLiteral(PAYMORA_SCREENSHOT_DIR "/fodescalcularfolha_desconhecido.png"));
    f->Button2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DescalculaTest, ACancelledFirstChooserLeavesAnEmptyFormThatAsksForTheYear)
{
    EscolhaPeriodoDescalculo() = [](const PeriodoFuncionario&) -> std::optional<PeriodoFuncionario> { return std::nullopt; };
    QPointer<TfoDescalcularFolha> f = new TfoDescalcularFolha();
    EXPECT_EQ(f->DBEdit1->text(), "FUNC 000001");   // the first employee in key order
    // The name shown comes from the first employee, but the values are still empty, so the undo
    // stops at its first check and the form stays open.
    f->Button1->click();
    EXPECT_EQ(caixas.texts(), QStringList{"Preencher o ano!"});
    EXPECT_FALSE(f.isNull());
    f->Button2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST(DescalculaMenu, BothMenuCommandsAreEnabledByTheRegistration)
{
    // The registry is shared by the process: it is emptied first so that the result depends on
    // RegistraFormsCalculo alone, and again at the end so that nothing leaks into other tests.
    RegistroForms::instancia().limpa();
    RegistraFormsCalculo();
    for (const char* h : {"Descalcular1Click", "Resciso1Click"}) {
        const ComandoMenu* c = ComandoPorHandler(QString::fromLatin1(h));
        // An assertion rather than an expectation, because the pointer is dereferenced next.
        ASSERT_NE(c, nullptr) << h;
        EXPECT_TRUE(RegistroForms::instancia().registrado(c->classe)) << h;
    }
    RegistroForms::instancia().limpa();
}

TEST_F(DescalculaTest, ThePeriodButtonRunsTheChooserAndTakesItsDigits)
{
    // The first opening is cancelled; "Período" then opens the real chooser, where the user
    // picks March 2026, "F - Folha" and employee '000007' and presses "Escolher".
    EscolhaPeriodoDescalculo() = [](const PeriodoFuncionario&) -> std::optional<PeriodoFuncionario> { return std::nullopt; };
    QPointer<TfoDescalcularFolha> f = new TfoDescalcularFolha();
    EscolhaPeriodoDescalculo() = m_escolhaOriginal;
    bool escolheu = false;
    // Gives up after 200 further tries of 5 ms, about one second. The count is captured by value
    // because the argument is gone when the timer fires.
    std::function<void(int)> quandoAberto = [&](int tentativas) {
        QTimer::singleShot(5, [&, tentativas] {
            TfoEscolheFunc* e = foEscolheFunc;
            if (!e || !e->isVisible()) {
                if (tentativas > 0) quandoAberto(tentativas - 1);
                return;
            }
            e->eFT_Ano->setText("2026");
            e->eFT_Mes->setText("03");
            e->eCbxTipoFolha->setCurrentText("F - Folha");
            e->eFT_CodFun->setText("'000007'");
            escolheu = true;
            e->BotaoGravar->click();
        });
    };
    quandoAberto(200);
    f->BotaoPesquisa->click();
    // Stops here if the chooser never appeared, since the values below would then say nothing
    // about it.
    ASSERT_TRUE(escolheu);
    EXPECT_EQ(foEscolheFunc, nullptr);
    // The quotes around the code are dropped, while the type keeps its full text "F - Folha".
    EXPECT_EQ(f->controle().valores, (PeriodoFuncionario{"2026", "03", "F - Folha", "000007"}));
    EXPECT_EQ(f->DBEdit1->text(), "MARIA DA SILVA");
    f->Button2->click();
}
