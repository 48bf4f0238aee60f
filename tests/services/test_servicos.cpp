/*
 * Exercises the shared table services: changing the index, editing a record under contention,
 * listing fields by label, making temporary tables and writing the monthly log. A small PESSOA
 * table with two rows serves the first group of tests, while the log tests start from a bare
 * prefix and an alias they set themselves. Where outside conditions matter they are staged: a
 * second process holds a real record lock, a fixed clock sets the month, and scripted answers
 * stand in for the user at each message box.
 */
#include "platform/clock.h"
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/tabelas.h"
#include "domain/tentativas.h"
#include "shell/auditoria.h"
#include "shell/camposdataset.h"
#include "shell/tabelatemporaria.h"
#include "shell/globais.h"
#include "support/testprefix.h"

#include <QComboBox>
#include <QProcess>
#include <unistd.h>

using namespace plat;

namespace {
// name is what the code looks a field up by and displayLabel what the user sees; the label tests
// depend on the two being different.
FieldDef campo(const char* nome, FieldType t, int tam, const char* rotulo)
{
    FieldDef f;
    f.name = QString::fromUtf8(nome);
    f.type = t;
    f.size = tam;
    f.displayLabel = QString::fromUtf8(rotulo);
    return f;
}

// NOME and APELIDO share the label "Nome" so that looking up a field by its label meets a
// duplicate.
TableDef pessoaDef()
{
    TableDef d;
    d.name = "PESSOA";
    d.fields = {campo("CODIGO", FieldType::Alpha, 6, "Codigo"), campo("NOME", FieldType::Alpha, 30, "Nome"),
                campo("APELIDO", FieldType::Alpha, 30, "Nome")};
    d.primaryKey = {"CODIGO"};
    IndexDef ix;
    ix.name = "id_nome";
    ix.fields = {"NOME", "CODIGO"};
    d.indexes.push_back(ix);
    return d;
}

class ServicosTest : public PrefixTest {
protected:
    void SetUp() override
    {
        pasta = "E:\\FOLHA\\A\\";
        forceDirectories(pasta);
        Database db(pasta);
        db.createTable(pessoaDef());
        Table t(pasta, "PESSOA.db");
        t.open();
        for (const char* c : {"000001", "000002"}) {
            t.append();
            t.fieldByName("CODIGO").setAsString(c);
            // Both rows carry the same name, so id_nome can tell them apart only by its second
            // field, CODIGO.
            t.fieldByName("NOME").setAsString("A");
            t.post();
        }
    }
    QString pasta;
};

// Counts the attempts to open the table.
class TabelaContada : public Table {
public:
    using Table::Table;
    // Counts before calling the base, so an open that throws is counted too; the test on the
    // missing table relies on this.
    void open() override { ++aberturas; Table::open(); }
    int aberturas = 0;
};
} // namespace

TEST_F(ServicosTest, MudaChaveLeavesTheTableAloneWhenTheIndexIsCurrent)
{
    TabelaContada aberta(pasta, "PESSOA.db");
    aberta.setIndexName("id_nome");
    aberta.open();
    // The open just above counted as one, so the counter starts again from zero before MudaChave
    // runs.
    aberta.aberturas = 0;
    EXPECT_TRUE(MudaChave(aberta, "id_nome"));
    EXPECT_TRUE(aberta.active());
    EXPECT_EQ(aberta.aberturas, 0);

    // A closed table whose index is already the one asked for counts as success and stays closed.
    TabelaContada fechada(pasta, "PESSOA.db");
    EXPECT_TRUE(MudaChave(fechada, ""));
    EXPECT_FALSE(fechada.active());

    // This time the index does change, from id_nome to the primary order, and the table must come
    // back open on its first record.
    EXPECT_TRUE(MudaChave(aberta, ""));
    EXPECT_TRUE(aberta.active());
    EXPECT_EQ(aberta.indexName(), "");
    EXPECT_EQ(aberta.fieldByName("CODIGO").asString(), "000001");
}

TEST_F(ServicosTest, MudaChaveAsksAfterEveryThirdFailureUntilNo)
{
    ScriptedMessages msgs;
    // Each Yes buys three more attempts: 3 before the first question, 3 after each of the two Yes
    // answers, 9 in all, and No ends it. The fourth box is the closing notice, which needs no
    // scripted answer.
    msgs.answer(BtnYes);
    msgs.answer(BtnYes);
    msgs.answer(BtnNo);
    TabelaContada t(pasta, "NAOEXISTE.db");
    EXPECT_FALSE(MudaChave(t, "id_x"));
    EXPECT_EQ(t.aberturas, 9);
    ASSERT_EQ(msgs.shown.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(msgs.shown[i].text, "Impossivel mudar chave:id_x do arquivo:NAOEXISTE.db,tentar novamente");
        EXPECT_EQ(msgs.shown[i].kind, MsgKind::Error);
        EXPECT_EQ(msgs.shown[i].buttons, BtnYes | BtnNo);
    }
    EXPECT_EQ(msgs.shown[3].text, "Sair do programa e entrar novamente");
    EXPECT_EQ(msgs.shown[3].kind, MsgKind::Plain);
}

TEST_F(ServicosTest, EditaRegistroRetriesWhileAnotherProcessHoldsTheRecord)
{
    // One pass per answer: OK must lead to an edit once the lock is gone, Cancel must leave the
    // record alone.
    for (const MsgButton resposta : {BtnOk, BtnCancel}) {
        QProcess outro;
        outro.start(DB_LOCK_HELPER, {pasta, "PESSOA.db", "000001", "hold"});
        ASSERT_TRUE(outro.waitForReadyRead(10000));
        // Waiting for this line makes the order certain: the helper holds record 000001 before the
        // edit is tried.
        ASSERT_EQ(QString::fromUtf8(outro.readLine()).trimmed(), "LOCKED");

        Table t(pasta, "PESSOA.db");
        t.open();
        ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
        ScriptedMessages msgs;
        // Runs while the box counts as open. For OK it tells the helper to post and waits for
        // POSTED, so the retry finds the record free; for Cancel the lock stays in place.
        msgs.onShow = [&](const MessageRequest&) {
            if (resposta != BtnOk) return;
            // The other workstation finishes while the box is open.
            outro.write("post\n");
            outro.waitForBytesWritten();
            while (!outro.canReadLine()) ASSERT_TRUE(outro.waitForReadyRead(10000));
            EXPECT_EQ(QString::fromUtf8(outro.readLine()).trimmed(), "POSTED");
        };
        msgs.answer(resposta);
        const bool ok = EditaRegistro(t);
        // Exactly one box: after OK the first retry already succeeds.
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Existe outro usuário alterando este registro"));
        EXPECT_EQ(msgs.shown[0].title, "Registro bloqueado");
        EXPECT_EQ(msgs.shown[0].buttons, BtnOk | BtnCancel);
        if (resposta == BtnOk) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(t.state(), DataSetState::Edit);
            // Leaves edit state without writing, so the second pass starts from the same row.
            t.cancel();
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(t.state(), DataSetState::Browse);
        }
        t.close();
        outro.closeWriteChannel();
        // Gives the helper up to ten seconds to end before the next pass starts another one on the
        // same record.
        outro.waitForFinished(10000);
    }
}

TEST_F(ServicosTest, EditaRegistroPassesOtherErrorsOn)
{
    ScriptedMessages msgs;
    Table t(pasta, "PESSOA.db");
    EXPECT_THROW(EditaRegistro(t), DbError); // not open: no retry box
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ServicosTest, FieldListsByDisplayLabel)
{
    Table t(pasta, "PESSOA.db");
    t.open();
    QComboBox combo;
    // An old entry that must disappear: a list that was only added to would hold 4 items instead
    // of 3.
    combo.addItem("velho");
    ListaCamposTabela(t, &combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Codigo");
    // A repeated label maps to the first field that carries it.
    EXPECT_EQ(CampoPorRotulo(t, "Nome"), "NOME");
    // A label that no field carries comes back unchanged.
    EXPECT_EQ(CampoPorRotulo(t, "Sem Rotulo"), "Sem Rotulo");
}

TEST_F(ServicosTest, TemporaryTablesLiveInAFolderOfTheProcess)
{
    Table t;
    // Only the structure is given; CriaTabelaTemporaria chooses the folder, creates the table
    // there and leaves t closed but ready to open.
    t.defs() = pessoaDef();
    CriaTabelaTemporaria("RecCab.db", t);
    // The process number in the folder name keeps programs running side by side out of each
    // other's work tables.
    const QString esperado = QStringLiteral("C:\\Paymora\\TmpDb\\P%1\\").arg(::getpid());
    EXPECT_EQ(G().DirTmpDb, esperado);
    EXPECT_FALSE(t.active());
    t.open();
    t.append();
    t.fieldByName("CODIGO").setAsString("1");
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
    t.close();
    // Asked again, the table comes back empty; folders of ended processes are removed.
    forceDirectories("C:\\Paymora\\TmpDb\\P999999999\\");
    forceDirectories("C:\\Paymora\\TmpDb\\P" + QString::number(::getpid()) + "\\..\\P999999999\\");
    deleteFile("");
    // Same name, same Table object: the row posted above must be gone, so the count falls from 1
    // to 0.
    CriaTabelaTemporaria("RecCab.db", t);
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(dirExists(esperado));
}

TEST_F(PrefixTest, GravaLogWritesTheMonthsTableAndRegistersNamesOnce)
{
    forceDirectories("c:\\tovian\\");
    Aliases::setPath("Tovian", "c:\\tovian\\");
    // Two seconds before the month ends; moving the clock to 1 April must send the third entry to
    // a table of its own.
    FixedClock relogio(QDateTime(QDate(2012, 3, 31), QTime(23, 59, 58)));
    ScriptedMessages msgs;
    // The empty user code is stored as "Nenhum", and the text of 300 characters is cut to 250.
    GravaLog(1, "foCadBancos", "X", "", "", QString(300, 'a'));
    GravaLog(1, "foCadBancos", "X", "000001", "", "segundo");
    relogio.moment = QDateTime(QDate(2012, 4, 1), QTime(8, 0));
    GravaLog(2, "foCadCargos", "I", "000001", "", "abril");
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // Each of the three calls sleeps 600 on the clock, which FixedClock only adds up.
    EXPECT_EQ(relogio.slept, 3 * 600);

    Database db("Tovian");
    EXPECT_TRUE(db.tableExists("LogSys_03_2012"));
    EXPECT_TRUE(db.tableExists("LogSys_04_2012"));
    Table marco("Tovian", "LogSys_03_2012.db");
    marco.open();
    ASSERT_EQ(marco.recordCount(), 2);
    // The checks read the record the cursor stands on after opening, which is the first entry
    // written.
    EXPECT_EQ(marco.fieldByName("Usuario").asString(), "Nenhum");
    EXPECT_EQ(marco.fieldByName("Acao").asString(), "X");
    EXPECT_EQ(marco.fieldByName("Log").asString(), QString(250, 'a'));
    EXPECT_EQ(marco.fieldByName("Data").asDate(), QDate(2012, 3, 31));
    EXPECT_EQ(marco.fieldByName("Janela").asString(), "foCadBancos");
    Table abril("Tovian", "LogSys_04_2012.db");
    abril.open();
    EXPECT_EQ(abril.recordCount(), 1);
    EXPECT_EQ(abril.fieldByName("Filial").asInteger(), 2);

    Query q("Tovian");
    q.setSql("SELECT Tipo, Campo FROM \"LogSys_Tipos.db\" ORDER BY Tipo, Campo");
    q.open();
    QStringList nomes;
    for (q.first(); !q.eof(); q.next()) nomes << q.fieldByName("Tipo").asString() + ":" + q.fieldByName("Campo").asString();
    EXPECT_EQ(nomes, QStringList({"A:Excluir", "A:Inserir", "J:foCadBancos", "J:foCadCargos", "T:"}));
}

// A name is registered once per spelling: the match takes letter case into account.
TEST_F(PrefixTest, GravaLogMatchesNamesWithTheirLetterCase)
{
    forceDirectories("c:\\tovian\\");
    Aliases::setPath("Tovian", "c:\\tovian\\");
    FixedClock relogio(QDateTime(QDate(2012, 3, 31), QTime(8, 0)));
    ScriptedMessages msgs;
    // The third name repeats the first and must add nothing, so three calls leave two J rows.
    for (const char* janela : {"foCadBancos", "FOCADBANCOS", "foCadBancos"})
        GravaLog(1, janela, "A", "000001", "Bancos", "x");
    GravaLog(1, "foCadBancos", "A", "000001", "BANCOS", "x");
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    Query q("Tovian");
    q.setSql("SELECT Tipo || ':' || Campo FROM \"LogSys_Tipos.db\" ORDER BY Tipo, Campo");
    q.open();
    QStringList nomes;
    for (q.first(); !q.eof(); q.next()) nomes << q.field(0).asString();
    // Capitals sort before small letters, which puts FOCADBANCOS ahead of foCadBancos.
    EXPECT_EQ(nomes, QStringList({"A:Acesso", "J:FOCADBANCOS", "J:foCadBancos", "T:BANCOS", "T:Bancos"}));
}

// Work-table folders of processes that ended are removed when a process makes its own; those
// of running processes stay.
TEST_F(PrefixTest, WorkTableFoldersOfEndedProcessesAreRemoved)
{
    QProcess acabou;
    acabou.start("true", {});
    ASSERT_TRUE(acabou.waitForFinished(10000));
    const QString morto = "C:\\Paymora\\TmpDb\\P" + QString::number(acabou.processId()) + "\\";
    // The parent process is sure to be running while the test does, so its folder must survive.
    const QString vivo = "C:\\Paymora\\TmpDb\\P" + QString::number(::getppid()) + "\\";
    // Does not have the form P plus a number, so it belongs to no process and must be left alone.
    const QString outra = "C:\\Paymora\\TmpDb\\Relatorios\\";
    for (const QString& p : {morto, vivo, outra}) forceDirectories(p);
    Table t;
    // One field with no key and no index is enough here, since only the folders matter.
    t.defs().fields = {[] { FieldDef f; f.name = "CODIGO"; f.type = FieldType::Alpha; f.size = 3; return f; }()};
    CriaTabelaTemporaria("RecCab.db", t);
    EXPECT_FALSE(dirExists(morto));
    EXPECT_TRUE(dirExists(vivo));
    EXPECT_TRUE(dirExists(outra));
    EXPECT_TRUE(dirExists(G().DirTmpDb));
}

TEST_F(PrefixTest, GravaLogReportsAFailureAndReturns)
{
    // The alias points to a folder that is never created, so the log cannot be written. The call
    // must show one box and return normally instead of throwing.
    Aliases::setPath("Tovian", "c:\\naoexiste\\");
    FixedClock relogio(QDateTime(QDate(2012, 3, 1), QTime(8, 0)));
    ScriptedMessages msgs;
    GravaLog(1, QString(61, 'j'), "I", "1", "", "x");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("Erro ao gravar log de sistema : \n"));
}
