#include "platform/messages.h"
#include "platform/safefile.h"
#include "platform/savedialog.h"
#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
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

// A name may carry a path of the system's folders; what cannot be saved is told in Portuguese
// and the dialog stays open with the name as typed. The longest name is the longest the safe
// writer can write.
TEST_F(PrefixTest, TheSaveDialogTakesSystemPathsAndTellsWhyANameCannotBeSaved)
{
    ASSERT_TRUE(forceDirectories("C:\\Relatorios\\Mensal\\"));
    SaveDialog d(nullptr, "Salvar como", "C:\\Relatorios\\", "x", {"Documento PDF (*.pdf)"});
    const QString longo = QStringLiteral("O nome do arquivo é longo demais (%1 caracteres): encurte-o para no máximo 247 "
                                         "caracteres (letras acentuadas contam como dois).");
    const QString maior = QString(243, 'a');   // 247 with ".pdf"
    const struct {
        QString nome, arquivo, recusa;
    } casos[] = {
        {"C:\\teste.pdf", "C:\\teste.pdf", ""},
        {"c:\\relatorios\\mensal\\folha", "c:\\relatorios\\mensal\\folha.pdf", ""},
        {"Mensal\\folha.pdf", "C:\\Relatorios\\Mensal\\folha.pdf", ""},
        {"\\raiz.pdf", "C:\\raiz.pdf", ""},
        {maior, "C:\\Relatorios\\" + maior + ".pdf", ""},
        {maior + "a", "", longo.arg(248)},
        {QString(300, 'a'), "", longo.arg(304)},
        {QString(124, u'ç'), "", longo.arg(128)},   // 252 bytes on the disk
        {"E:\\NADA\\x.pdf", "", "A pasta E:\\NADA\\ não existe."},
        {"Mensal\\", "", "Digite o nome do arquivo depois da pasta C:\\Relatorios\\Mensal\\"},
        {"..\\x", "", "O caminho não pode conter \".\" nem \"..\" como pasta."},
        {"a/b", "", "O nome do arquivo não pode conter \"/\": as pastas se separam com \"\\\"."},
        {"  ", "", "Digite o nome do arquivo."},
    };
    for (const auto& c : casos) {
        d.nameEdit()->setText(c.nome);
        EXPECT_EQ(d.winFile(), c.arquivo) << c.nome.toStdString();
        EXPECT_EQ(d.refusal(), c.recusa) << c.nome.toStdString();
    }
    // The longest name taken is written.
    d.nameEdit()->setText(maior);
    EXPECT_NO_THROW(writeFileSafely(d.hostFile(), "x"));

    // Salvar on a refused name: the box, the dialog still open, the name kept.
    d.show();
    ScriptedMessages msgs;
    const QString nome300(300, 'a');
    d.nameEdit()->setText(nome300);
    d.confirm();
    EXPECT_EQ(msgs.texts(), QStringList{longo.arg(304)});
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.nameEdit()->text(), nome300);

    // "Nova pasta" below the folder chosen, which it then is; a name with a separator is refused.
    auto* botao = d.findChild<QPushButton*>("BotaoNovaPasta");
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), "Nova pasta");
    msgs.shown.clear();
    EXPECT_TRUE(d.newFolder("Nova pasta"));
    EXPECT_TRUE(dirExists("C:\\Relatorios\\Nova pasta\\"));
    EXPECT_EQ(d.winFolder(), "C:\\Relatorios\\Nova pasta\\");
    d.nameEdit()->setText("C:\\teste");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    d.grab().save(QStringLiteral(PAYMORA_BIN_DIR "/salvar_como_nova_pasta.png"));
    EXPECT_FALSE(d.newFolder("x\\y"));
    EXPECT_EQ(msgs.texts(), QStringList{"O nome da pasta não pode conter \"\\\" nem \"/\" nem ser \".\" ou \"..\"."});

    // A file saved is where the next dialog of its kind opens; another kind still opens where asked.
    d.nameEdit()->setText("C:\\Relatorios\\Mensal\\folha.pdf");
    d.confirm();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(SaveDialog::lastFolder(".PDF"), "C:\\Relatorios\\Mensal\\");
    const auto abreEm = [](const QStringList& filtros) {
        QString pasta;
        QTimer::singleShot(0, [&] {
            if (auto* s = dynamic_cast<SaveDialog*>(QApplication::activeModalWidget())) {
                pasta = s->winFolder();
                s->reject();
            }
        });
        EXPECT_EQ(askSaveFile(nullptr, "Salvar como", "C:\\", "y", filtros), "");
        return pasta;
    };
    EXPECT_EQ(abreEm({"Documento PDF (*.pdf)"}), "C:\\Relatorios\\Mensal\\");
    EXPECT_EQ(abreEm({"Planilha Excel (*.xlsx)"}), "C:\\");
}
