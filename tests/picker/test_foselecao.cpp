// The picker as the user sees it: modal, driven by the keyboard and the mouse.
#include "pickerfixture.h"
#include "support/tela.h"
#include "platform/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using plat::ScriptedMessages;

namespace {
// The point is in viewport coordinates, so clicks using it go to viewport() and not to the table
// itself. Rows count from zero.
QPoint centroDaLinha(QTableView* v, int linha)
{
    return v->visualRect(v->model()->index(linha, 1)).center();
}
} // namespace

// Walks through the whole dialog by keyboard: search, tab order, two picks and Enter. The steps
// are queued first, because SelecionaRegistros blocks until the picker closes.
TEST_F(PickerTest, TwoRecordsArePickedWithTheKeyboard)
{
    ScriptedMessages msgs;
    QLineEdit edit;
    quandoAbrir([](TFoSelecaoMultipla& f) {
        // A failed ASSERT leaves only this lambda; quandoAbrir then rejects the open picker, so
        // the blocked call still returns.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.CbxCampoPesquisa->setFocus();
        QTest::keyClick(f.CbxCampoPesquisa, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), f.EditLocaliza);
        QTest::keyClicks(f.EditLocaliza, "jo");
        EXPECT_EQ(f.EditLocaliza->text(), "JO");
        QTest::keyClick(f.EditLocaliza, Qt::Key_Return);
        // Four of the five names contain "JO" in some case, at the start or inside, as in "Maria
        // Joana"; only "ANA PAULA" drops out.
        ASSERT_EQ(f.lista().size(), 4u);
        // Nothing is selected yet, so Enter in the search field runs the search and does not
        // confirm the dialog.
        EXPECT_TRUE(f.isVisible());

        // Sends Tab to whichever widget has the focus, so the calls below check the tab order as
        // one chain, each starting where the last one ended.
        const auto tab = [](QWidget* esperado) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), esperado) << QApplication::focusWidget()->objectName().toStdString();
        };
        tab(f.BtnLocaliza);
        tab(f.DbgLista);
        // The rows come in code order, so one step down from 000012 reaches 000034.
        QTest::keyClick(f.DbgLista, Qt::Key_Down);    // "Maria Joana"
        tab(f.Btn_sel);
        tab(f.Btn_cancela);
        tab(f.BtnSel);
        QTest::keyClick(f.BtnSel, Qt::Key_Space);     // adds it, the list moves on
        QTest::keyClick(f.BtnSel, Qt::Key_Space);     // "JOSÉ D'ÁVILA"
        EXPECT_EQ(codigos(f.selecao()), QStringList({"000034", "000056"}));
        f.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/picker.png"));
        // With a selection, Enter confirms wherever the focus is.
        QTest::keyClick(f.BtnSel, Qt::Key_Return);
    });
    EXPECT_TRUE(SelecionaRegistros(funcionarios(&edit, MaximoSelecaoEventos)));
    // Codes come back quoted and joined by commas, in the order picked.
    EXPECT_EQ(G().RetornoSelecao, "'000034','000056'");
    EXPECT_EQ(edit.text(), "'000034','000056'");
    EXPECT_EQ(FoSelecaoMultipla, nullptr);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PickerTest, ADoubleClickWithMaximumOneConfirmsAndTheLookupKeepsTheBareCode)
{
    QLineEdit edit;
    quandoAbrir([](TFoSelecaoMultipla& f) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // A double click on the button column hides the selection, and shows it again.
        const QPoint vazio(f.PCentral->width() / 2, f.PCentral->height() - 4);
        // A spot in the middle of the panel, 4 pixels above its lower edge, meant to be clear of
        // the buttons.
        QTest::mouseDClick(f.PCentral, Qt::LeftButton, {}, vazio);
        EXPECT_FALSE(f.GrSelecionados->isVisible());
        QTest::mouseDClick(f.PCentral, Qt::LeftButton, {}, vazio);
        EXPECT_TRUE(f.GrSelecionados->isVisible());
        // The press and release come first, as the window system sends them.
        // The callers' query has no ORDER BY: find the row by its code.
        const QStringList lista = codigos(f.lista());
        // Without this check a missing code would give row -1 and a click at a meaningless point.
        ASSERT_TRUE(lista.contains("000034"));
        const QPoint linha = centroDaLinha(f.DbgLista, int(lista.indexOf("000034")));
        QTest::mouseClick(f.DbgLista->viewport(), Qt::LeftButton, {}, linha);
        QTest::mouseDClick(f.DbgLista->viewport(), Qt::LeftButton, {}, linha);
    });
    // The single-code lookup returns and fills in the code without quotes, while the global result
    // still carries them.
    EXPECT_EQ(SelecionaCodigo(ConsultaFuncionarios(), &edit), "000034");
    EXPECT_EQ(G().RetornoSelecao, "'000034'");
    EXPECT_EQ(edit.text(), "000034");
}

TEST_F(PickerTest, ConfirmingAnEmptySelectionTakesTheClickedRow)
{
    QLineEdit edit;
    quandoAbrir([](TFoSelecaoMultipla& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // Row 2 counted from zero is the third code, 000056. The click only makes it current, as
        // the empty selection shows; F3 then confirms and takes that row.
        QTest::mouseClick(f.DbgLista->viewport(), Qt::LeftButton, {}, centroDaLinha(f.DbgLista, 2));
        EXPECT_TRUE(f.selecao().empty());
        QTest::keyClick(f.DbgLista, Qt::Key_F3);
    });
    EXPECT_TRUE(SelecionaRegistros(funcionarios(&edit, 1)));
    EXPECT_EQ(edit.text(), "'000056'");
}

TEST_F(PickerTest, CancelLeavesTheEditAndReturnsNothing)
{
    // Covers an empty field, a bare code and a quoted list, leaving by Esc or by the button, since
    // the text must survive whatever form it has.
    const struct {
        const char* edit;
        bool botao;     // the cancel button, else Esc
    } casos[] = {{"", false}, {"000012", false}, {"'000012','000034'", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.edit);
        // A leftover from an earlier pick; it must be gone after cancelling, or a caller could
        // take it for a new result.
        G().RetornoSelecao = "'999999'";
        QLineEdit edit(c.edit);
        const bool botao = c.botao;
        quandoAbrir([botao](TFoSelecaoMultipla& f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            // Puts a row into the selection first, so that cancelling has something to discard.
            f.BtnSel->click();
            if (botao)
                f.Btn_cancela->click();
            else
                QTest::keyClick(f.EditLocaliza, Qt::Key_Escape);
        });
        EXPECT_FALSE(SelecionaRegistros(funcionarios(&edit, 999)));
        EXPECT_EQ(G().RetornoSelecao, "");
        EXPECT_EQ(edit.text(), c.edit);
    }
}

// No action is queued with quandoAbrir, because no picker may open. The refused query has to end
// in one error message, with the field untouched and no picker left behind.
TEST_F(PickerTest, AQueryTheDatabaseRefusesIsShownAndOpensNoPicker)
{
    ScriptedMessages msgs;
    QLineEdit edit("000012");
    ParametrosSelecao p = funcionarios(&edit, 1);
    // Only the table name is wrong; the column aliases stay as the picker expects them, so the
    // refusal comes from the database.
    p.sql = " SELECT CODFUN as Codigo, NOME as Descricao FROM NAO_EXISTE ";
    EXPECT_FALSE(SelecionaRegistros(p));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(edit.text(), "000012");
    EXPECT_EQ(FoSelecaoMultipla, nullptr);
}

// The clerk types the name as it sounds: "jose" finds "JOSÉ D'ÁVILA".
TEST_F(PickerTest, TypingWithoutAccentsFindsTheAccentedName)
{
    ScriptedMessages msgs;
    QLineEdit edit;
    quandoAbrir([](TFoSelecaoMultipla& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.EditLocaliza->setFocus();
        QTest::keyClicks(f.EditLocaliza, "jose");
        QTest::keyClick(f.EditLocaliza, Qt::Key_Return);
        // The search ignores accents as well as case. The "JOÃO" names do not match, since they
        // lack the "SE" that "JOSÉ" supplies.
        EXPECT_EQ(codigos(f.lista()), QStringList{"000056"});
        QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
        SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/picker_sem_acento.png"));
        // Closes the picker so that the call below returns; its result is of no interest, only the
        // list found and the absence of messages.
        f.Btn_cancela->click();
    });
    SelecionaRegistros(funcionarios(&edit, 1));
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
}
