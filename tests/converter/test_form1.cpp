// The Datrella window: its components, the folder texts kept in "Datrella.ini", a run from
// the button, and a picture of it.
#include "conversorfixture.h"
#include "support/tela.h"

#include "converter/form1.h"
#include "platform/ini.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// Adds nothing to the shared fixture: it only gives these tests their own suite name, while the
// prefix, the recorded messages and the source file helpers come from ConversorTest.
class Form1Test : public ConversorTest {};

// Follows one folder text through a whole cycle: default, chosen, refused, stored, and loaded by a
// second form.
TEST_F(Form1Test, ShowsItsDefaultsAndKeepsTheFolderTextsInItsSettingsFile)
{
    {
        // The first form lives in its own block, so it is destroyed before the settings are read
        // back and the second form is built.
        TForm1 f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Tovian - Conversor de dados da folha:"));
        EXPECT_EQ(f.size(), QSize(853, 297));
        EXPECT_EQ(f.eDirFolhaDBF->text(), QStringLiteral("E:\\Folha\\Pardel\\Dbx"));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Pardel"));
        for (QCheckBox* c : {f.chkRecriaIndices, f.chkCopiarDados, f.chkGuardaDir, f.chkCopiarIdSec}) EXPECT_TRUE(c->isChecked());
        EXPECT_EQ(f.chkCopiarIdSec->text(), QStringLiteral("Copiar os índices secundários e corrigir"));
        EXPECT_TRUE(f.Button1->font().bold());
        // The picker hands over a host path, and the form must turn it into a drive path:
        // e/Folha/Nova Empresa under the prefix becomes E:\Folha\Nova Empresa.
        f.escolhePasta(f.eDirParadox, prefix.host(QStringLiteral("e/Folha/Nova Empresa")));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
        // A folder outside the prefix drives is refused: the earlier text stays and a message
        // appears.
        f.escolhePasta(f.eDirParadox, QStringLiteral("/etc"));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
        // Exactly one box, so the accepted folder above showed none.
        EXPECT_EQ(msgs.shown.size(), 1u);
        f.show();
        f.Button2Click();
    }
    // The text is kept in section Form1 under a key made of the component's name and its property.
    plat::IniFile ini(QStringLiteral("C:\\Paymora\\Datrella.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Form1"), QStringLiteral("eDirParadox.Text")), QStringLiteral("E:\\Folha\\Nova Empresa"));
    TForm1 de_novo;
    EXPECT_EQ(de_novo.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
}

TEST_F(Form1Test, ARunFromTheButtonFillsLogBarsAndLabels)
{
    // The zero argument goes with the first log line expected below, a file that does not state
    // its code page.
    EscritorDbf e = cadfunDbf(0x00);
    // Three source rows, of which the second is refused for its last value. Hence 2 stored and 1
    // not imported in the closing box.
    e.linha({"000001", "Ana"}).linha({"000002", "Bia", "", "***"}).linha({"000003", "Caio"});
    fonte("CADFUN.dbf", e);
    TForm1 f;
    f.chkCopiarIdSec->setChecked(false);
    f.show();
    f.Button1Click();
    // The run ends with a box that says what it stored, and where.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Conversão concluída: 1 tabela e 2 registros convertidos em "
                                                          "E:\\Folha\\Pardel.\n1 registro da origem não foi importado (ver o log).")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Information);
    const QStringList log = f.MLog->toPlainText().split(u'\n');
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("Tabela CADFUN: página de código não informada no arquivo, lida como 1252"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Tabela CADFUN, linha 2 não foi importada: "))) << log[1].toStdString();
    EXPECT_EQ(f.L_Estrutura->text(), QStringLiteral("Estrutura atual: CADFUN"));
    EXPECT_EQ(f.PB1->value(), f.PB1->maximum());
    // This bar and the row label count rows read, refused ones included, so they show 3 although 2
    // were stored.
    EXPECT_EQ(f.Pb2->value(), 3);
    EXPECT_EQ(f.LReg->text(), QStringLiteral("Registro 3"));
    EXPECT_TRUE(f.Button1->isEnabled());
    // A line longer than the log is wide wraps: nothing of it lies past the right edge.
    f.log(QStringLiteral("Linha 7 não foi importada: ") + QString(40, u'x') + QStringLiteral(" E:\\Folha\\") + QString(120, u'y'));
    // Lets pending layout and resize events run before the scroll bar and the line count are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.MLog->horizontalScrollBar()->maximum(), 0);
    // More than one laid-out line proves the text was wrapped and not merely cut at the edge.
    EXPECT_GT(f.MLog->document()->lastBlock().layout()->lineCount(), 1);
    const QString png = QStringLiteral(PAYMORA_BIN_DIR "/datrella.png");
    EXPECT_TRUE(f.grab().save(png));
    // Qt does not create missing folders when it saves an image. mkpath also succeeds when the
    // folder already exists.
    QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
    SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/datrella.png"));
}
