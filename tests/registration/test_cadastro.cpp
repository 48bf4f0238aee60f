// The registration template driven as the user drives it: keys, buttons, the search bar.
#include "cadastrofixture.h"
#include "support/tela.h"
#include "platform/datagrid.h"
#include "shell/comandos.h"
#include "shell/layouts.h"
#include "shell/relatoriopadrao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using plat::ScriptedMessages;

namespace {
// An empty string stands for "nothing has focus", so a lost focus fails a comparison with a
// readable value instead of dereferencing null.
QString foco() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
// The cast gives null for a control of another class, so this helper is for the text edits; combo
// boxes are cast where they are used.
plat::DbEdit* edit(TfoCadastro* f, const char* nome) { return qobject_cast<plat::DbEdit*>(f->controle(nome)); }
// Edit mode is judged by three panels together: the field panel shown, the grid and side panels
// hidden. Qt reports a widget as visible only when its ancestors are too, so the form must already
// be on screen.
bool emEdicao(TfoCadastro* f)
{
    return f->JVLG_PainelCadastro->isVisible() && !f->JVLG_PainelGrid->isVisible() && !f->JVLG_PainelLateral->isVisible();
}
} // namespace

TEST_F(CadastroTest, OpensWithCaptionTitlesAndEveryRowInKeyOrder)
{
    // Declared before the form opens, so messages raised during opening are recorded as well; the
    // check near the end of the test relies on that.
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Sessão de teste"));
    EXPECT_EQ(f->objectName(), "foCadTeste");
    EXPECT_EQ(f->JVLG_TituloJanela->text(), QString(18, ' ') + "Cadastro e Consulta de Testes:");
    EXPECT_EQ(f->DbGrid->objectName(), "DbGrid_foCadTeste");
    // This is the state before the first action. Modo is empty only until an insert or edit
    // starts; the later tests show that it keeps its last letter after a save or cancel, while
    // PodeFechar goes back to true.
    EXPECT_TRUE(f->controle().PodeFechar);
    EXPECT_TRUE(f->controle().SalvaColunasGrid);
    EXPECT_TRUE(f->controle().Modo.isEmpty());
    EXPECT_FALSE(f->JVLG_PainelCadastro->isVisible());
    EXPECT_TRUE(f->JVLG_PainelGrid->isVisible());
    EXPECT_TRUE(f->chkFiltrar->isChecked());

    // The search list: every caption in field order, no choice; the find edit unbound.
    QStringList itens;
    for (int i = 0; i < f->CbxComboCampoPesquisa->count(); ++i) itens << f->CbxComboCampoPesquisa->itemText(i);
    // "Cargo" appears twice because COD_CARGO and LKP_Cargo share a caption. Only their positions,
    // 4 and 5, tell them apart, and the search and title-click tests depend on that.
    EXPECT_EQ(itens, QStringList({"Codigo", "Nome", "Data", "Tipo", "Cargo", "Cargo"}));
    EXPECT_EQ(f->CbxComboCampoPesquisa->currentText(), "");
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "");

    // The grid: the captions, the field texts, on the first row.
    QStringList titulos;
    for (int c = 0; c < f->DbGrid->model()->columnCount(); ++c)
        titulos << f->DbGrid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Codigo", "Nome", "Data", "Tipo", "Cargo", "Cargo"}));
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"A01", "B02", "C03"}));
    EXPECT_EQ(colunaGrid(f, 2), QStringList({"31/01/2024", "", ""}));
    // The type is a number shown with three digits, so 2 reads "002". A row without a type shows
    // an empty text, not "000".
    EXPECT_EQ(colunaGrid(f, 3), QStringList({"001", "002", ""}));
    EXPECT_EQ(colunaGrid(f, 5), QStringList({"ANALISTA", "MOTORISTA", ""}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 0);
    EXPECT_EQ(f->controle().TabelaPadraoForm.fieldByName("CODIGO").asString(), "A01");
    EXPECT_EQ(f->JvDbStatusOne->text(), QString::fromUtf8("Testes: Modo: Navegação"));
    // The position counts from one and is followed by the row count: grid row 0 of three rows
    // gives "1:3".
    EXPECT_EQ(f->JvDbStatusTwo->text(), "1:3");

    // Actions: captions as the system shows them, F1 and F7 disabled.
    EXPECT_EQ(f->Act_Inserir->text(), " F2 - Inserir");
    EXPECT_EQ(f->Act_Listar->text(), "F9 - Listar");
    EXPECT_EQ(f->Act_sair->text(), " F12 - Sair");
    EXPECT_FALSE(f->Act_Ajuda->isEnabled());
    EXPECT_FALSE(f->Act_Seleciona->isEnabled());
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadastro_navegacao.png"));
}

TEST_F(CadastroTest, ARegisteredMemberEnablesItsMenuCommand)
{
    // The registry is shared by the whole process, so it is emptied here to start from a known
    // state and again at the end so that this test's description does not reach later ones.
    RegistroForms::instancia().limpa();
    // The class name ties the menu command to the description. The window name stays the one in
    // desc, which is why the opened widget is still called foCadTeste.
    desc.classe = "TfoCadCargos";
    const ComandoMenu* c = ComandoPorHandler("Cargos1Click");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(RegistroForms::instancia().registrado("TfoCadCargos"));
    EXPECT_TRUE(RegistraCadastro(desc));
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoCadCargos"));
    QPointer<QWidget> w = ExecutaComando(*c);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "foCadTeste");
    EXPECT_EQ(qobject_cast<TfoCadastro*>(w.data())->controle().modelo.rowCount(), 3);
    w->close();
    // Lets events posted by the close run before the registry is emptied.
    QApplication::processEvents();
    RegistroForms::instancia().limpa();
}

TEST_F(CadastroTest, InsertTypedWithEnterIsLoggedPostedAndShownInTheGrid)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    // The key is sent to the grid instead of triggering the action, so the shortcut itself is
    // tested.
    QTest::keyClick(f->DbGrid, Qt::Key_F2);
    ASSERT_TRUE(emEdicao(f));
    EXPECT_EQ(f->controle().Modo, "I");
    EXPECT_FALSE(f->controle().PodeFechar);
    EXPECT_TRUE(f->controle("DbeCod")->isEnabled());
    EXPECT_EQ(foco(), "DbeCod");
    EXPECT_EQ(f->JvDbStatusOne->text(), QString::fromUtf8("Testes: Modo: Inclusão"));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadastro_edicao.png"));

    // Keys go to whichever widget has the focus, so a wrong step in the Enter order also puts the
    // text in the wrong field. The code control turns "b1" into "B1".
    QTest::keyClicks(QApplication::focusWidget(), "b1");
    EXPECT_EQ(edit(f, "DbeCod")->text(), "B1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(foco(), "DbeNome");
    QTest::keyClicks(QApplication::focusWidget(), "Nova");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(foco(), "DbeData");
    // Digits alone are enough, as the control supplies the separators. They are read day first:
    // 05022024 becomes 5 February 2024, logged as 05/02/2024.
    QTest::keyClicks(QApplication::focusWidget(), "05022024");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(foco(), "CbxTipo");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(foco(), "DbeTipo");
    QTest::keyClicks(QApplication::focusWidget(), "2");
    // The click comes straight after typing, with no Enter in between, so saving must also take
    // the text still in the focused edit. "Tipo: 002" in the log shows that the typed "2" arrived.
    QTest::mouseClick(f->BotaoGravar, Qt::LeftButton);

    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // A row of the audit list reads as action letter, window name and log text, the text being
    // fixed pieces alternating with the displayed field values.
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadTeste:Inclusão de teste |Codigo: B1|Nome: Nova|Data: "
                                                          "05/02/2024|Tipo: 002")}));
    // Codes sort as text: B02 and B1 differ at the second character, and "0" comes before "1". The
    // new row therefore lands at index 2, which the status bar shows as "3:4".
    EXPECT_EQ(codigos(), QStringList({"A01", "B02", "B1", "C03"}));
    EXPECT_FALSE(emEdicao(f));
    EXPECT_TRUE(f->controle().PodeFechar);
    // Modo still holds "I" after the save, so it cannot be used to tell whether a row is pending;
    // PodeFechar and pendente() can.
    EXPECT_EQ(f->controle().Modo, "I");
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 2);
    EXPECT_EQ(f->JvDbStatusTwo->text(), "3:4");
    // Written through to disk at once: another cursor sees it.
    plat::Table t(pasta, "TESTE.db");
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "B1"}}));
    EXPECT_EQ(t.fieldByName("DATA").asDate(), QDate(2024, 2, 5));
    EXPECT_EQ(t.fieldByName("TIPO").asInteger(), 2);
}

TEST_F(CadastroTest, AnInsertLeftEmptyLogsEachLiteralFollowedByNothing)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    f->Act_Inserir->trigger();
    edit(f, "DbeCod")->setText("");
    // Only the key gets a value. The null date and type must come out as empty texts in the log,
    // with the captions around them still in place.
    QTest::keyClicks(edit(f, "DbeCod"), "Z");
    f->BotaoGravar->click();
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadTeste:Inclusão de teste |Codigo: Z|Nome: |Data: |Tipo: ")}));
}

TEST_F(CadastroTest, RefusedPermissionsChangeNothing)
{
    // The description is changed before abre() because the screen is built from it. The test user
    // holds none of these four rights.
    desc.permissaoInserir = "Fol-IncCadOutra";
    desc.permissaoAlterar = "Fol-AltCadOutra";
    desc.permissaoExcluir = "Fol-ExcluirCadOutra";
    desc.permissaoListar = "Fol-ImprimirCadOutra";
    TfoCadastro* f = abre();
    for (QAction* a : {f->Act_Inserir, f->Act_Alterar, f->Act_Excluir, f->Act_Listar}) {
        SCOPED_TRACE(a->objectName().toStdString());
        // A new recorder for each pass makes the count of one message belong to the current action
        // alone.
        ScriptedMessages msgs;
        a->trigger();
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_TRUE(msgs.shown[0].text.contains(QString::fromUtf8("não possui permissão")));
        EXPECT_FALSE(emEdicao(f));
        // Still browsing means that the refusal came before the table was put into insert or edit,
        // so no row is pending.
        EXPECT_EQ(f->controle().TabelaPadraoForm.state(), plat::DataSetState::Browse);
        EXPECT_TRUE(f->controle().PodeFechar);
        EXPECT_TRUE(f->controle().Modo.isEmpty());
    }
    // Listing sets this global title, as the F9 test shows; an empty title means that the refusal
    // came first.
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
    EXPECT_EQ(codigos(), QStringList({"A01", "B02", "C03"}));
    EXPECT_TRUE(auditoria().isEmpty());
}

TEST_F(CadastroTest, EditLocksTheRowFocusesTheEditControlAndCancelKeepsTheStoredValues)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    // Moving the grid's current row moves the table's cursor with it, so F3 edits B02 and not A01,
    // the row the screen opened on.
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(1, 0));
    QTest::keyClick(f->DbGrid, Qt::Key_F3);
    ASSERT_TRUE(emEdicao(f));
    EXPECT_EQ(f->controle().Modo, "E");
    EXPECT_FALSE(f->controle().PodeFechar);
    // The key cannot be changed in an edit, so its control is disabled and the focus starts on the
    // name instead. An insert enables it and starts there.
    EXPECT_FALSE(f->controle("DbeCod")->isEnabled());
    EXPECT_EQ(foco(), "DbeNome");
    EXPECT_EQ(edit(f, "DbeCod")->text(), "B02");
    EXPECT_EQ(edit(f, "DbeTipo")->text(), "002");

    plat::Table outro(pasta, "TESTE.db");
    outro.open();
    ASSERT_TRUE(outro.findKey({{"CODIGO", "B02"}}));
    // The lock is taken when the edit starts, not when it is saved, so a second cursor on the same
    // row is refused at once.
    EXPECT_THROW(outro.edit(), plat::LockConflict);

    QTest::keyClicks(edit(f, "DbeNome"), " X");
    f->BotaoCancelar->click();
    EXPECT_FALSE(emEdicao(f));
    EXPECT_TRUE(f->controle().PodeFechar);
    EXPECT_EQ(f->controle().Modo, "E");
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 1);
    EXPECT_EQ(colunaGrid(f, 1)[1], "BETA");
    // The same call that threw above now succeeds, which shows that cancelling released the lock.
    // The cursor then cancels its own edit so that it does not keep the row.
    EXPECT_NO_THROW(outro.edit());
    outro.cancel();
    EXPECT_TRUE(auditoria().isEmpty());
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(CadastroTest, EditSavedIsLoggedWithTheNewTextsAndTheGridStaysOnTheRow)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(2, 0));
    // A double click on a row edits it.
    const QRect r = f->DbGrid->visualRect(f->DbGrid->model()->index(2, 1));
    // The press and release come first, as the window system sends them.
    QTest::mouseClick(f->DbGrid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(f->DbGrid->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(emEdicao(f));
    auto* nome = edit(f, "DbeNome");
    // With the old text selected, typing replaces "GAMA" instead of adding to it.
    nome->selectAll();
    QTest::keyClicks(nome, "Gama Nova");
    f->BotaoGravar->click();
    // The log carries the new name, so its text is built from the pending row after typing. Unlike
    // the code, the name keeps its mixed case.
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("E:foCadTeste:Edição de teste |Codigo: C03|Nome: Gama Nova|Data: |Tipo: ")}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 2);
    EXPECT_EQ(colunaGrid(f, 1)[2], "Gama Nova");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(CadastroTest, AFailedPostKeepsTheRowPendingAndTheCloseBoxRefused)
{
    ScriptedMessages msgs;
    // QPointer turns null when the form is destroyed, so the test can follow the screen through
    // the refused closes to the one that succeeds.
    QPointer<TfoCadastro> f = abre();
    f->Act_Inserir->trigger();
    QTest::keyClicks(edit(f, "DbeCod"), "A01");   // the key exists
    f->BotaoGravar->click();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    // A post that was not stored leaves no audit row.
    EXPECT_TRUE(auditoria().isEmpty());
    // A failed post must leave edit mode on, so that the user can correct the key and save again
    // without retyping the row.
    EXPECT_TRUE(emEdicao(f));
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_FALSE(f->controle().PodeFechar);

    // Nor does a second failed save.
    f->BotaoGravar->click();
    EXPECT_TRUE(auditoria().isEmpty());

    msgs.shown.clear();
    // The close box takes a different path from F12: with a row pending it is refused with one
    // error and asks nothing.
    f->close();
    ASSERT_TRUE(f);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Sistema em modo de inclusão\\alteração. Grave ou cancele as "
                                                    "alterações para sair da tela!"));
    EXPECT_TRUE(f->isVisible());

    // While the row is pending the other actions do nothing.
    msgs.shown.clear();
    // Act_sair is left out because it does react to a pending row, with the question tested next.
    for (QAction* a : {f->Act_Inserir, f->Act_Alterar, f->Act_Excluir, f->Act_LimpaFiltros, f->Act_Listar}) a->trigger();
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_TRUE(f->controle().pendente());

    // F12 asks before it drops the row: "No" keeps the row and the screen, "Yes" closes.
    const QString pergunta = QString::fromUtf8("Sistema em modo de inclusão\\alteração. Cancelar as alterações e sair da tela?");
    // The answer is queued before the key press because the question is raised, and needs its
    // reply, while the key is being handled.
    msgs.answer(plat::BtnNo);
    QTest::keyClick(f->controle("DbeNome"), Qt::Key_F12);
    QApplication::processEvents();
    // Deferred deletes are not reliably delivered by processEvents() outside a running event loop,
    // so they are flushed by hand. After "No" this proves that no deletion was scheduled; after
    // "Yes" it lets the pointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f);
    EXPECT_EQ(msgs.texts(), QStringList{pergunta});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_TRUE(f->isVisible());
    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    QTest::keyClick(f->controle("DbeNome"), Qt::Key_F12);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_EQ(codigos(), QStringList({"A01", "B02", "C03"}));
    EXPECT_EQ(msgs.texts(), QStringList{pergunta});
}

TEST_F(CadastroTest, F12DropsAPendingEditWithoutLogAndReleasesTheLock)
{
    ScriptedMessages msgs;
    QPointer<TfoCadastro> f = abre();
    // No row was chosen, so the edit falls on the opening row, A01, whose name is ALFA.
    f->Act_Alterar->trigger();
    QTest::keyClicks(edit(f, "DbeNome"), "ZZ");
    msgs.answer(plat::BtnYes);
    f->Act_sair->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    plat::Table t(pasta, "TESTE.db");
    t.open();
    // A newly opened cursor stands on the first row in key order, A01, so no search is needed. The
    // old name shows that the typed "ZZ" was dropped, and the edit() after it that the lock went
    // with the screen.
    EXPECT_EQ(t.fieldByName("NOME").asString(), "ALFA");
    EXPECT_NO_THROW(t.edit());
    t.cancel();
    EXPECT_TRUE(auditoria().isEmpty());
    EXPECT_EQ(msgs.shown.size(), 1u);   // the question, answered "Yes"
}

TEST_F(CadastroTest, DeleteAsksLogsAndRemovesTheRow)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(1, 0));
    // "No" is tried first: the row and the audit list must both be untouched before the same row
    // is deleted with "Yes".
    msgs.answer(plat::BtnNo);
    QTest::keyClick(f->DbGrid, Qt::Key_F4);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Confirma exclusão do registro selecionado?"));
    EXPECT_EQ(msgs.shown[0].buttons, plat::BtnYes | plat::BtnNo);
    EXPECT_EQ(codigos().size(), 3);
    EXPECT_TRUE(auditoria().isEmpty());

    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    EXPECT_EQ(codigos(), QStringList({"A01", "C03"}));
    // The text holds the values of the deleted row, so it has to be composed while the cursor is
    // still on B02.
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("X:foCadTeste:Exclusão de teste |Codigo: B02|Nome: BETA|Data: |Tipo: 002")}));
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"A01", "C03"}));
    // B02 stood at row 1; C03 moves up into that place and becomes the current row.
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 1);
    EXPECT_TRUE(f->controle().Modo.isEmpty());
    EXPECT_TRUE(f->controle().PodeFechar);

    // On an empty table nothing happens and nothing is asked.
    for (int i = 0; i < 2; ++i) {
        msgs.answer(plat::BtnYes);
        f->Act_Excluir->trigger();
    }
    msgs.shown.clear();
    f->Act_Excluir->trigger();
    EXPECT_TRUE(codigos().isEmpty());
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(CadastroTest, SearchFilterNavigateAndClearFilters)
{
    ScriptedMessages msgs;
    TfoCadastro* f = abre();
    // Choosing an entry binds its field and moves the focus to the find edit.
    f->CbxComboCampoPesquisa->setCurrentIndex(1);
    // The handler is called with the index as well, since setting the index from code is not the
    // same as a choice made by the user.
    f->CbxComboCampoPesquisaClick(1);
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "NOME");
    EXPECT_EQ(foco(), "ePesquisarPor");
    // The filter looks for the text anywhere in the field and ignores case: "ma" is found in GAMA
    // but not in ALFA or BETA.
    QTest::keyClicks(f->ePesquisarPor, "ma");
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"C03"}));
    // The table's cursor follows the filter, so an edit or delete would act on the row that is
    // shown.
    EXPECT_EQ(f->controle().TabelaPadraoForm.fieldByName("CODIGO").asString(), "C03");
    // Accents count for as little as letter case.
    f->ePesquisarPor->setText(QString::fromUtf8("gamá"));
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"C03"}));
    // The folder has to exist before an image can be written into it.
    QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
    SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/cadastro_pesquisa_acento.png"));

    // Unticking "Filtrar" navigates instead: every row, on the first match.
    f->chkFiltrar->click();
    EXPECT_EQ(f->ePesquisarPor->style(), plat::DbFindEdit::Style::Navigate);
    // "bet" matches BETA, the second row. All three rows stay, and only the current row moves, to
    // index 1.
    f->ePesquisarPor->setText("bet");
    EXPECT_EQ(colunaGrid(f, 0).size(), 3);
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 1);

    // F6 empties the text, shows every row, keeps the field, filter style again.
    QTest::keyClick(f->ePesquisarPor, Qt::Key_F6);
    EXPECT_EQ(f->ePesquisarPor->text(), "");
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "NOME");
    EXPECT_EQ(f->ePesquisarPor->style(), plat::DbFindEdit::Style::Filter);
    // After F6 the box and the style differ: the box stays unticked although the edit filters
    // again. The click further down therefore ticks the box.
    EXPECT_FALSE(f->chkFiltrar->isChecked());
    EXPECT_EQ(colunaGrid(f, 0).size(), 3);

    // A typed text that names neither a caption nor a field leaves the edit unbound, silently;
    // a field name binds.
    f->CbxComboCampoPesquisa->setEditText("Nomx");
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "");
    // Field names are matched without regard to case and bound in their own spelling.
    f->CbxComboCampoPesquisa->setEditText("cod_cargo");
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "COD_CARGO");
    // Two fields share the caption "Cargo": typed, the first; chosen, the entry's own.
    f->CbxComboCampoPesquisa->setEditText("Cargo");
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "COD_CARGO");
    f->CbxComboCampoPesquisa->setCurrentIndex(5);
    f->CbxComboCampoPesquisaClick(5);
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "LKP_Cargo");
    f->chkFiltrar->click();
    // "motor" is found in MOTORISTA, the looked-up text; the row itself stores the code 002. The
    // filter therefore compares what the column shows.
    QTest::keyClicks(f->ePesquisarPor, "motor");
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"B02"}));
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(CadastroTest, AColumnTitleClickBindsItsOwnFieldAndKeepsTheOrder)
{
    TfoCadastro* f = abre();
    QHeaderView* h = f->DbGrid->horizontalHeader();
    // The position is in viewport coordinates, five pixels inside the left edge of the section and
    // half way down the header.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(5) + 5, h->height() / 2));
    EXPECT_EQ(f->CbxComboCampoPesquisa->currentText(), "Cargo");
    // The caption typed by hand would bind COD_CARGO, the first of the two fields, so the title
    // click must go by the column and not by its text.
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "LKP_Cargo");
    EXPECT_EQ(foco(), "ePesquisarPor");
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"A01", "B02", "C03"}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
    EXPECT_EQ(f->ePesquisarPor->fieldName(), "NOME");
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"A01", "B02", "C03"}));
}

TEST_F(CadastroTest, FilterUncheckedWithAnEmptySearchListKeepsFilterStyle)
{
    TfoCadastro* f = abre();
    f->chkFiltrar->click();
    // "Empty" here means that no entry is chosen; the list still holds its captions. With NOME
    // bound, the same click switches the style to Navigate, but without a field there is nothing
    // to navigate by.
    EXPECT_EQ(f->ePesquisarPor->style(), plat::DbFindEdit::Style::Filter);
}

TEST_F(CadastroTest, ColumnLayoutIsSavedOnCloseAndTheResetDeletesItAndCloses)
{
    ScriptedMessages msgs;
    // The file takes its name from the grid's object name, DbGrid_ followed by the window name.
    const QString arq = "c:\\Paymora\\ini\\DbGrid_foCadTeste.ini";
    QPointer<TfoCadastro> f = abre();
    f->DbGrid->setColumnWidth(1, 222);
    f->Act_sair->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The layout is written while the screen closes, so the form must be gone before the file is
    // looked for.
    ASSERT_TRUE(plat::fileExists(arq));

    f = abre();
    EXPECT_EQ(f->DbGrid->columnWidth(1), 222);
    // Restoring while a row is pending: the layout goes, the close is refused.
    f->Act_Inserir->trigger();
    // Two messages follow: the plain notice that the screen will close, then the error from the
    // close refused because a row is pending. The file is deleted in spite of the refusal.
    f->ColunasdoGridRestaurarPadro1Click();
    EXPECT_FALSE(plat::fileExists(arq));
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Plain);
    EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Para concluir esta alteração, a tela será fechada!!!"));
    EXPECT_EQ(msgs.shown[1].kind, plat::MsgKind::Error);
    ASSERT_TRUE(f);
    f->BotaoCancelar->click();
    // A normal close saves the columns, so the reset must also stop the saving; otherwise this
    // close would write the file back.
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_FALSE(plat::fileExists(arq));   // no layout saved after the reset

    f = abre();
    // 222 was set by hand above. Any other width shows that the screen is back on its own
    // defaults.
    EXPECT_NE(f->DbGrid->columnWidth(1), 222);
    msgs.shown.clear();
    f->ColunasdoGridRestaurarPadro1Click();   // browsing: the screen closes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_EQ(msgs.shown.size(), 1u);
}

TEST_F(CadastroTest, ATableThatCannotBeOpenedLeavesAnEmptyScreenThatCloses)
{
    ScriptedMessages msgs;
    desc.tabela = "NAOEXISTE.db";
    QPointer<TfoCadastro> f = abre();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);
    // With saving switched off, the close below stores no columns for a screen whose table never
    // opened.
    EXPECT_FALSE(f->controle().SalvaColunasGrid);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_FALSE(plat::fileExists("c:\\Paymora\\ini\\DbGrid_foCadTeste.ini"));
}

TEST_F(CadastroTest, F9ListsTheFilteredRowsUnderTheListingTitle)
{
    ScriptedMessages msgs;
    MotorGravado motor;
    MotorImpressao* antes = motorImpressao();
    // The print engine is a global pointer and this one lives on the stack, so the former engine
    // must be put back before the test returns.
    setMotorImpressao(&motor);
    G().LinhasPorPagina = 66;
    TfoCadastro* f = abre();
    f->CbxComboCampoPesquisa->setCurrentIndex(0);
    f->CbxComboCampoPesquisaClick(0);
    // "0" occurs in all three codes and filters nothing out; "C" then leaves C03 alone.
    QTest::keyClicks(f->ePesquisarPor, "0");
    f->ePesquisarPor->setText("C");
    // F9 opens a modal dialog that blocks the key click, so its dismissal is queued beforehand and
    // runs inside the dialog's own event loop. The listing is still printed after this cancel, as
    // the recorded engine shows.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfoLayoutRelatorio*>(QApplication::activeModalWidget())) d->BotaoCancelarClick();
    });
    QTest::keyClick(f->ePesquisarPor, Qt::Key_F9);
    setMotorImpressao(antes);
    EXPECT_EQ(G().TituloRelatorio, QString::fromUtf8("Relatório de Testes:"));
    EXPECT_EQ(motor.cabecalhos, QStringList({QString::fromUtf8("Relatório de Testes:")}));
    EXPECT_TRUE(motor.coluna(1).contains("C03"));
    EXPECT_FALSE(motor.coluna(1).contains("A01"));
    EXPECT_TRUE(motor.fechou);
}

TEST_F(CadastroTest, ATableWithoutKeyShowsStoredOrderEditsTheChosenRowAndListsWithoutAsking)
{
    ScriptedMessages msgs;
    DescricaoCadastro b;
    b.classe = "TfoCadBancos";
    b.janela = "foCadBancos";
    b.tabela = "BANCO.db";
    b.nomeCadastro = "Bancos";
    b.tituloListagem = QString::fromUtf8("Relatório de Bancos");
    b.permissaoInserir = "Fol-IncCadBco";
    b.permissaoAlterar = "Fol-AltCadTeste";   // held by the test user
    b.permissaoExcluir = "Fol-ExcluirCadBco";
    b.campos = {Campo("COD_BANCO", "Cod Banco"), Campo("NOME", "Nome")};
    b.controles = {Controle("DbeCod", "COD_BANCO"), Controle("DbeNome", "NOME")};
    b.controleCodigo = "DbeCod";
    b.controleFocoAlteracao = "DbeNome";
    // The three texts are for insert, edit and delete, and the pieces at the end follow each of
    // them. For the edit below, the text is followed by the code "1", " |Nome): " and "OUTRO".
    DefineTextosLog(b, QString::fromUtf8("Edição de cadastro de banco |Codigo: "), QString::fromUtf8("Edição de cadastro de banco |Codigo: "),
                    QString::fromUtf8("Exclusão de cadastro de banco |Codigo: "), {"COD_BANCO", " |Nome): ", "NOME"});
    linha("BANCO", {{"COD_BANCO", "9"}, {"NOME", "PRIMEIRO"}});
    linha("BANCO", {{"COD_BANCO", "1"}, {"NOME", "SEGUNDO"}});
    // The rows are chosen to expose mistakes: 9 is stored before 1, so sorting would change the
    // order, and code 1 occurs twice, so finding the row by its code could pick SEGUNDO instead of
    // TERCEIRO.
    linha("BANCO", {{"COD_BANCO", "1"}, {"NOME", "TERCEIRO"}});
    desc = b;
    TfoCadastro* f = abre();
    EXPECT_EQ(colunaGrid(f, 1), QStringList({"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(2, 0));
    f->Act_Alterar->trigger();
    auto* nome = qobject_cast<plat::DbEdit*>(f->controle("DbeNome"));
    ASSERT_EQ(nome->text(), "TERCEIRO");
    nome->selectAll();
    QTest::keyClicks(nome, "OUTRO");
    f->BotaoGravar->click();
    // Only the chosen row may change; the other row with code 1 keeps its name.
    EXPECT_EQ(colunaGrid(f, 1), QStringList({"PRIMEIRO", "SEGUNDO", "OUTRO"}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 2);
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("E:foCadBancos:Edição de cadastro de banco |Codigo: 1 |Nome): OUTRO")}));

    MotorGravado motor;
    ListaComMotor(f, motor);
    EXPECT_EQ(G().TituloRelatorio, QString::fromUtf8("Relatório de Bancos"));
    // The printed heading is the caption in capitals, followed by the codes in stored order with
    // both rows of code 1.
    EXPECT_EQ(motor.coluna(1), QStringList({"COD BANCO", "9", "1", "1"}));
    // The description names no right for listing, so F9 must not complain about one, and the right
    // needed for the edit is held.
    for (const auto& m : msgs.shown) EXPECT_FALSE(m.text.contains(QString::fromUtf8("permissão")));
}

TEST_F(CadastroTest, AnEditRefusedByTheLockChangesNeitherModeNorTheCloseRule)
{
    ScriptedMessages msgs;
    plat::Table outro(pasta, "TESTE.db");
    outro.open();
    // A newly opened cursor stands on the first row, the same one the screen opens on, so the
    // screen's edit meets this lock.
    outro.edit();   // A01, held by another cursor
    QPointer<TfoCadastro> f = abre();
    f->Act_Alterar->trigger();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains("bloqueado"));
    EXPECT_FALSE(emEdicao(f));
    // Modo and PodeFechar may change only once the edit has succeeded. Otherwise a refused lock
    // would leave a screen with nothing pending that cannot be closed.
    EXPECT_TRUE(f->controle().Modo.isEmpty());
    EXPECT_TRUE(f->controle().PodeFechar);
    outro.cancel();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
}

namespace {
// A member with behaviours of its own, through the template's extension points.
class CadastroProprio : public TfoCadastro {
public:
    using TfoCadastro::TfoCadastro;
    QAction* Act_Filtrar = nullptr;
    // Switched by the test between two saves of the same row: first refused, then accepted.
    bool recusa = false;
    int consultas = 0;
    void FormCreate() override
    {
        // The base comes first because the lines below change a check box and a cell that it has
        // set up.
        TfoCadastro::FormCreate();
        Act_Filtrar = AdicionaAcao("Act_Filtrar", " F11 - Filtrar", Qt::Key_F11, "Jvl_Filtro");
        chkFiltrar->hide();
        // The cell is the button's parent, so Qt deletes the two together; the object name is how
        // the test finds the button.
        auto* botao = new QPushButton("...", celula("DbeCargo"));
        botao->setObjectName("BotaoPesquisaCargo");
        celula("DbeCargo")->layout()->addWidget(botao);
        connect(botao, &QPushButton::clicked, this,
                [this] { qobject_cast<plat::DbEdit*>(controle("DbeCargo"))->setTextAsTyped("002"); });
    }
    // Replaces the template's F5 action without calling the base, so the counter shows that the
    // key reaches the override.
    void Act_ConsultarExecute() override { ++consultas; }

protected:
    // The default goes through the data source, so the bound name control shows it before the user
    // types.
    void AposInserir() override { controle().dsTabelaPadraoForm.setFieldText("NOME", "PADRAO"); }
    // Returning false stops the save before anything is logged or posted. The template adds no
    // message of its own, so the member has to say why.
    bool AntesGravar() override
    {
        if (recusa) plat::showWarning("recusado");
        return !recusa;
    }
    // The action arrives as its letter. For an insert the result is "proprio I " followed by the
    // template's own text.
    QString TextoLog(const QString& acao) const override { return "proprio " + acao + " " + TfoCadastro::TextoLog(acao); }
};
} // namespace

TEST_F(CadastroTest, AMemberAddsActionsControlsAndStepsThroughTheExtensionPoints)
{
    ScriptedMessages msgs;
    desc.controles[5].somenteLeitura = true;   // DbeCargo: filled by its button
    // Neighbouring controls with the same group share one box, named after the first of them:
    // DbeNome and DbeData both go into Grupo_DbeNome.
    desc.controles[1].grupo = "Identidade";
    desc.controles[2].grupo = "Identidade";
    auto* f = CriaCadastro<CadastroProprio>(desc);
    f->show();
    // Focus and shortcuts need an active window, so the test waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->findChild<QGroupBox*>("Grupo_DbeNome"));
    // The first parent is the control's cell and the second is the box around it.
    EXPECT_EQ(f->controle("DbeData")->parentWidget()->parentWidget(), f->findChild<QGroupBox*>("Grupo_DbeNome"));
    QTest::keyClick(f->DbGrid, Qt::Key_F5);
    EXPECT_EQ(f->consultas, 1);
    // An added action also gets a button, named "Entrada_" plus the action's name.
    ASSERT_TRUE(f->findChild<QPushButton*>("Entrada_Act_Filtrar"));

    f->Act_Inserir->trigger();
    EXPECT_EQ(qobject_cast<plat::DbEdit*>(f->controle("DbeNome"))->text(), "PADRAO");
    EXPECT_TRUE(qobject_cast<plat::DbEdit*>(f->controle("DbeCargo"))->isReadOnly());
    QTest::keyClicks(f->controle("DbeCod"), "n9");
    f->findChild<QPushButton*>("BotaoPesquisaCargo")->click();
    // The button fills only the code edit. The combo shows MOTORISTA for 002 because both follow
    // the same field of the pending row.
    EXPECT_EQ(qobject_cast<plat::DbLookupCombo*>(f->controle("CbxCargo"))->currentText(), "MOTORISTA");
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadastro_membro_edicao.png"));

    f->recusa = true;
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList({"recusado"}));
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_TRUE(auditoria().isEmpty());
    f->recusa = false;
    f->BotaoGravar->click();
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadTeste:proprio I Inclusão de teste |Codigo: N9|Nome: PADRAO|Data: |Tipo: ")}));
    plat::Table t(pasta, "TESTE.db");
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "N9"}}));
    // The log text does not mention this field, so the stored row is checked for the value set by
    // the button.
    EXPECT_EQ(t.fieldByName("COD_CARGO").asString(), "002");
}

TEST_F(CadastroTest, FunctionKeysBelongToTheWindowAlsoOverAList)
{
    ScriptedMessages msgs;
    msgs.answer(plat::BtnNo);
    TfoCadastro* f = abre();
    f->CbxComboCampoPesquisa->setFocus();
    // A combo box normally opens its list on F4. The delete question must appear instead, and "No"
    // keeps the row.
    QTest::keyClick(f->CbxComboCampoPesquisa, Qt::Key_F4);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
}

TEST_F(CadastroTest, TheControllerAloneInsertsEditsAndDeletesWithItsAuditRows)
{
    ScriptedMessages msgs;
    // Without a form the caller opens and closes the tables itself and composes the log text
    // before each save or delete.
    CadastroControle c(desc);
    c.abreTabelas();
    ASSERT_TRUE(c.insere());
    c.dsTabelaPadraoForm.setFieldText("CODIGO", "D04");
    c.dsTabelaPadraoForm.setFieldText("NOME", "DELTA");
    c.dsTabelaPadraoForm.setFieldText("TIPO", "2");
    c.dsTabelaPadraoForm.setFieldText("COD_CARGO", "001");
    // Field names are replaced by their displayed texts and the other pieces are copied: D04, 2 as
    // "002", the lookup of 001 as ANALISTA, and nothing for the null date.
    EXPECT_EQ(c.textoLog({"[", "CODIGO", "|", "TIPO", "|", "LKP_Cargo", "|", "DATA", "]"}), "[D04|002|ANALISTA|]");
    ASSERT_TRUE(c.grava(c.textoLog(desc.logInclusao)));
    EXPECT_FALSE(c.pendente());
    EXPECT_TRUE(c.PodeFechar);
    EXPECT_EQ(c.modelo.rowCount(), 4);
    // D04 sorts last among four rows, and the cursor stays on the saved row.
    EXPECT_EQ(c.modelo.rowOfCurrent(), 3);

    ASSERT_TRUE(c.modelo.moveCursorTo(1));
    EXPECT_EQ(c.dsTabelaPadraoForm.fieldText("CODIGO"), "B02");
    // No question is asked here: the confirmation belongs to the screen, so a direct caller
    // deletes at once.
    ASSERT_TRUE(c.exclui(c.textoLog(desc.logExclusao)));
    EXPECT_EQ(codigos(), QStringList({"A01", "C03", "D04"}));
    EXPECT_EQ(auditoria().size(), 2);
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    c.fechaTabelas();
}

TEST(CamposDoCatalogo, TakeTheTableOrderAndItsDisplayLabels)
{
    const std::vector<CampoCadastro> c = CamposDoCatalogo("cargos.DB");
    // A hard stop, because the checks below index the first two entries.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0].campo, "COD_CARGOS");
    EXPECT_EQ(c[0].rotulo, "Codigo");
    EXPECT_EQ(c[1].campo, "NOME_CARGO");
    // Without a list of names, an unknown table gives an empty result; with one it throws, as the
    // other test of this function shows.
    EXPECT_TRUE(CamposDoCatalogo("NAOEXISTE.db").empty());
}

namespace {
// A member whose grid shows a query of its own instead of the edited table.
class CadastroSobreConsulta : public TfoCadastro {
public:
    explicit CadastroSobreConsulta(const DescricaoCadastro& d) : TfoCadastro(d), consulta("Folha"), modeloConsulta(&ds)
    {
        // The query leaves GAMA out, so two rows in the grid instead of three prove that it shows
        // the query and not the table.
        consulta.setSql("SELECT CODIGO, NOME FROM TESTE WHERE NOME <> 'GAMA' ORDER BY CODIGO");
        ds.setDataSet(&consulta);
        // "Cod." differs from the table's caption "Codigo", so the search list reveals which set
        // of fields it was filled from.
        ds.setFields({{"CODIGO", "Cod.", {}, nullptr, {}, {}}, {"NOME", "Nome", {}, nullptr, {}, {}}});
    }
    plat::Query consulta;
    plat::DataSource ds;
    // Declared after ds because the model is built on a pointer to it; members are constructed in
    // this order and destroyed in reverse.
    plat::DataSourceModel modeloConsulta;

protected:
    plat::DataSourceModel& ModeloGrid() override { return modeloConsulta; }
    void AposAbrirTabelas() override
    {
        consulta.open();
        // The model was built before the query was opened, so it has to read the rows now.
        modeloConsulta.refresh();
    }
};
} // namespace

TEST_F(CadastroTest, AGridOverAnotherDataSetLeavesTheTableRowsUnread)
{
    ScriptedMessages msgs;
    auto* f = CriaCadastro<CadastroSobreConsulta>(desc);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"A01", "B02"}));
    EXPECT_FALSE(f->controle().LeModelo);
    EXPECT_EQ(f->controle().modelo.rowCount(), 0);

    f->Act_Inserir->trigger();
    QTest::keyClicks(f->controle("DbeCod"), "d04");
    f->BotaoGravar->click();
    EXPECT_EQ(codigos(), QStringList({"A01", "B02", "C03", "D04"}));
    // The insert reached the table, but the controller's own model is still not filled, because
    // the grid does not use it.
    EXPECT_EQ(f->controle().modelo.rowCount(), 0);

    // The search list and the find edit work on the query's fields.
    EXPECT_EQ(f->CbxComboCampoPesquisa->itemText(0), "Cod.");
    f->CbxComboCampoPesquisa->setEditText("Nome");
    f->ePesquisarPor->setText("bet");
    EXPECT_EQ(colunaGrid(f, 0), QStringList({"B02"}));
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST(CamposDoCatalogo, ANamedSelectionKeepsTheGivenOrderAndRefusesUnknownNames)
{
    // "nome" comes back as NOME: names are matched without regard to case and returned in the
    // catalogue's spelling, in the order asked for.
    const std::vector<CampoCadastro> c = CamposDoCatalogo("FILIAL.db", {"nome", "TIPO_FOL", "CODIGO"});
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].campo, "NOME");
    EXPECT_EQ(c[1].campo, "TIPO_FOL");
    EXPECT_EQ(c[1].rotulo, "Tipo Folha");
    EXPECT_EQ(c[2].campo, "CODIGO");
    // One unknown name refuses the whole selection instead of being dropped from the result.
    EXPECT_THROW(CamposDoCatalogo("FILIAL.db", {"NOME", "NAOHA"}), std::logic_error);
    EXPECT_THROW(CamposDoCatalogo("NAOEXISTE.db", {"NOME"}), std::logic_error);
}

TEST_F(CadastroTest, TitledBoxesTakeTheirPageCellsAndAControlMaySpanColumns)
{
    desc.controles[1].grupo = "Identidade";           // DbeNome
    // The rectangle counts grid cells, not pixels: column 1, row 0, two columns wide and one row
    // high. Only the first control of the box carries it here.
    desc.controles[1].celulaGrupo = QRect(1, 0, 2, 1);
    desc.controles[2].grupo = "Identidade";           // DbeData, in the box's next row
    desc.controles[3].grupo = "Tipo";                 // CbxTipo, no cell given: its own row 3
    desc.controles[4].grupo = "Tipo";
    desc.controles[6].colunas = 2;                    // CbxCargo
    TfoCadastro* f = abre();
    auto* grade = qobject_cast<QGridLayout*>(f->JVLG_PainelCadastro->findChild<QWidget*>("PainelCampos")->layout());
    ASSERT_NE(grade, nullptr);
    // Qt returns row, column, row span and column span. They are reordered to column, row, width
    // and height, so a result can be compared directly with celulaGrupo.
    const auto posicao = [grade](QWidget* w) {
        int l, c, ls, cs;
        grade->getItemPosition(grade->indexOf(w), &l, &c, &ls, &cs);
        return QRect(c, l, cs, ls);
    };
    auto* identidade = f->findChild<QGroupBox*>("Grupo_DbeNome");
    ASSERT_NE(identidade, nullptr);
    EXPECT_EQ(posicao(identidade), QRect(1, 0, 2, 1));
    EXPECT_EQ(f->controle("DbeData")->parentWidget()->parentWidget(), identidade);
    EXPECT_EQ(posicao(f->celula("DbeCod")), QRect(0, 0, 1, 1));
    EXPECT_EQ(posicao(f->findChild<QGroupBox*>("Grupo_CbxTipo")), QRect(0, 3, 1, 1));
    EXPECT_EQ(posicao(f->celula("CbxCargo")), QRect(1, 4, 2, 1));
}
