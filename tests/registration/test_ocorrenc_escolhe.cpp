// The period and employee chooser and its protocol, as a caller (the events entry, the undo
// form) runs it.
#include "ocorrencfixture.h"
#include "platform/ini.h"
#include "domain/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

using plat::ScriptedMessages;

namespace {
// The remembered employee text of the chooser's settings file.
void lembra(const QString& texto)
{
    // The same file, section and key are read back in the Cancel test below. Storing "" stands for
    // nothing remembered, as the third row of the next test's table shows.
    plat::IniFile ini(G().DirIni + "foEscolheFunc.ini");
    ini.writeString("foEscolheFunc", "eFT_CodFun.Text", texto);
}
} // namespace

// Each row of the table empties one source more, so the next one in rank has to supply the text.
// The remembered text is shown with its apostrophes as stored; the code in CodFunEscolhido is
// shown bare.
TEST_F(OcorrencTest, TheEmployeeAtShowingIsThePresetElseTheRememberedTextElseTheLastPicked)
{
    const struct {
        const char* preset;
        const char* lembrado;
        const char* escolhido;
        const char* mostrado;
    } casos[] = {
        {"000034", "'000056'", "000012", "000034"},
        {"", "'000056'", "000012", "'000056'"},
        {"", "", "000012", "000012"},
        {"", "", "", ""},
    };
    for (const auto& k : casos) {
        // Both sources are written again on each pass, because closing a chooser can itself change
        // the settings file.
        lembra(k.lembrado);
        G().CodFunEscolhido = k.escolhido;
        QString visto;
        // The script must be registered before the call: EscolhePeriodoFuncionario returns only
        // after the chooser has closed, so nothing placed after it could click a button.
        quandoEscolher([&visto](TfoEscolheFunc& e) {
            visto = e.eFT_CodFun->text();
            e.BotaoGravar->click();
        });
        // The preset 1999/1/Q differs from the branch's 2024/05/F in all three parts, so the
        // comparison below proves that they were replaced and not merely passed through.
        const std::optional<PeriodoFuncionario> p = EscolhePeriodoFuncionario({"1999", "1", "Q", k.preset});
        EXPECT_EQ(visto, k.mostrado) << k.preset << "|" << k.lembrado << "|" << k.escolhido;
        ASSERT_TRUE(p);
        // Year, month and type are the branch's again; the employee comes back as digits.
        EXPECT_EQ(*p, (PeriodoFuncionario{"2024", "05", "F", SoNumeros(k.mostrado)}));
        EXPECT_EQ(G().RetornoSelecao, "Ok");
        EXPECT_EQ(foEscolheFunc, nullptr);
    }
}

TEST_F(OcorrencTest, CancelAfterUsingThePickerLeavesRetornoSelecaoEmptyAndKeepsThePickedCode)
{
    ScriptedMessages msgs;
    G().RetornoSelecao = "Ok";   // left by an earlier choice: the caller empties it
    quandoEscolher([](TfoEscolheFunc& e) {
        // The picker opens inside the click on the next line, so its own script has to be waiting
        // by then. The pick lands in the edit and in RetornoSelecao with apostrophes, and in
        // CodFunEscolhido as bare digits.
        quandoSelecionar([](TFoSelecaoMultipla& s) { escolheNoSeletor(s, {"000034"}); });
        e.BotaoPesquisaCodFunc->click();
        EXPECT_EQ(e.eFT_CodFun->text(), "'000034'");
        EXPECT_EQ(G().RetornoSelecao, "'000034'");
        e.BotaoCancelar->click();
    });
    // Cancel yields an empty optional and clears RetornoSelecao, but the other two traces of the
    // pick outlive the form: the global code and the text in the settings file.
    EXPECT_FALSE(EscolhePeriodoFuncionario({}));
    EXPECT_EQ(G().RetornoSelecao, "");
    EXPECT_EQ(G().CodFunEscolhido, "000034");
    // The picked text is remembered for the next chooser.
    EXPECT_EQ(plat::IniFile(G().DirIni + "foEscolheFunc.ini").readString("foEscolheFunc", "eFT_CodFun.Text"), "'000034'");
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(OcorrencTest, EveryWayOutButEscolherLeavesRetornoSelecaoEmpty)
{
    const std::function<void(TfoEscolheFunc&)> saidas[] = {
        [](TfoEscolheFunc& e) { e.BotaoCancelar->click(); },
        [](TfoEscolheFunc& e) { QTest::keyClick(e.eFT_Ano, Qt::Key_Escape); },
        [](TfoEscolheFunc& e) { e.close(); },
    };
    for (const auto& sai : saidas) {
        quandoEscolher([&sai](TfoEscolheFunc& e) {
            // Without a value here the check for "" could pass even if the exit cleared nothing.
            // It is set inside the script because the chooser is already open by then.
            G().RetornoSelecao = "'000012'";   // as the picker leaves it
            sai(e);
        });
        EXPECT_FALSE(EscolhePeriodoFuncionario({"2024", "05", "F", "000012"}));
        EXPECT_EQ(G().RetornoSelecao, "");
        EXPECT_EQ(foEscolheFunc, nullptr);
    }
}

TEST_F(OcorrencTest, TheChooserPassesTheMonthAndTheEmployeeFilled)
{
    quandoEscolher([](TfoEscolheFunc& e) {
        EXPECT_EQ(e.windowTitle(), "Tovian - Folha de Pagamento - Escolha o filtro:");
        EXPECT_EQ(e.eCbxTipoFolha->currentText(), "F");   // the branch's letter, kept bare
        EXPECT_EQ(e.eCbxTipoFolha->count(), 6);
        // Enter moves through the fields.
        e.eFT_Ano->setFocus();
        e.eFT_Ano->setText("2023");
        QTest::keyClick(e.eFT_Ano, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e.eFT_Mes);
        e.eFT_Mes->setText("7");
        QTest::keyClick(e.eFT_Mes, Qt::Key_Return);
        // An empty payroll type is accepted and comes back as "", unlike an empty month or year,
        // which Recusa turns down.
        e.eCbxTipoFolha->setEditText("");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), e.eFT_CodFun);
        // Only the digits count: "12-a" gives "12", which is filled with zeros on the left to the
        // six places of "000012". The month "7" likewise becomes "07".
        QTest::keyClicks(e.eFT_CodFun, "12-a");
        e.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/escolhefunc.png"));
        e.BotaoGravar->click();
    });
    const std::optional<PeriodoFuncionario> p = EscolhePeriodoFuncionario({});
    ASSERT_TRUE(p);
    // The month as the period keys hold it; the digits name employee 000012, under whose code
    // her events are.
    EXPECT_EQ(*p, (PeriodoFuncionario{"2023", "07", "", "000012"}));
    EXPECT_EQ(G().CodFunEscolhido, "");   // only the picker sets it
}

// Runs the controller without its form, in the order the form uses it: preset, showing, return
// from the picker, then choice or abandonment.
TEST_F(OcorrencTest, TheControllerTakesTheBranchPeriodAndKeepsCodFunEscolhidoWhenThePickerLeftNothing)
{
    EscolheFuncControle c;
    c.Preseleciona({"1999", "12", "A", ""});
    G().CodFunEscolhido = "000056";
    // FormShow replaces 1999/12/A with the branch's period and, as the preset has no employee,
    // takes the one in CodFunEscolhido.
    c.FormShow();
    EXPECT_EQ(c.campos, (PeriodoFuncionario{"2024", "05", "F", "000056"}));
    // An empty field after the picker means that nothing was chosen, so the earlier code stays. A
    // quoted "'000012'" replaces it without the apostrophes.
    c.campos.codFun = "";
    c.AposPesquisaFuncionario();
    EXPECT_EQ(G().CodFunEscolhido, "000056");
    c.campos.codFun = "'000012'";
    c.AposPesquisaFuncionario();
    EXPECT_EQ(G().CodFunEscolhido, "000012");
    EXPECT_EQ(c.Resultado().codFun, "000012");
    c.Escolher();
    EXPECT_EQ(G().RetornoSelecao, "Ok");
    c.Abandonar();
    EXPECT_EQ(G().RetornoSelecao, "");

    // Without a branch data module the fields stay as preset.
    InstalaDmFolhaGeral(nullptr);
    EscolheFuncControle s;
    s.Preseleciona({"1999", "12", "A", ""});
    s.FormShow();
    EXPECT_EQ(s.campos.ano, "1999");
}

TEST_F(OcorrencTest, TheChooserRefusesAMonthOutsideTheYearAndAYearNotOfFourDigits)
{
    const QString mes = QString::fromUtf8("Mês inválido: informe um mês de 1 a 12.");
    const QString ano = QString::fromUtf8("Ano inválido: informe o ano com quatro dígitos.");
    // The second member is the expected refusal, "" meaning accepted. The edges are covered on
    // both sides: months 0 and 13 fail while 12 passes, and years of two and five digits fail. "
    // 1" passes, so a blank around the month does no harm, but "5a" and "-1" are refused.
    const std::pair<PeriodoFuncionario, QString> casos[] = {
        {{"2024", "13", "F", ""}, mes}, {{"2024", "0", "F", ""}, mes},   {{"2024", "", "F", ""}, mes},
        {{"2024", "5a", "F", ""}, mes}, {{"2024", "-1", "F", ""}, mes}, {{"24", "5", "F", ""}, ano},
        {{"20245", "5", "F", ""}, ano}, {{"", "5", "F", ""}, ano},      {{"2024", "5", "F", ""}, ""},
        {{"2024", "12", "F", ""}, ""},  {{"2024", " 1", "F", ""}, ""},
    };
    EscolheFuncControle c;
    for (const auto& [campos, recusa] : casos) {
        c.campos = campos;
        EXPECT_EQ(c.Recusa(), recusa) << campos.ano.toStdString() << "/" << campos.mes.toStdString();
    }

    // The form shows the refusal and stays open on the field; the corrected month goes back filled.
    ScriptedMessages msgs;
    bool recusou = false;
    quandoEscolher([&](TfoEscolheFunc& e) {
        e.eFT_Ano->setText("2024");
        e.eFT_Mes->setText("13");
        e.BotaoGravar->click();
        // This is recorded inside the script, since the form is gone once the call returns. The
        // refusal box is answered by ScriptedMessages, so the first click returns and the same
        // script can correct the month and confirm again.
        recusou = e.isVisible() && QApplication::focusWidget() == e.eFT_Mes;
        e.eFT_Mes->setText("5");
        e.BotaoGravar->click();
    });
    const std::optional<PeriodoFuncionario> p = EscolhePeriodoFuncionario({});
    EXPECT_TRUE(recusou);
    // Exactly one message: the second click, with month "5", must pass without a box.
    EXPECT_EQ(msgs.texts(), QStringList{mes});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mes, "05");
}
