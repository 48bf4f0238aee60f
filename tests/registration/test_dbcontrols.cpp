// The data-bound controls of the edit panel: lists, lookups, two controls on one field,
// the empty date and its calendar.
#include "cadastrofixture.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QPushButton>

using plat::ScriptedMessages;

// Both controls are bound to TIPO. Each step changes the field through one of them and checks the
// other, in both directions, and then through the empty entry.
TEST_F(CadastroTest, AFixedListAndAnEditOnOneFieldStayInStep)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    auto* lista = qobject_cast<plat::DbFixedCombo*>(f->controle("CbxTipo"));
    auto* tipo = qobject_cast<plat::DbEdit*>(f->controle("DbeTipo"));
    ASSERT_TRUE(lista && tipo);
    f->Act_Alterar->trigger();   // A01, type 1
    // The same integer has two faces: the list matches its entry by the value 1, while the edit
    // pads it to three digits, "001".
    EXPECT_EQ(lista->currentText(), "1 - Um");
    EXPECT_EQ(tipo->text(), "001");

    lista->setFocus();
    // A key press is a user's choice, so the list writes the field at once, without being left.
    // The edit and the table both hold 2 while the list still has the focus.
    QTest::keyClick(lista, Qt::Key_Down);   // chooses "2 - Dois"
    EXPECT_EQ(tipo->text(), "002");
    EXPECT_EQ(f->controle().TabelaPadraoForm.fieldByName("TIPO").asInteger(), 2);

    // Typed into the edit: the list follows once the edit is left. No entry matches 7.
    tipo->setFocus();
    tipo->selectAll();
    QTest::keyClicks(tipo, "7");
    // Moving the focus is what sends the typed 7 to the field. The field takes it although the
    // list has no such entry, and the list then shows nothing instead of keeping "2 - Dois".
    lista->setFocus();
    EXPECT_EQ(lista->currentIndex(), -1);
    tipo->setFocus();
    tipo->selectAll();
    QTest::keyClicks(tipo, "1");
    f->controle("DbeNome")->setFocus();
    EXPECT_EQ(lista->currentText(), "1 - Um");

    // The empty entry empties the field.
    lista->setCurrentIndex(2);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test emits
    // it by hand. Without it the field would keep the 1 written above.
    emit lista->activated(2);
    EXPECT_TRUE(f->controle().TabelaPadraoForm.fieldByName("TIPO").isNull());
    EXPECT_EQ(tipo->text(), "");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(CadastroTest, FixedEntriesCompareNumbersAsNumbersAndTextsExactly)
{
    TfoCadastro* f = abre();
    plat::DataSource& ds = f->controle().dsTabelaPadraoForm;
    plat::DbFixedCombo numero, texto;
    numero.bind(&ds, "TIPO");
    // One key is a number and the other a text, yet TIPO is numeric: 1 has to match the first and
    // 2 the text "2" of the second.
    numero.setEntries({{1, "um"}, {QString("2"), "dois"}});
    texto.bind(&ds, "COD_CARGO");
    // The three keys are equal as numbers but differ as texts. COD_CARGO is a text field, so "001"
    // may match only the entry spelled the same, zeros and blanks included.
    texto.setEntries({{QString("1"), "sem zeros"}, {QString("001"), "com zeros"}, {QString("01 "), "com blank"}});
    // Row A01: TIPO 1, COD_CARGO "001".
    EXPECT_EQ(numero.currentText(), "um");
    EXPECT_EQ(texto.currentText(), "com zeros");
    // Only the grid's row changes here; nothing is edited. Both lists follow the data source, and
    // "002" is none of the three texts, hence -1.
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(1, 0));   // B02: 2, "002"
    EXPECT_EQ(numero.currentText(), "dois");
    EXPECT_EQ(texto.currentIndex(), -1);
}

TEST_F(CadastroTest, TheLookupListShowsTheNameAndStoresTheKeyBesideTheCodeEdit)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    auto* nomes = qobject_cast<plat::DbLookupCombo*>(f->controle("CbxCargo"));
    auto* codigo = qobject_cast<plat::DbEdit*>(f->controle("DbeCargo"));
    ASSERT_TRUE(nomes && codigo);
    f->Act_Alterar->trigger();
    ASSERT_EQ(nomes->count(), 2);
    EXPECT_EQ(nomes->currentText(), "ANALISTA");
    nomes->setCurrentIndex(1);
    // The list shows a name but stores the key: choosing the second row puts "002" into the field,
    // and so into the code edit bound to it.
    emit nomes->activated(1);
    EXPECT_EQ(codigo->text(), "002");
    // A code the lookup table lacks shows no name; the row still takes it.
    codigo->setFocus();
    codigo->selectAll();
    QTest::keyClicks(codigo, "999");
    f->controle("DbeNome")->setFocus();
    EXPECT_EQ(nomes->currentIndex(), -1);
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // A table opened anew reads what the save wrote, not what the form holds in memory.
    plat::Table t(pasta, "TESTE.db");
    t.open();
    EXPECT_EQ(t.fieldByName("COD_CARGO").asString(), "999");
    EXPECT_EQ(f->DbGrid->model()->index(0, 5).data().toString(), "");
}

TEST_F(CadastroTest, TheDateEditMayStayEmptyAndTakesADateFromItsCalendar)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    auto* data = qobject_cast<plat::DbDateEdit*>(f->controle("DbeData"));
    ASSERT_TRUE(data);
    f->Act_Alterar->trigger();   // A01, 31/01/2024
    EXPECT_EQ(data->text(), "31/01/2024");
    data->setFocus();
    data->selectAll();
    // Deleting the whole text leaves only the blank mask. Once the edit is left this must become a
    // null date, not a refused one.
    QTest::keyClick(data, Qt::Key_Delete);
    f->controle("DbeNome")->setFocus();
    EXPECT_TRUE(f->controle().TabelaPadraoForm.fieldByName("DATA").isNull());

    data->showCalendar();
    ASSERT_TRUE(data->calendar()->isVisible());
    data->calendar()->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadastro_calendario.png"));
    data->calendar()->setSelectedDate(QDate(2024, 3, 15));
    // setSelectedDate() only marks the day. It is activated() that makes the edit take the date
    // and hide the calendar, so both calls are needed.
    emit data->calendar()->activated(QDate(2024, 3, 15));
    EXPECT_FALSE(data->calendar()->isVisible());
    EXPECT_EQ(data->text(), "15/03/2024");
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    plat::Table t(pasta, "TESTE.db");
    t.open();
    EXPECT_EQ(t.fieldByName("DATA").asDate(), QDate(2024, 3, 15));

    // A date the field refuses stops the save with the layer's message; the row stays pending.
    f->Act_Alterar->trigger();
    data->setFocus();
    data->selectAll();
    QTest::keyClicks(data, "31022024");
    // click() does not move the focus, so the typed text is still in the edit. The save has to
    // write it first, and 31/02/2024 fails there because February 2024 ends on the 29th.
    f->BotaoGravar->click();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains(QString::fromUtf8("não é uma data válida")));
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(auditoria().size(), 1);   // only the first save
}

TEST_F(CadastroTest, AClickIntoAMaskedDateFillsItFromTheStartOrSelectsItWhole)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    auto* data = qobject_cast<plat::DbDateEdit*>(f->controle("DbeData"));
    ASSERT_TRUE(data);
    const QPoint meio(data->width() / 2, data->height() / 2);
    f->Act_Alterar->trigger();   // A01, 31/01/2024; the focus on the name
    // A precondition: if the date already had the focus, the click below would count as a second
    // click and select nothing.
    ASSERT_NE(QApplication::focusWidget(), data);
    QTest::mouseClick(data, Qt::LeftButton, {}, meio);
    EXPECT_EQ(data->selectedText(), "31/01/2024");
    QTest::keyClicks(data, "15022024");
    EXPECT_EQ(data->text(), "15/02/2024");
    // A second click places the cursor, so that one digit can be mended.
    QTest::mouseClick(data, Qt::LeftButton, {}, meio);
    EXPECT_FALSE(data->hasSelectedText());

    data->selectAll();
    QTest::keyClick(data, Qt::Key_Delete);
    f->controle("DbeNome")->setFocus();
    // The focus was moved to the name first, so this click enters the edit again. It lands in the
    // middle of an empty mask, yet the cursor must start at 0.
    QTest::mouseClick(data, Qt::LeftButton, {}, meio);
    EXPECT_EQ(data->cursorPosition(), 0);
    QTest::keyClicks(data, "011");
    // displayText() keeps the mask's blanks: 0 and 1 fill the day, the next 1 is the first digit
    // of the month, and five positions stay blank.
    EXPECT_EQ(data->displayText(), "01/1 /    ");
    data->setCursorPosition(0);
    QTest::keyClicks(data, "01102025");
    EXPECT_EQ(data->text(), "01/10/2025");
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    plat::Table t(pasta, "TESTE.db");
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "A01"}}));
    EXPECT_EQ(t.fieldByName("DATA").asDate(), QDate(2025, 10, 1));
}

TEST_F(CadastroTest, TheColumnChooserKeepsAtLeastOneColumn)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    plat::ColumnChooser dlg(f->DbGrid, f);
    QListWidget* l = dlg.list();
    ASSERT_EQ(l->count(), 6);
    EXPECT_EQ(dlg.windowTitle(), "Sel. Colunas");
    dlg.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadastro_selcolunas.png"));
    for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(Qt::Unchecked);
    // With nothing checked, confirm() gives the message and leaves the grid as it was. The dialog
    // can go on being used, as the second confirm() shows.
    dlg.confirm();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "Sel. ao menos uma coluna");
    EXPECT_FALSE(f->DbGrid->isColumnHidden(0));
    // Item i stands for grid column i: with only item 1 checked, column 0 gets hidden and column 1
    // stays.
    l->item(1)->setCheckState(Qt::Checked);
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(f->DbGrid->isColumnHidden(0));
    EXPECT_FALSE(f->DbGrid->isColumnHidden(1));
}

// The grid's rows cannot be read again (the table gone, as with a lost connection) when the
// edit is cancelled: the grid keeps showing the rows it had and the error is told.
TEST_F(CadastroTest, AFailedReadOfTheGridRowsKeepsTheRowsItShowed)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(1, 0));
    f->Act_Alterar->trigger();
    ASSERT_TRUE(f->controle().pendente());
    plat::Query sql(pasta);
    // The table goes while the edit is pending, so the cancel itself works against rows that can
    // no longer be read.
    sql.setSql("DROP TABLE TESTE");
    sql.execSQL();
    f->BotaoCancelar->click();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    plat::DataSourceModel& m = f->controle().modelo;
    ASSERT_EQ(m.totalRows(), 3);
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(colunaGrid(f, 1), QStringList({"ALFA", "BETA", "GAMA"}));
    // Painting asks the model for its cells again, so this also shows that the kept rows can still
    // be drawn.
    EXPECT_FALSE(f->DbGrid->grab().isNull());
}

TEST(DbFindEditText, MatchesIgnoreLetterCaseAndAccents)
{
    struct Caso { const char* celula; const char* digitado; bool acha; };
    const Caso casos[] = {
        {"JOSÉ DA SILVA", "JOSE", true},
        {"JOSE DA SILVA", "josé", true},
        {"Conceição", "CONCEICAO", true},
        {"AÇÚCAR", "acu", true},
        {"MÜLLER", "muller", true},
        {"JOSÉ", "JOSS", false},
        {"ANA", "", true},
        {"", "A", false},
    };
    // Accents and case are ignored on both sides, so "josé" finds "JOSE" and "JOSE" finds "JOSÉ".
    // An empty search text matches a filled cell, but an empty cell does not match "A".
    for (const Caso& c : casos)
        EXPECT_EQ(plat::DbFindEdit::matches(QString::fromUtf8(c.celula), QString::fromUtf8(c.digitado)), c.acha)
            << c.celula << " / " << c.digitado;
}
