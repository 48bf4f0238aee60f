// The Datrella window: its components, the folder texts kept in "Datrella.ini", a run from
// the button, and a picture of it.
#include "conversorfixture.h"

#include "converter/form1.h"
#include "platform/ini.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

class Form1Test : public ConversorTest {};

TEST_F(Form1Test, ShowsItsDefaultsAndKeepsTheFolderTextsInItsSettingsFile)
{
    {
        TForm1 f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Tovian - Conversor de dados da folha:"));
        EXPECT_EQ(f.size(), QSize(853, 297));
        EXPECT_EQ(f.eDirFolhaDBF->text(), QStringLiteral("E:\\Folha\\Pardel\\Dbx"));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Pardel"));
        for (QCheckBox* c : {f.chkRecriaIndices, f.chkCopiarDados, f.chkGuardaDir, f.chkCopiarIdSec}) EXPECT_TRUE(c->isChecked());
        EXPECT_EQ(f.chkCopiarIdSec->text(), QStringLiteral("Copiar os índices secundários e corrigir"));
        EXPECT_TRUE(f.Button1->font().bold());
        f.escolhePasta(f.eDirParadox, prefix.host(QStringLiteral("e/Folha/Nova Empresa")));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
        f.escolhePasta(f.eDirParadox, QStringLiteral("/etc"));
        EXPECT_EQ(f.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
        EXPECT_EQ(msgs.shown.size(), 1u);
        f.show();
        f.Button2Click();
    }
    plat::IniFile ini(QStringLiteral("C:\\Paymora\\Datrella.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Form1"), QStringLiteral("eDirParadox.Text")), QStringLiteral("E:\\Folha\\Nova Empresa"));
    TForm1 de_novo;
    EXPECT_EQ(de_novo.eDirParadox->text(), QStringLiteral("E:\\Folha\\Nova Empresa"));
}

TEST_F(Form1Test, ARunFromTheButtonFillsLogBarsAndLabels)
{
    EscritorDbf e = cadfunDbf(0x00);
    e.linha({"000001", "Ana"}).linha({"000002", "Bia", "", "***"}).linha({"000003", "Caio"});
    fonte("CADFUN.dbf", e);
    TForm1 f;
    f.chkCopiarIdSec->setChecked(false);
    f.show();
    f.Button1Click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join(u'\n').toStdString();
    const QStringList log = f.MLog->toPlainText().split(u'\n');
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("Tabela CADFUN: página de código não informada no arquivo, lida como 1252"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Linha 2 não foi importada: ")));
    EXPECT_EQ(f.L_Estrutura->text(), QStringLiteral("Estrutura atual: CADFUN"));
    EXPECT_EQ(f.PB1->value(), f.PB1->maximum());
    EXPECT_EQ(f.Pb2->value(), 3);
    EXPECT_EQ(f.LReg->text(), QStringLiteral("Registro 3"));
    EXPECT_TRUE(f.Button1->isEnabled());
    const QString png = QStringLiteral(PAYMORA_BIN_DIR "/datrella.png");
    EXPECT_TRUE(f.grab().save(png));
}
