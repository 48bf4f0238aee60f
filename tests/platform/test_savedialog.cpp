#include "platform/messages.h"
#include "platform/savedialog.h"
#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QLineEdit>
#include <QTreeView>

using namespace plat;

// The dialog shows the system's drives and folders, never the machine's paths, and the file
// it gives is the one it showed.
TEST_F(PrefixTest, TheSaveDialogShowsTheSystemsFoldersAndGivesTheFileItShowed)
{
    ASSERT_TRUE(forceDirectories("C:\\Relatorios\\"));
    ASSERT_TRUE(forceDirectories("E:\\FOLHA\\"));
    QDir().mkpath(prefix.host("tmp-not-a-drive"));
    SaveDialog d(nullptr, "Salvar como", "c:\\relatorios\\", "Folha de Pagamento",
                 {"Documento PDF (*.pdf)", "Planilha Excel (*.xlsx)"});
    EXPECT_EQ(d.winFolder(), "C:\\Relatorios\\");
    EXPECT_EQ(d.winFile(), "C:\\Relatorios\\Folha de Pagamento.pdf");
    d.selectFilter("Planilha Excel (*.xlsx)");
    EXPECT_EQ(d.winFile(), "C:\\Relatorios\\Folha de Pagamento.xlsx");
    EXPECT_EQ(d.hostFile(), prefix.host("c/Relatorios/Folha de Pagamento.xlsx"));
    d.nameEdit()->setText("folha.XLSX");   // its own extension is kept
    EXPECT_EQ(d.winFile(), "C:\\Relatorios\\folha.XLSX");
    for (const char* nome : {"", "  ", "..\\x", "a/b", ".."}) {
        d.nameEdit()->setText(nome);
        EXPECT_EQ(d.winFile(), "") << nome;
    }

    // The top of the tree: the drives by their letters, nothing else of the prefix.
    auto* arvore = d.findChild<QTreeView*>();
    QStringList topo;
    // The folders are listed by a thread of their model's (the root read again each time: the
    // view keeps it as its rows move).
    QElapsedTimer espera;
    espera.start();
    while (arvore->model()->rowCount(arvore->rootIndex()) < 2 && espera.elapsed() < 10000) {
        arvore->model()->fetchMore(arvore->rootIndex());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QModelIndex raiz = arvore->rootIndex();
    for (int r = 0; r < arvore->model()->rowCount(raiz); ++r)
        topo << arvore->model()->index(r, 0, raiz).data().toString();
    topo.sort();
    EXPECT_EQ(topo, (QStringList{"C:", "E:"}));

    // A folder that is gone opens the dialog in C:\.
    d.setFolder("E:\\NAO EXISTE\\");
    EXPECT_EQ(d.winFolder(), "C:\\");
    d.setFolder("E:\\FOLHA\\");
    d.nameEdit()->setText("x");
    EXPECT_EQ(d.winFile(), "E:\\FOLHA\\x.xlsx");
    d.show();
    d.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/salvar_como.png"));

    // A file already there: replaced only on "Sim".
    writeHostFile(d.hostFile(), "antes");
    ScriptedMessages msgs;
    msgs.answer(plat::BtnNo);
    d.confirm();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(msgs.texts(), QStringList{"O arquivo E:\\FOLHA\\x.xlsx já existe. Deseja substituí-lo?"});
    msgs.answer(plat::BtnYes);
    d.confirm();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(msgs.shown.size(), 2u);
}
