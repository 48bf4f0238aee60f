/*
 * Drives the SQL console form through its own widgets and judges the outcome from the recorded
 * messages, the grid with its query cursor, and the rows read back from the data folder. Tests on
 * the ConsoleTest fixture start with the form already shown over a prepared folder; the two on
 * PrefixTest reach it through the menu command and the form registry instead. Messages pile up in
 * msgs until a test clears them, so a count of one holds only after a clear or a fresh SetUp. The
 * busy wait, the login folder and the permission callback outlive the form, so the tests that
 * change them put them back.
 */
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/comandos.h"
#include "shell/fscript.h"
#include "shell/globais.h"
#include "support/testprefix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace plat;

namespace {

// A company data folder with the payroll tables and three job positions, reached through "Folha".
class ConsoleTest : public PrefixTest {
protected:
    const QString pasta = QStringLiteral("E:\\FOLHA\\EMPRESA1\\");

    // The order matters: the folder must exist before its tables, and tables and alias before the
    // form, whose table list is already filled when a test begins. The messages are cleared last,
    // so that nothing reported while the form opens counts in a test.
    void SetUp() override
    {
        forceDirectories(pasta);
        schema::criaTabelas(pasta, schema::tabelasEmpresa());
        Aliases::setPath(QStringLiteral("Folha"), pasta);
        Query q(pasta);
        q.setSql(QStringLiteral("INSERT INTO CARGOS (COD_CARGOS, NOME_CARGO) VALUES "
                                "('001', 'AUXILIAR'), ('002', 'ANALISTA'), ('003', 'GERENTE')"));
        q.execSQL();
        form = new TFSCRIPT;
        form->show();
        msgs.shown.clear();
    }
    // Runs before the fixture's members are destroyed, so msgs is still there while the form goes
    // away.
    void TearDown() override { delete form; }

    // Works as the user would: text, check box, button. click() runs the handler before it
    // returns, so the messages and the grid can be checked on the next line.
    void executa(const QString& sql, bool update)
    {
        form->MSCRIPT->setPlainText(sql);
        form->CHK_UPDATE->setChecked(update);
        form->BitBtn1->click();
    }
    // Reads through a Query of its own, not the form's QSCRIPT, so it sees what is stored and
    // leaves the grid and its cursor alone. A row comes out as one text, such as "001=AUXILIAR".
    QStringList cargos()
    {
        Query q(pasta);
        q.setSql(QStringLiteral("SELECT COD_CARGOS || '=' || NOME_CARGO FROM CARGOS ORDER BY COD_CARGOS"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.field(0).asString();
        return out;
    }
    QString celula(int linha, int coluna) const
    {
        return form->DBGrid1->model()->index(linha, coluna).data().toString();
    }
    int linhasGrid() const { return form->DBGrid1->model()->rowCount(); }
    // Looks for the exact text among the messages since the last clear, so an earlier success
    // still counts until msgs.shown is cleared.
    bool executado() const { return msgs.texts().contains(QStringLiteral("Script executado")); }

    ScriptedMessages msgs;
    TFSCRIPT* form = nullptr;
    // Must match the rows SetUp inserts, in the form and order cargos() gives them.
    const QStringList cargosIniciais = {"001=AUXILIAR", "002=ANALISTA", "003=GERENTE"};
};

} // namespace

TEST_F(ConsoleTest, UntouchedInitialTextShowsTheDatabaseErrorOnly)
{
    EXPECT_EQ(form->windowTitle(), "CONSOLE DE COMANDOS SQL :");
    EXPECT_EQ(form->MSCRIPT->toPlainText(), "DIGITE AQUI O SCRIPT A SER EXECUTADO...");
    EXPECT_FALSE(form->CHK_UPDATE->isChecked());
    form->BitBtn1->click();
    // ASSERT and not EXPECT: it leaves the test here when no message came, before shown[0] is read
    // from an empty list.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains("DIGITE AQUI O SCRIPT A SER EXECUTADO...")) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(form->QSCRIPT.active());
    EXPECT_EQ(linhasGrid(), 0);
}

TEST_F(ConsoleTest, QueryRowsFillTheGridAndTheNavigatorMovesTheCursorWithIt)
{
    executa(QStringLiteral("SELECT COD_CARGOS, NOME_CARGO FROM \"CARGOS.db\" ORDER BY COD_CARGOS"), false);
    ASSERT_EQ(msgs.texts(), QStringList{"Script executado"});
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Plain);
    ASSERT_EQ(linhasGrid(), 3);
    EXPECT_EQ(form->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "NOME_CARGO");
    EXPECT_EQ(celula(2, 1), "GERENTE");
    EXPECT_EQ(form->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Asks the query and not the grid, so the steps below compare both sides: the record the
    // cursor is on and the row the grid marks.
    auto cursor = [&] { return form->QSCRIPT.fieldByName("COD_CARGOS").asString(); };
    EXPECT_EQ(cursor(), "001");
    EXPECT_EQ(form->linhaAtual(), 0);
    EXPECT_FALSE(form->nbPrior->isEnabled());
    // The steps build on one another from "001": last gives 003, prior 002, first 001, next 002,
    // next 003. The walk ends on the last row, which is why next and last must then be disabled.
    const std::pair<QToolButton*, const char*> passos[] = {
        {form->nbLast, "003"}, {form->nbPrior, "002"}, {form->nbFirst, "001"}, {form->nbNext, "002"}, {form->nbNext, "003"}};
    for (auto [botao, codigo] : passos) {
        botao->click();
        EXPECT_EQ(cursor(), codigo) << botao->objectName().toStdString();
        EXPECT_EQ(celula(form->linhaAtual(), 0), codigo);
    }
    EXPECT_FALSE(form->nbNext->isEnabled());
    EXPECT_FALSE(form->nbLast->isEnabled());
    // Column 1 is chosen on purpose: the row decides the record, whichever cell is current.
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 1));   // a click on the grid
    EXPECT_EQ(cursor(), "001");

    // A failing statement closes the previous result.
    executa(QStringLiteral("SELECT NAOEXISTE FROM CARGOS"), false);
    // back() because the success message of the first statement is still in the list; shown[0]
    // would be that one.
    EXPECT_EQ(msgs.shown.back().kind, MsgKind::Error);
    EXPECT_FALSE(form->QSCRIPT.active());
    EXPECT_EQ(linhasGrid(), 0);
    EXPECT_FALSE(form->nbNext->isEnabled());
}

// A table may be written with the ".db" suffix, quoted or bare, in either case and with an alias
// after it, and must still reach the same table.
TEST_F(ConsoleTest, OldTableNamesReachTheirTables)
{
    Query f(pasta);
    f.setSql(QStringLiteral("INSERT INTO CADFUN (CODFUN, NOME) VALUES ('000001', 'JOSÉ')"));
    f.execSQL();
    // The second number is the rows expected: one for the employee just added, two where "001" is
    // filtered out of the three positions, three without a filter.
    const std::pair<const char*, int> casos[] = {
        {"SELECT * FROM \"CADFUN.db\"", 1}, {"select NOME from CADFUN.DB c", 1},
        {"SELECT * FROM \"Cargos.db\" c WHERE c.COD_CARGOS > '001'", 2}, {"SELECT * FROM cargos", 3}};
    for (auto [sql, linhas] : casos) {
        msgs.shown.clear();
        executa(QString::fromUtf8(sql), false);
        EXPECT_EQ(msgs.texts(), QStringList{"Script executado"}) << sql;
        EXPECT_EQ(linhasGrid(), linhas) << sql;
    }
}

TEST_F(ConsoleTest, UpdateTickedChangesRowsAndLeavesTheGridEmpty)
{
    // Fills the grid first, so that the zero rows after the UPDATE show that the old result was
    // closed, not that there never was one.
    executa(QStringLiteral("SELECT * FROM CARGOS"), false);
    ASSERT_EQ(linhasGrid(), 3);
    msgs.shown.clear();
    executa(QStringLiteral("UPDATE \"Cargos.db\" SET NOME_CARGO = 'GERENTE GERAL' WHERE COD_CARGOS = '003'"), true);
    EXPECT_EQ(msgs.texts(), QStringList{"Script executado"});
    EXPECT_EQ(linhasGrid(), 0);
    EXPECT_FALSE(form->QSCRIPT.active());
    EXPECT_EQ(cargos(), QStringList({"001=AUXILIAR", "002=ANALISTA", "003=GERENTE GERAL"}));
}

TEST_F(ConsoleTest, RefusedStatementsChangeNothing)
{
    // inicio is only the beginning of the message, compared with startsWith, so a case may give a
    // shorter piece of a long text.
    struct Caso { const char* sql; bool update; MsgKind tipo; const char* inicio; };
    // A statement that fits the wrong mode, or a second one after a semicolon, gets a warning; a
    // forbidden command gets an error even with "UPDATE" ticked. In the script that starts with
    // SELECT, the DELETE behind it must not run either.
    const Caso casos[] = {
        {"UPDATE CARGOS SET NOME_CARGO = 'X'", false, MsgKind::Warning, "Este comando não devolve linhas. Para executá-lo, marque \"UPDATE\"."},
        {"DELETE FROM CARGOS", false, MsgKind::Warning, "Este comando não devolve linhas"},
        {"UPDATE CARGOS SET NOME_CARGO = 'X'; DELETE FROM CARGOS", true, MsgKind::Warning, "O script tem mais de um comando SQL"},
        {"SELECT * FROM CARGOS;\nDELETE FROM CARGOS", false, MsgKind::Warning, "O script tem mais de um comando SQL"},
        {"ATTACH 'E:/FOLHA/outro.sqlite' AS o", true, MsgKind::Error, "Comando não permitido"},
        {"VACUUM INTO 'E:/FOLHA/outro.sqlite'", true, MsgKind::Error, "Comando não permitido"},
        {"DROP TABLE CARGOS", true, MsgKind::Error, "Comando não permitido"},
        {"DELETE FROM _pm_tables", true, MsgKind::Error, "Comando não permitido"},
    };
    for (const Caso& c : casos) {
        msgs.shown.clear();
        executa(QString::fromUtf8(c.sql), c.update);
        ASSERT_EQ(msgs.shown.size(), 1u) << c.sql;
        EXPECT_EQ(msgs.shown[0].kind, c.tipo) << c.sql;
        EXPECT_TRUE(msgs.shown[0].text.startsWith(QString::fromUtf8(c.inicio))) << c.sql << ": " << msgs.shown[0].text.toStdString();
        // Read back after each case, so that a statement that did get through is named by its own
        // SQL.
        EXPECT_EQ(cargos(), cargosIniciais) << c.sql;
        EXPECT_EQ(linhasGrid(), 0) << c.sql;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("E:/FOLHA/outro.sqlite")));   // as the host would take it
    // The table count still equals the schema's, so the DROP removed nothing and no case left an
    // extra table.
    EXPECT_EQ(Database(pasta).tableNames().size(), int(schema::tabelasEmpresa().size()));
}

TEST_F(ConsoleTest, TableAndFieldListsHelpToWriteTheStatement)
{
    QStringList esperadas;
    for (const TableDef& t : schema::tabelasEmpresa()) esperadas << t.name;
    // The combo is expected in order of name regardless of case, so the schema's own order cannot
    // be compared directly.
    std::sort(esperadas.begin(), esperadas.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList tabelas;
    for (int i = 0; i < form->Cbx_tabela->count(); ++i) tabelas << form->Cbx_tabela->itemText(i);
    EXPECT_EQ(tabelas, esperadas);
    // No table is chosen at the start, hence the empty field list on the next line.
    EXPECT_EQ(form->Cbx_tabela->currentIndex(), -1);
    EXPECT_EQ(form->cbx_campo->count(), 0);

    form->Cbx_tabela->setCurrentIndex(form->Cbx_tabela->findText("CARGOS"));
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the signal is
    // sent by hand to have the fields loaded.
    emit form->Cbx_tabela->activated(form->Cbx_tabela->currentIndex());
    QStringList campos;
    for (int i = 0; i < form->cbx_campo->count(); ++i) campos << form->cbx_campo->itemText(i);
    EXPECT_EQ(campos, QStringList({"COD_CARGOS", "NOME_CARGO", "PERC_APOSE", "COD_OCORRE"}));

    // Index 1 is NOME_CARGO. The button adds it on a new line with a space on either side and
    // keeps the text already there.
    form->cbx_campo->setCurrentIndex(1);
    form->Button1->click();
    EXPECT_EQ(form->MSCRIPT->toPlainText(), "DIGITE AQUI O SCRIPT A SER EXECUTADO...\n NOME_CARGO ");
    EXPECT_TRUE(msgs.shown.empty());

    // A table gone since the list was read: the layer's error, an empty field list.
    Database(pasta).dropTable(QStringLiteral("BANCO"));
    form->Cbx_tabela->setCurrentIndex(form->Cbx_tabela->findText("BANCO"));
    emit form->Cbx_tabela->activated(form->Cbx_tabela->currentIndex());
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(form->cbx_campo->count(), 0);
}

TEST_F(PrefixTest, MenuCreatesTheConsoleAndClosingFreesIt)
{
    ScriptedMessages msgs;   // no "Folha" here: the lists stay empty after the layer's error
    RegistraConsoleSql();
    const ComandoMenu* c = ComandoPorHandler(QStringLiteral("ConsoleSQL1Click"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(RegistroForms::instancia().registrado(c->classe));
    // The form is created twice: once closed as a window, once rejected as by Esc. Both ways must
    // free it, and the second round also shows that it can be created again.
    for (int fecha = 0; fecha < 2; ++fecha) {
        QWidget* w = RegistroForms::instancia().cria(c->classe);
        auto* f = qobject_cast<TFSCRIPT*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FSCRIPT.data(), f);
        f->show();
        if (fecha == 0) f->close();
        else f->reject();                       // Esc
        // No event loop runs here, so the deferred deletion is delivered by hand; otherwise
        // FSCRIPT would still point to the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FSCRIPT.isNull()) << fecha;
    }
    RegistroForms::instancia().limpa();
}

TEST_F(ConsoleTest, ARunawayQueryStopsWithAMessageAtTheTimeLimit)
{
    // The limit is in milliseconds: 300 appears in the message as "0,3 segundos". COUNT(*) over an
    // endless recursion never delivers a first row, so a cap on rows could not stop this query.
    form->QSCRIPT.setTimeLimit(300);
    executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n"), false);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("tempo limite de 0,3 segundos"))) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(linhasGrid(), 0);
}

// A writing statement holds the folder's write lock: it stops within half the layer's busy wait
// (at most 5 s), so that the other sessions' posts do not fail meanwhile; reads keep 30 s.
TEST_F(ConsoleTest, ARunawayWriteStopsWithinHalfTheBusyWait)
{
    // This is the ceiling, with the default busy wait. With the 600 ms set below, half is 300 ms,
    // under the ceiling, so the message must say 0,3 seconds.
    EXPECT_EQ(TFSCRIPT::LimiteEscritaMs(), 5000);
    const int espera = busyTimeout();
    setBusyTimeout(600);
    executa(QStringLiteral("UPDATE CARGOS SET NOME_CARGO = "
                           "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n)"),
            true);
    // Restored before the checks, because a failing ASSERT leaves the test at once and later tests
    // would run with the short wait.
    setBusyTimeout(espera);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("tempo limite de 0,3 segundos"))) << msgs.shown[0].text.toStdString();
    // The statement was stopped midway, and none of the three rows may keep a changed name.
    EXPECT_EQ(cargos(), cargosIniciais);
    // The short limit applies to the writing statement alone; the query must be back at 30 seconds
    // for the next read.
    EXPECT_EQ(form->QSCRIPT.timeLimit(), 30000);
}

TEST_F(ConsoleTest, AnEndlessResultShowsItsFirstRowsAndSaysSo)
{
    EXPECT_EQ(form->QSCRIPT.timeLimit(), 30000);
    executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"), false);
    // The notice about the cut comes before the success message, and the order is part of the
    // check.
    EXPECT_EQ(msgs.texts(), QStringList({QString::fromUtf8("A consulta devolve mais de 100.000 linhas: só as primeiras 100.000 são mostradas."),
                                         "Script executado"}));
    EXPECT_EQ(linhasGrid(), 100000);
    // The recursion counts from 1 and rows from 0, so the last row kept, 99999, holds 100000.
    EXPECT_EQ(celula(99999, 0), "100000");
}

// The console reads every salary and, with "UPDATE", changes any table.
TEST_F(PrefixTest, OnlyAUserOfLevelSupGetsTheConsole)
{
    ScriptedMessages msgs;
    RegistraConsoleSql();
    const ComandoMenu* c = ComandoPorHandler(QStringLiteral("ConsoleSQL1Click"));
    ASSERT_NE(c, nullptr);
    int verificacoes = 0;
    // The callback would grant everything and counts its calls. The count must still be 0 at the
    // end: the level alone decides, and the right is never asked for.
    DefineVerificaPermissao([&](const QString&) { ++verificacoes; return true; });
    for (const char* nivel : {"", "USU", "sup", "SUP"}) {
        msgs.shown.clear();
        G().CodUsuario = QStringLiteral("000002");
        G().NomeUsuario = QStringLiteral("ANA");
        G().NivelUsuario = QString::fromLatin1(nivel);
        bool aberto = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) { aberto = qobject_cast<TFSCRIPT*>(w) != nullptr; w->close(); }
        });
        ExecutaComando(*c);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The comparison is exact, so "sup" in small letters is refused like "USU".
        const bool sup = QByteArray(nivel) == "SUP";
        EXPECT_EQ(aberto, sup) << nivel;
        const QStringList textos = msgs.texts();
        // Only the absence of the refusal is checked here, since without the "Folha" alias the
        // form may report an error of its own.
        if (sup) {
            EXPECT_FALSE(textos.join("").contains(QStringLiteral("não possui permissão"))) << nivel;
        } else {
            // No group can hold a right that opens the console: the box names her, the right and
            // the level she has instead.
            ASSERT_EQ(msgs.shown.size(), 1u) << nivel;
            EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
            // An empty level is spelled out as "vazio", so the sentence does not end in a gap.
            const QString tem = *nivel ? QString::fromLatin1(nivel) : QStringLiteral("vazio");
            EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("O Console SQL é reservado aos usuários de nível SUP.\r\n\r\n"
                                                            "O usuário 000002 - ANA não tem o direito de usar o Console "
                                                            "SQL: seu nível é ") +
                                              tem + QStringLiteral(", não SUP. Peça a um usuário SUP que execute o comando."));
            EXPECT_FALSE(msgs.shown[0].text.contains(QString::fromUtf8("grupo"))) << nivel;
        }
    }
    EXPECT_EQ(verificacoes, 0);
    // The callback refers to the local counter, so it must be replaced before this function
    // returns.
    DefineVerificaPermissao(nullptr);
    RegistroForms::instancia().limpa();
}

// The login folder and the installation folder (company list, enterprise database) are never
// a company's: the console runs nothing there.
TEST_F(ConsoleTest, TheSystemsOwnFoldersAreRefused)
{
    G().BaseLogin = QStringLiteral("c:\\login\\");
    // The third folder lies below the installation folder, so the refusal has to cover that
    // subfolder too. Each one gets the full set of tables, so the error cannot come from a missing
    // CARGOS.
    for (const QString& p : {G().BaseLogin, installDir(), installDir() + QStringLiteral("Dados\\")}) {
        forceDirectories(p);
        schema::criaTabelas(p, schema::tabelasEmpresa());
        Aliases::setPath(QStringLiteral("Folha"), p);
        msgs.shown.clear();
        executa(QStringLiteral("DELETE FROM CARGOS"), true);
        ASSERT_EQ(msgs.shown.size(), 1u) << p.toStdString();
        EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(msgs.shown[0].text.contains(p)) << msgs.shown[0].text.toStdString();
        EXPECT_FALSE(executado());
    }
    G().BaseLogin.clear();
    Aliases::setPath(QStringLiteral("Folha"), pasta);
    // The same form works again once the alias points back to the company: the folder is judged
    // when a statement runs, not when the form is created.
    executa(QStringLiteral("SELECT COD_CARGOS FROM CARGOS"), false);
    EXPECT_TRUE(executado());
}
