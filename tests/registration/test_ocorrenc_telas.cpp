// The events entry and the events query driven as the user drives them.
#include "ocorrencfixture.h"
#include "registration/registro.h"
#include "shell/comandos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using plat::ScriptedMessages;

namespace {
// Gives null when the named control is of another class, so lookup combos such as
// DBLookupComboBox3 are cast on their own where a test needs them.
plat::DbEdit* edit(TfoCadastro* f, const char* nome) { return qobject_cast<plat::DbEdit*>(f->controle(nome)); }
QStringList filtro(TfoTelaOcorrenc* f)
{
    // The order is that of PeriodoFuncionario: year, month, payroll type, employee.
    return {f->eFT_Ano->text(), f->eFT_Mes->text(), f->eCbxTipoFolha->currentText(), f->eFT_CodFun->text()};
}
// The chooser confirmed with an employee typed by hand.
std::function<void(TfoEscolheFunc&)> escolhe(const QString& codfun)
{
    // The code is captured by value because the script runs later, when the chooser opens, after
    // this function has returned.
    return [codfun](TfoEscolheFunc& e) {
        e.eFT_CodFun->setText(codfun);
        e.BotaoGravar->click();
    };
}
// The grid row on an event: "item/employee".
void vaiPara(TfoCadOcorrenc* f, const QString& itemFunc)
{
    // The position in this list is used as the row in the grid's model, so itensFuncsDe has to
    // list the rows in grid order. A missing event gives -1, which the assertion stops before the
    // grid is touched.
    const QStringList linhas = itensFuncsDe(f);
    const int r = int(linhas.indexOf(itemFunc));
    ASSERT_GE(r, 0) << itemFunc.toStdString();
    f->DbGrid->setCurrentIndex(f->DbGrid->model()->index(r, 0));
}
// Back to the screen after a modal window, as the window system does, so that its keys work.
void ativa(QWidget* f)
{
    // Key events sent to a window that is not active may not reach its shortcuts, so the helper
    // waits for the activation instead of assuming it.
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
}
const QString kNaoEncontrado = QString::fromUtf8("Registro não encontrado!");
// The box after a change that took the May payroll's calculation from one employee.
QStringList calculoDesfeito(const char* quem)
{
    // The period and type are fixed in the text, so this suits only events of 05/2024, folha F.
    // The argument is the code and name as the box shows them, such as "000034 - MARIA JOANA".
    return {QString::fromUtf8("O funcionário %1 (05/2024, folha F) já estava calculado: os itens calculados foram "
                              "apagados com esta alteração. Calcule esse funcionário novamente antes de imprimir a "
                              "folha ou o recibo.")
                .arg(QString::fromUtf8(quem))};
}

} // namespace


// abreEntrada returns after its script has closed the chooser, so the filter and the grid can be
// checked straight away. The employee offered comes from CodFunEscolhido, set before the screen
// opens.
TEST_F(OcorrencTest, TheEntryOpensOnTheBranchPeriodAndTheConfirmedChoiceFillsFilterAndGrid)
{
    ScriptedMessages msgs;
    G().CodFunEscolhido = "000012";
    PeriodoFuncionario oferecido;
    TfoCadOcorrenc* f = abreEntrada([&oferecido](TfoEscolheFunc& e) {
        // The fields are copied before the click, as confirming closes the chooser they belong to.
        oferecido = {e.eFT_Ano->text(), e.eFT_Mes->text(), e.eCbxTipoFolha->currentText(), e.eFT_CodFun->text()};
        e.BotaoGravar->click();
    });
    EXPECT_EQ(oferecido, (PeriodoFuncionario{"2024", "05", "F", "000012"}));
    EXPECT_EQ(f->objectName(), "foCadOcorrenc");
    EXPECT_EQ(f->JVLG_TituloJanela->text(), QString(18, ' ') + "Cadastro e Consulta de Ocorrencias:");
    EXPECT_EQ(filtro(f), QStringList({"2024", "05", "F", "000012"}));
    // On this screen the filter is filled by the chooser and not by typing. The query screen,
    // tested further down, leaves the same year field enabled.
    for (QWidget* w : {static_cast<QWidget*>(f->eFT_Ano), static_cast<QWidget*>(f->eCbxTipoFolha)}) EXPECT_FALSE(w->isEnabled());
    // The fixture also stores an event with item 999 for this employee and period. It is missing
    // here because the catalogue lacks that item, and it is still among the stored events in later
    // tests.
    EXPECT_EQ(itensFuncsDe(f), QStringList({"001/000012", "010/000012", "020/000012"}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 0);
    EXPECT_EQ(f->CbxComboCampoPesquisa->count(), 18);
    EXPECT_EQ(f->CbxComboCampoPesquisa->itemText(4), QString::fromUtf8("Desc. Histórico"));
    EXPECT_FALSE(f->chkFiltrar->isVisible());
    ASSERT_TRUE(f->findChild<QPushButton*>("Entrada_Act_Filtrar"));
    EXPECT_EQ(f->Act_Filtrar->text(), " F11 - Filtrar");

    // The find edit narrows the query's rows.
    f->CbxComboCampoPesquisa->setEditText(QString::fromUtf8("Desc. Histórico"));
    // The text is looked for in the field chosen in the combo, ignoring case: "inss" leaves only
    // item 020. Clearing the edit brings the other rows back.
    f->ePesquisarPor->setText("inss");
    EXPECT_EQ(itensFuncsDe(f), QStringList({"020/000012"}));
    f->ePesquisarPor->clear();
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadocorrenc_navegacao.png"));
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();

    f->Act_sair->trigger();
    // Closing only schedules the deletion of the screen. Delivering the deferred deletes here
    // destroys it within the test rather than at some later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The chooser that the events screen opens is held by that screen and blocks the other
// windows: a click on the main window cannot hide the screen behind it meanwhile.
TEST_F(OcorrencTest, TheChooserIsHeldByTheScreenThatOpensIt)
{
    ScriptedMessages msgs;
    QWidget* dono = nullptr;
    bool modal = false;
    // The script runs inside abreEntrada, before f has its value, so the parent is only noted
    // there and compared afterwards.
    TfoCadOcorrenc* f = abreEntrada([&](TfoEscolheFunc& e) {
        dono = e.parentWidget();
        modal = e.windowModality() == Qt::ApplicationModal;
        e.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/escolhefunc_sobre_ocorrencias.png"));
        e.BotaoGravar->click();
    });
    EXPECT_EQ(dono, f);
    EXPECT_TRUE(modal);
    f->Act_sair->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OcorrencTest, CancellingTheChooserAfterItsPickerLeavesFilterAndGridAsTheyWere)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada([](TfoEscolheFunc& e) {
        // The picker's script is registered from within the chooser's, just ahead of the click
        // that opens the picker.
        quandoSelecionar([](TFoSelecaoMultipla& s) { escolheNoSeletor(s, {"000034"}); });
        e.BotaoPesquisaCodFunc->click();
        e.BotaoCancelar->click();
    });
    EXPECT_EQ(G().CodFunEscolhido, "000034");
    EXPECT_EQ(G().RetornoSelecao, "");
    // The period shown is the branch's, and the employee stays empty although the picker had set
    // CodFunEscolhido: a cancelled choice reaches neither the filter nor a query.
    EXPECT_EQ(filtro(f), QStringList({"2024", "05", "F", ""}));
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);

    // "Período" again: the picked code is offered, and comes back without its apostrophes.
    quandoEscolher([](TfoEscolheFunc& e) {
        EXPECT_EQ(e.eFT_CodFun->text(), "'000034'");
        e.BotaoGravar->click();
    });
    // This button opens the chooser again and, once confirmed, fills the filter and queries the
    // grid. The script above must therefore be registered first.
    f->BotaoPesquisa->click();
    EXPECT_EQ(filtro(f), QStringList({"2024", "05", "F", "000034"}));
    EXPECT_EQ(itensFuncsDe(f), QStringList({"001/000034", "010/000034"}));
}

TEST_F(OcorrencTest, SavingATypedEventRemovesTheCalculatedRowsOfItsEmployeeAndPeriod)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    f->Act_Inserir->trigger();
    // Preset from the filter; the focus on the item.
    EXPECT_EQ(edit(f, "DbeAno")->text(), "2024");
    EXPECT_EQ(edit(f, "DBEdit2")->text(), "05");
    EXPECT_EQ(edit(f, "DBEdit3")->text(), "F");
    EXPECT_EQ(edit(f, "DBEdit5")->text(), "000012");
    EXPECT_EQ(QApplication::focusWidget(), f->controle("DbeCodHistorico"));
    EXPECT_FALSE(f->controle("DbeFlag")->isEnabled());
    QTest::keyClicks(f->controle("DbeCodHistorico"), "030");
    // Return leads from the item to its lookup combo and from there to DBEdit6. The assertion on
    // the focus guards the typing that follows, which would otherwise go to another field.
    QTest::keyClick(f->controle("DbeCodHistorico"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->controle("DBLookupComboBox3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f->controle("DBEdit6"));
    QTest::keyClicks(f->controle("DBEdit6"), "8");
    EXPECT_EQ(qobject_cast<QComboBox*>(f->controle("DBLookupComboBox3"))->currentText(), "FALTAS");
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadocorrenc_edicao.png"));
    f->BotaoGravar->click();

    // Each text is year/month/type/item/employee, and a final "*" marks a calculated row. Gone are
    // 001 and 020 of 000012 in 2024/05/F. His calculated rows of April and of type A stay, as does
    // the one of 000034, so the removal is bound to employee, period and type together.
    EXPECT_EQ(eventos(), QStringList({"2024/04/F/001/000012/*", "2024/05/A/001/000012/*", "2024/05/F/001/000034/*",
                                      "2024/05/F/010/000012/", "2024/05/F/010/000034/", "2024/05/F/010/999999/",
                                      "2024/05/F/030/000012/", "2024/05/F/030/000056/", "2024/05/F/999/000012/"}));
    EXPECT_EQ(itensFuncsDe(f), QStringList({"010/000012", "030/000012"}));
    // The grid is queried again after the save, and without the two calculated rows the new event
    // 030 is second, at index 1.
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 1);   // on the saved row
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadOcorrenc:Inclusão de cadastro de ")}));
    // The stored row is read from the table itself, as the cost centre is not typed on the form:
    // it is filled in at the save from the employee.
    plat::Table t(pasta, "OCORRENC.db");
    t.open();
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"2024", "05", "F", "030", "000012"}.valores()));
    EXPECT_EQ(t.fieldByName("CENTCUSTO").asString(), "ADM");
    EXPECT_EQ(t.fieldByName("REFER").asFloat(), 8);
    // His salary and INSS went: the clerk is told, once.
    EXPECT_EQ(msgs.texts(), calculoDesfeito("000012 - JOÃO DA SILVA"));
}

// An item the catalogue lacks would be saved and never listed: it is refused as the clerk
// leaves its edit and again at "Gravar", and nothing is stored.
TEST_F(OcorrencTest, AnItemTheCatalogueLacksIsRefusedAtTheEditsExitAndAtTheSave)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    // The stored events are kept as they stand before the insert, so that each refusal can be
    // checked against the whole table and not only against the new key.
    const QStringList antes = eventos();
    f->Act_Inserir->trigger();
    QTest::keyClicks(f->controle("DbeCodHistorico"), "998");
    QTest::keyClick(f->controle("DbeCodHistorico"), Qt::Key_Return);
    // The refusal of the edit's exit comes through the event loop, not within the key press. The
    // loop waits for it in steps of 10 ms, at most 50 of them, and goes on as soon as a box
    // appears.
    for (int i = 0; i < 50 && msgs.shown.empty(); ++i) QTest::qWait(10);
    ASSERT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Histórico não cadastrado: 998")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(QApplication::focusWidget(), f->controle("DbeCodHistorico"));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadocorrenc_item_recusado.png"));
    msgs.shown.clear();
    // "Gravar" refuses it too, typed short as well.
    const std::pair<const char*, const char*> casos[] = {{"998", "998"}, {"98", "098"}};
    for (const auto& [digitado, item] : casos) {
        edit(f, "DbeCodHistorico")->setTextAsTyped(QString::fromLatin1(digitado));
        // Messages are dropped just before the click, so that the comparison sees only what
        // "Gravar" itself reports.
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Histórico não cadastrado: ") + item}) << digitado;
        // A refused save must leave the row in edit, with what was typed, for the clerk to
        // correct.
        EXPECT_TRUE(f->controle().pendente()) << digitado;
        EXPECT_EQ(eventos(), antes) << digitado;
    }
    // An item of the catalogue saves.
    msgs.shown.clear();
    // "30" is filled to "030" in the same way, which the catalogue has. The insert pending since
    // the refusals is the one now stored.
    edit(f, "DbeCodHistorico")->setTextAsTyped("30");
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), calculoDesfeito("000012 - JOÃO DA SILVA"));
    EXPECT_TRUE(eventos().contains("2024/05/F/030/000012/"));
}

// F12 while an event is typed asks, as the close box refuses: the typed row is not lost unasked.
TEST_F(OcorrencTest, F12WhileAnEventIsTypedAsksBeforeItDropsIt)
{
    ScriptedMessages msgs;
    // A QPointer turns null when the screen is destroyed, which lets the test tell a screen that
    // stayed from one that closed without touching a dead object.
    QPointer<TfoCadOcorrenc> f = abreEntrada(escolhe("000012"));
    const QStringList antes = eventos();
    f->Act_Inserir->trigger();
    QTest::keyClicks(f->controle("DbeCodHistorico"), "030");
    // The answer must be queued before the key, as the question is asked and answered within the
    // key press.
    msgs.answer(plat::BtnNo);
    QTest::keyClick(f->controle("DbeCodHistorico"), Qt::Key_F12);
    // Any deletion already scheduled is carried out here. If f is still set after this, the answer
    // "No" really kept the screen open, and no deletion is merely pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f);
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Sistema em modo de inclusão\\alteração. Cancelar as alterações e "
                                                          "sair da tela?")});
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(edit(f, "DbeCodHistorico")->text(), "030");
    QTest::qWait(20);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadocorrenc_f12.png"));
    // With "Yes" the same action drops the typed row and closes the screen: the pointer turns null
    // and the table is as it was before the insert.
    msgs.answer(plat::BtnYes);
    f->Act_sair->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_EQ(eventos(), antes);
}

// An event typed again for the same employee, period and type is refused with what is there
// already, not with the database's key violation.
TEST_F(OcorrencTest, AnEventTypedAgainNamesTheItemEmployeeAndMonth)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    const QStringList antes = eventos();
    f->Act_Inserir->trigger();
    // Year, month, type and employee come preset from the filter, so item 010 completes the key of
    // a stored event: 2024/05/F/010/000012.
    edit(f, "DbeCodHistorico")->setTextAsTyped("010");
    edit(f, "DBEdit6")->setTextAsTyped("3");
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("O histórico 010 já está lançado para o funcionário 000012 em 05/2024, "
                                                          "folha F: altere o lançamento existente.")});
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(eventos(), antes);
    // The refused row is still pending, so it is cancelled to leave insert mode before the test
    // ends.
    f->BotaoCancelarClick();
}

TEST_F(OcorrencTest, AnEventOfAnotherEmployeeThanTheFiltersInvalidatesItsOwnEmployee)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    f->Act_Inserir->trigger();
    // Overrides the employee preset from the filter. The removal must follow the row that is
    // saved: 000034 loses the calculated 001, while 000012, still in the filter, keeps 001 and
    // 020.
    edit(f, "DBEdit5")->setTextAsTyped("000034");
    edit(f, "DbeCodHistorico")->setTextAsTyped("030");
    f->BotaoGravar->click();
    const QStringList e = eventos();
    EXPECT_FALSE(e.contains("2024/05/F/001/000034/*"));
    EXPECT_TRUE(e.contains("2024/05/F/001/000012/*"));
    EXPECT_TRUE(e.contains("2024/05/F/020/000012/*"));
    EXPECT_TRUE(e.contains("2024/05/F/030/000034/"));
    // The grid does not show the saved row and stands on its first row.
    EXPECT_EQ(itensFuncsDe(f), QStringList({"001/000012", "010/000012", "020/000012"}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 0);

    // An employee that does not exist gets no cost centre.
    f->Act_Inserir->trigger();
    // The code is accepted although no employee has it. It has no calculated rows either, so this
    // save adds no box to the one counted at the end.
    edit(f, "DBEdit5")->setTextAsTyped("777777");
    edit(f, "DbeCodHistorico")->setTextAsTyped("030");
    f->BotaoGravar->click();
    plat::Table t(pasta, "OCORRENC.db");
    t.open();
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"2024", "05", "F", "030", "777777"}.valores()));
    EXPECT_EQ(t.fieldByName("CENTCUSTO").asString(), "");
    // Only the first save took a calculation: hers.
    EXPECT_EQ(msgs.texts(), calculoDesfeito("000034 - MARIA JOANA"));
}

TEST_F(OcorrencTest, AnEditThatMovesAnEventInvalidatesTheFormerAndTheNewEmployee)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    // The edit turns 010/000012 into 030/000034, changing both item and employee, so the former
    // key and the new one each have calculated rows to lose.
    vaiPara(f, "010/000012");
    f->Act_Alterar->trigger();
    EXPECT_EQ(QApplication::focusWidget(), f->controle("DbeCodHistorico"));
    EXPECT_TRUE(f->controle("DbeAno")->isEnabled());   // key fields stay editable
    edit(f, "DBEdit5")->setTextAsTyped("000034");
    edit(f, "DbeCodHistorico")->setTextAsTyped("030");
    f->BotaoGravar->click();
    // Three rows are gone, all calculated: 001 and 020 of 000012 and 001 of 000034. The moved
    // event appears under its new key only, and 010/000034 is a separate event that was there
    // before.
    EXPECT_EQ(eventos(), QStringList({"2024/04/F/001/000012/*", "2024/05/A/001/000012/*", "2024/05/F/010/000034/",
                                      "2024/05/F/010/999999/", "2024/05/F/030/000034/", "2024/05/F/030/000056/",
                                      "2024/05/F/999/000012/"}));
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("E:foCadOcorrenc:Edição de cadastro de ")}));
    // The filter still asks for 000012, whose only typed event in the period has moved away. What
    // he has left there is item 999, which the grid does not list.
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);
    // Both had been calculated: one box names both.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Os funcionários 000034 - MARIA JOANA (05/2024, folha F) e 000012 - JOÃO DA SILVA "
                                "(05/2024, folha F) já estavam calculados: os itens calculados foram apagados com esta "
                                "alteração. Calcule esses funcionários novamente antes de imprimir a folha ou o recibo.")});
}

TEST_F(OcorrencTest, EditingACalculatedRowRemovesItWithTheOtherCalculatedRows)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    vaiPara(f, "020/000012");
    f->Act_Alterar->trigger();
    // Item 020 is itself a calculated row. The save changes its value and then the removal takes
    // it together with 001, so the typed 300 does not survive and only 010 is left.
    edit(f, "DBEdit7")->setTextAsTyped("300");
    f->BotaoGravar->click();
    EXPECT_EQ(itensFuncsDe(f), QStringList({"010/000012"}));
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 0);
    EXPECT_TRUE(eventos().contains("2024/05/F/001/000034/*"));
    EXPECT_EQ(msgs.texts(), calculoDesfeito("000012 - JOÃO DA SILVA"));
}

TEST_F(OcorrencTest, DeletingATypedEventInvalidatesItsEmployeeAndACalculatedRowGoesAlone)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000034"));
    vaiPara(f, "001/000034");
    // The answer is for the confirmation asked by Act_Excluir, so it is queued before the action,
    // once for each deletion.
    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    // Only the chosen row goes, and the typed 010 stays. The calculated 001 of 000012 is untouched
    // as well, which the next step relies on.
    EXPECT_EQ(itensFuncsDe(f), QStringList({"010/000034"}));
    EXPECT_TRUE(eventos().contains("2024/05/F/001/000012/*"));

    quandoEscolher(escolhe("000012"));
    f->BotaoPesquisa->click();
    vaiPara(f, "010/000012");
    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    // The typed 010 was deleted directly; the calculated 001 and 020 went with it, because they
    // rested on an event that no longer exists. The same employee's rows in April and in type A
    // are kept.
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);
    EXPECT_FALSE(eventos().contains("2024/05/F/001/000012/*"));
    EXPECT_TRUE(eventos().contains("2024/04/F/001/000012/*"));
    EXPECT_TRUE(eventos().contains("2024/05/A/001/000012/*"));
    // A calculated row deleted alone takes no calculation; a typed one's employee is told.
    ASSERT_EQ(msgs.shown.size(), 3u);
    EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Confirma exclusão do registro selecionado?"));
    EXPECT_EQ(msgs.shown[1].text, QString::fromUtf8("Confirma exclusão do registro selecionado?"));
    EXPECT_EQ(QStringList{msgs.shown[2].text}, calculoDesfeito("000012 - JOÃO DA SILVA"));
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("X:foCadOcorrenc:Exclusão de cadastro de "),
                                        QString::fromUtf8("X:foCadOcorrenc:Exclusão de cadastro de ")}));
}

TEST_F(OcorrencTest, F11RestrictsEditAndDeleteUntilF6AndEmptiesTheFilter)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    // F11 moves the filter's values into filtroTabela, which limits the rows that edit and delete
    // can find, and then empties the fields. The grid keeps the rows of the last query.
    QTest::keyClick(f->DbGrid, Qt::Key_F11);
    EXPECT_EQ(filtro(f), QStringList({"", "", "", ""}));
    EXPECT_EQ(itensFuncsDe(f).size(), 3);   // the grid is not queried again
    EXPECT_EQ(f->ocorrencias().filtroTabela.codFun, "000012");

    // F2 now starts an empty row.
    f->Act_Inserir->trigger();
    // A new row is preset from the filter fields, not from filtroTabela, so after F11 it starts
    // without a key.
    for (const char* c : {"DbeAno", "DBEdit2", "DBEdit3", "DBEdit5"}) EXPECT_EQ(edit(f, c)->text(), "") << c;
    f->BotaoCancelar->click();

    // The grid shows another employee: F11's filter hides its rows from edit and delete.
    quandoEscolher(escolhe("000034"));
    f->BotaoPesquisa->click();
    ASSERT_EQ(itensFuncsDe(f), QStringList({"001/000034", "010/000034"}));
    f->Act_Alterar->trigger();
    f->Act_Excluir->trigger();
    EXPECT_EQ(msgs.texts(), QStringList({kNaoEncontrado, kNaoEncontrado}));
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_FALSE(f->controle().pendente());

    // F6 drops it and empties the filter, without querying.
    ativa(f);
    QTest::keyClick(f->DbGrid, Qt::Key_F6);
    EXPECT_EQ(filtro(f), QStringList({"", "", "", ""}));
    EXPECT_EQ(itensFuncsDe(f).size(), 2);
    // The same action that failed above now finds the row, which shows that F6 lifted the filter
    // on the table.
    f->Act_Alterar->trigger();
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(edit(f, "DBEdit5")->text(), "000034");
    // F11 while a row is pending changes nothing.
    f->Act_Filtrar->trigger();
    // The filter must not change under a row being edited, so the action is ignored and
    // filtroTabela stays inactive.
    EXPECT_FALSE(f->ocorrencias().filtroTabela.ativo);
    f->BotaoCancelar->click();

    // F5 with the emptied filter lists every event.
    QTest::keyClick(f->DbGrid, Qt::Key_F5);
    // Ten events are stored and eight are listed: item 999 of 000012 and the event of 999999 are
    // left out.
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 8);
    // Still the two errors from before F6: neither the edit, the ignored F11 nor the query has
    // shown a box.
    EXPECT_EQ(msgs.shown.size(), 2u);
}

TEST_F(OcorrencTest, EditAndDeleteOnAnEmptyGridFindNoEvent)
{
    ScriptedMessages msgs;
    // An event is stored for 999999 (2024/05/F/010), but the grid does not list it, so the screen
    // has no current row for edit or delete to act on.
    TfoCadOcorrenc* f = abreEntrada(escolhe("999999"));
    ASSERT_EQ(f->DbGrid->model()->rowCount(), 0);
    f->Act_Alterar->trigger();
    f->Act_Excluir->trigger();
    EXPECT_EQ(msgs.texts(), QStringList({kNaoEncontrado, kNaoEncontrado}));
    // Neither refused action may leave the screen in edit mode, where it could not be closed.
    EXPECT_TRUE(f->controle().PodeFechar);
}

TEST_F(OcorrencTest, TheQueryScreenListsEverythingAndFiltersByListsOfEmployeesAndItems)
{
    ScriptedMessages msgs;
    // The query screen runs without the chooser: it lists the events as soon as it opens, with an
    // empty filter, and its fields are typed in directly.
    auto* f = CriaCadastro<TfoConsOcorrenc>();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(f->objectName(), "foConsOcorrenc");
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 8);
    EXPECT_EQ(filtro(f), QStringList({"", "", "", ""}));
    EXPECT_TRUE(f->eFT_Ano->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel*>("Jvl_Cadastro")->isVisible());
    EXPECT_FALSE(f->findChild<QPushButton*>("Entrada_Act_Inserir")->isVisible());
    EXPECT_FALSE(f->chkFiltrar->isVisible());

    // F2 to F4 and the double click do nothing.
    QTest::keyClick(f->DbGrid, Qt::Key_F2);
    QTest::keyClick(f->DbGrid, Qt::Key_F4);
    // The signal is emitted by hand, so the test does not depend on where the row is drawn. On the
    // entry screen's actions these triggers start an edit; here no row may become pending.
    f->DbGrid->doubleClicked(f->DbGrid->model()->index(0, 0));
    EXPECT_FALSE(f->controle().pendente());
    EXPECT_TRUE(msgs.shown.empty());

    f->eFT_Ano->setText("2024");
    f->eFT_Mes->setText("05");
    f->eCbxTipoFolha->setEditText("F");
    quandoSelecionar([](TFoSelecaoMultipla& s) { escolheNoSeletor(s, {"000012", "000034"}); });
    f->BotaoPesquisaCodFunc->click();
    // Several picks are joined as a quoted list separated by commas, and the query takes the field
    // as a list of employees.
    EXPECT_EQ(f->eFT_CodFun->text(), "'000012','000034'");
    ativa(f);
    QTest::keyClick(f->DbGrid, Qt::Key_F5);
    // Of the eight rows the period and type leave out April's and type A's, and the employee list
    // leaves out 030/000056.
    EXPECT_EQ(itensFuncsDe(f), QStringList({"001/000012", "001/000034", "010/000012", "010/000034", "020/000012"}));
    quandoSelecionar([](TFoSelecaoMultipla& s) { escolheNoSeletor(s, {"001"}); });
    f->BotaoPesquisaCodHisto->click();
    EXPECT_EQ(f->eFT_CodHisto->text(), "'001'");
    f->Act_Consultar->trigger();
    // The item list is combined with the filter already in place: item 001 keeps the two rows of
    // the employees chosen before.
    EXPECT_EQ(itensFuncsDe(f), QStringList({"001/000012", "001/000034"}));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/consocorrenc.png"));

    // F6 and F11 empty the four fields, not the item, and do not query.
    ativa(f);
    for (Qt::Key k : {Qt::Key_F6, Qt::Key_F11}) {
        // The year is filled again for each key, otherwise F11 would find the fields already empty
        // from F6 and prove nothing.
        f->eFT_Ano->setText("2024");
        QTest::keyClick(f->DbGrid, k);
        EXPECT_EQ(filtro(f), QStringList({"", "", "", ""}));
        EXPECT_EQ(f->eFT_CodHisto->text(), "'001'");
        EXPECT_EQ(f->DbGrid->model()->rowCount(), 2);
    }
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(OcorrencTest, BothScreensAreMenuCommands)
{
    // The registry is one instance shared by the tests, so it is emptied first, to show that
    // RegistraFormsCadastro does the registering, and again at the end.
    RegistroForms::instancia().limpa();
    RegistraFormsCadastro();
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoCadOcorrenc"));
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoConsOcorrenc"));
    ASSERT_TRUE(ComandoPorHandler("ConsultadeOcorrncias1Click"));
    // The command is found by its handler name and run as the menu would run it. The class of the
    // window returned shows that the handler leads to the query screen.
    QPointer<QWidget> w = ExecutaComando(*ComandoPorHandler("ConsultadeOcorrncias1Click"));
    ASSERT_TRUE(qobject_cast<TfoConsOcorrenc*>(w.data()));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Sessão de teste"));
    RegistroForms::instancia().limpa();
}

TEST_F(OcorrencTest, AFailedPostLeavesNoAuditRowAndTheCalculatedRows)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    const QStringList antes = eventos();
    f->Act_Inserir->trigger();
    // With the preset period and employee this repeats 2024/05/F/010/000012. The refusal must come
    // before the calculated rows are removed and before the audit row is written, so both are
    // checked below.
    edit(f, "DbeCodHistorico")->setTextAsTyped("010");   // the key of a stored event
    f->BotaoGravar->click();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(eventos(), antes);
    EXPECT_TRUE(auditoria().isEmpty());   // nothing was stored
    f->BotaoCancelar->click();
    // After the cancel the grid again has 001, 010 and 020, the two calculated ones included.
    EXPECT_EQ(itensFuncsDe(f).size(), 3);
}

TEST_F(OcorrencTest, ReferAndValorAreReadTheBrazilianWayAndShownWithThousandsInBothGrids)
{
    ScriptedMessages msgs;
    TfoCadOcorrenc* f = abreEntrada(escolhe("000012"));
    f->Act_Inserir->trigger();
    QTest::keyClicks(f->controle("DbeCodHistorico"), "030");
    // Types key by key over the selected text, so that the field's own handling of keystrokes is
    // part of the test, which setting the text directly would bypass.
    const auto digita = [&](const char* controle, const char* texto) {
        plat::DbEdit* e = edit(f, controle);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    };
    // Refused at "Gravar" under the caption; nothing is stored.
    digita("DBEdit6", "1.500,5");
    digita("DBEdit7", "1.50");
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("\"1.50\" não é um número válido (campo \"Valor\"). Os decimais vêm depois da vírgula: \"1,50\".")});
    EXPECT_EQ(QApplication::focusWidget(), f->controle("DBEdit7"));
    EXPECT_TRUE(f->controle().pendente());

    msgs.shown.clear();
    // Three digits follow this point, so the text is read as ten thousand. DBEdit6 keeps its
    // 1500.5 from the refused attempt, and both are stored by this save.
    digita("DBEdit7", "10.000");
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), calculoDesfeito("000012 - JOÃO DA SILVA"));
    plat::Table t(pasta, "OCORRENC.db");
    t.open();
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"2024", "05", "F", "030", "000012"}.valores()));
    EXPECT_EQ(t.fieldByName("REFER").asFloat(), 1500.5);
    EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 10000);

    // The grid shows both with two decimals and thousands.
    const auto* m = f->DbGrid->model();
    const int r = int(itensFuncsDe(f).indexOf("030/000012"));
    ASSERT_GE(r, 0);
    QStringList vistos;
    for (int c = 0; c < m->columnCount(); ++c) {
        // Columns are found by their field name and not by position or caption, so moving or
        // renaming a column does not break the check.
        const QString campo = m->headerData(c, Qt::Horizontal, plat::FieldNameRole).toString();
        if (campo == "REFER" || campo == "VALOR") vistos << m->index(r, c).data().toString();
    }
    EXPECT_EQ(vistos, QStringList({"1.500,50", "10.000,00"}));
    // The amounts are on screen in the form's own width, without scrolling sideways.
    const auto semRolar = [](TfoCadastro* tela) {
        // The form opens at its 844 pixels; a machine whose fonts make its contents wider widens
        // it, and the amounts must show there too.
        EXPECT_GE(tela->width(), 844);
        const plat::DataGrid* g = tela->DbGrid;
        QStringList larguras;
        // The widths of the columns that begin inside the viewport are gathered only for the
        // failure message, to show which of them took up the room.
        for (int c = 0; c < g->model()->columnCount() && g->columnViewportPosition(c) < g->viewport()->width(); ++c)
            larguras << g->model()->headerData(c, Qt::Horizontal).toString() + "=" + QString::number(g->columnWidth(c));
        int vistas = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const QString campo = g->model()->headerData(c, Qt::Horizontal, plat::FieldNameRole).toString();
            if (campo != "REFER" && campo != "VALOR") continue;
            ++vistas;
            EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width())
                << campo.toStdString() << " " << larguras.join(" ").toStdString();
            EXPECT_GE(g->columnViewportPosition(c), 0) << campo.toStdString();
        }
        // Without this count a grid that lacked the two columns would pass, since the checks in
        // the loop would not run at all.
        EXPECT_EQ(vistas, 2);
    };
    semRolar(f);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/cadocorrenc_valores.png"));

    // The query screen's grid likewise.
    auto* q = CriaCadastro<TfoConsOcorrenc>();
    q->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(q));
    const auto* mq = q->DbGrid->model();
    // The query screen lists all employees, so the saved event has another row here and has to be
    // looked up again.
    const int rq = int(itensFuncsDe(q).indexOf("030/000012"));
    ASSERT_GE(rq, 0);
    // The list still holds the two texts of the first grid and would give four entries if it were
    // not emptied.
    vistos.clear();
    for (int c = 0; c < mq->columnCount(); ++c) {
        const QString campo = mq->headerData(c, Qt::Horizontal, plat::FieldNameRole).toString();
        if (campo == "REFER" || campo == "VALOR") vistos << mq->index(rq, c).data().toString();
    }
    EXPECT_EQ(vistos, QStringList({"1.500,50", "10.000,00"}));
    semRolar(q);
    q->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/consocorrenc_valores.png"));
}
