/*
 * Checks that grid layouts and form placements survive being saved to ini files and read back by a
 * new object. Each test saves from one widget and restores into another that shares only its name,
 * so whatever comes back must have come from the file. The files live under G().DirIni, which the
 * grid test sets itself and RestauraPosicaoForm fills in for the form test.
 */
#include "platform/datagrid.h"
#include "platform/formstorage.h"
#include "platform/ini.h"
#include "platform/winpath.h"
#include "shell/foexportarrelexcel.h"
#include "shell/globais.h"
#include "shell/layouts.h"
#include "support/testprefix.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QWidget>

using plat::GridColumn;

namespace {
// The field names F0, F1... must equal those model() stores under FieldNameRole, so that columns
// and model describe the same fields.
std::vector<GridColumn> designed(int n)
{
    std::vector<GridColumn> cols;
    for (int i = 0; i < n; ++i) cols.push_back({QStringLiteral("F%1").arg(i), QString(), 50, true});
    return cols;
}

// The header carries both a visible label and a field name, which lets the tests tell the two
// apart after a move. The parent owns the model.
QStandardItemModel* model(int n, QObject* parent)
{
    auto* m = new QStandardItemModel(2, n, parent);
    for (int c = 0; c < n; ++c) {
        m->setHeaderData(c, Qt::Horizontal, QStringLiteral("Rotulo %1").arg(c));
        m->setHeaderData(c, Qt::Horizontal, QStringLiteral("F%1").arg(c), plat::FieldNameRole);
        m->setItem(0, c, new QStandardItem(QStringLiteral("v%1").arg(c)));
    }
    return m;
}
} // namespace

TEST_F(PrefixTest, GridLayoutRoundTripsAndAStaleOneIsDeleted)
{
    G().DirIni = "C:\\Paymora\\ini\\";
    plat::DataGrid grid;
    // The object name becomes the ini file name, so each grid below that takes this name reads the
    // same layout.
    grid.setObjectName("DbGrid_foCadBancos");
    grid.setSourceModel(model(3, &grid));
    grid.setColumns(designed(3));

    // The user moves, hides and resizes columns; the layout is saved and read back.
    grid.horizontalHeader()->moveSection(2, 0);
    // These indexes are logical and do not follow the move: column 1 is still F1 and column 0
    // still F0. The visual order is now F2, F0, F1, which is why the width 120 is expected at
    // position 2 and the hidden column at position 1.
    grid.setColumnWidth(1, 120);
    grid.setColumnHidden(0, true);
    GravaColunasGrid(true, &grid);
    const QString arq = "c:\\paymora\\INI\\DbGrid_foCadBancos.ini";
    ASSERT_TRUE(plat::fileExists(arq));

    plat::DataGrid again;
    again.setObjectName("DbGrid_foCadBancos");
    again.setSourceModel(model(3, &again));
    again.setColumns(designed(3));
    CarregaColunasGrid(&again);
    const auto cols = again.columns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].fieldName, "F2");
    EXPECT_EQ(cols[1].fieldName, "F0");
    EXPECT_FALSE(cols[1].visible);
    EXPECT_EQ(cols[2].width, 120);
    // The restored order must show in the grid's model itself, not only in the header: its column
    // 0 now yields the label and data of F2.
    EXPECT_EQ(again.model()->headerData(0, Qt::Horizontal).toString(), "Rotulo 2");
    EXPECT_EQ(again.model()->index(0, 0).data().toString(), "v2");

    // The form gained a column: the old layout goes and the designed columns stay.
    plat::DataGrid grown;
    grown.setObjectName("DbGrid_foCadBancos");
    grown.setSourceModel(model(4, &grown));
    grown.setColumns(designed(4));
    CarregaColunasGrid(&grown);
    EXPECT_FALSE(plat::fileExists(arq));
    EXPECT_EQ(grown.columns()[0].fieldName, "F0");

    // Not saved when the flag is off; an unreadable file is deleted without a message.
    GravaColunasGrid(false, &grown);
    EXPECT_FALSE(plat::fileExists(arq));
    // writeHostFile takes a path of the host system, so the Windows path is translated first.
    writeHostFile(plat::hostPath(arq), "garbage");
    CarregaColunasGrid(&grown);
    EXPECT_FALSE(plat::fileExists(arq));
    EXPECT_EQ(grown.columnCount(), 4);
}

TEST_F(PrefixTest, FormPlacementAndListedPropertiesAreRestored)
{
    // The storages are handed back through reference parameters and are children of the form,
    // which deletes them.
    auto makeForm = [](QWidget& form, plat::FormStorage*& pos, plat::IniStorage*& ini) {
        form.setObjectName("foCalculosFolha");
        auto* ed = new QLineEdit(&form);
        ed->setObjectName("eFtCodInicial");
        auto* chk = new QCheckBox(&form);
        chk->setObjectName("chkGravaLiquido");
        pos = new plat::FormStorage(&form);
        pos->storedProps = {"eFtCodInicial.Text", "chkGravaLiquido.Checked"};
        ini = new plat::IniStorage(&form);
    };
    {
        // The scope destroys the first form before the second is built, so only the file can carry
        // the values over.
        QWidget form;
        plat::FormStorage* pos;
        plat::IniStorage* ini;
        makeForm(form, pos, ini);
        RestauraPosicaoForm("foCalculosFolha", pos, ini);
        EXPECT_EQ(G().DirIni, "C:\\Paymora\\ini\\");
        EXPECT_EQ(ini->fileName, "C:\\Paymora\\ini\\foCalculosFolha.ini");
        form.show();
        form.setGeometry(40, 50, 333, 222);
        form.findChild<QLineEdit*>("eFtCodInicial")->setText("000123");
        form.findChild<QCheckBox*>("chkGravaLiquido")->setChecked(true);
        // No save is called explicitly; closing and destroying the form must be enough.
        form.close();
    }
    QWidget form;
    plat::FormStorage* pos;
    plat::IniStorage* ini;
    makeForm(form, pos, ini);
    RestauraPosicaoForm("foCalculosFolha", pos, ini);
    EXPECT_EQ(form.size(), QSize(333, 222));
    EXPECT_EQ(form.findChild<QLineEdit*>("eFtCodInicial")->text(), "000123");
    EXPECT_TRUE(form.findChild<QCheckBox*>("chkGravaLiquido")->isChecked());
}

TEST_F(PrefixTest, AFormReopensWhereItWasClosed)
{
    // Put at (40, 50) the first time, then only closed and opened again: a form restored by
    // its frame but saved by its inner geometry would move down by the frame at each opening.
    QRect primeira;
    for (int vez = 0; vez < 4; ++vez) {
        SCOPED_TRACE(vez);
        TfoExportarRelExcel form(QStringLiteral("Relação de Bancos"));
        form.show();
        // The window's frame is only known once the window system has shown it, so the positions
        // cannot be compared earlier.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        if (vez == 0) {
            form.move(40, 50);
            // Lets the move take effect before the geometry is recorded as the reference for the
            // later rounds.
            QCoreApplication::processEvents();
            primeira = form.geometry();
            // Without a frame both positions coincide, and a mix-up of the two would pass
            // unnoticed.
            ASSERT_NE(primeira.topLeft(), form.frameGeometry().topLeft()) << "a frame is needed to tell them apart";
        } else {
            EXPECT_EQ(form.geometry(), primeira);
        }
        // Takes a picture of the screen in the last round, only when the environment variable
        // names a target file.
        if (vez == 3 && !qEnvironmentVariableIsEmpty("PAYMORA_PLACEMENT_PNG"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("PAYMORA_PLACEMENT_PNG"));
        form.close();
    }

    // A placement pushed off the screen by that drift comes back onto it.
    plat::IniFile(G().DirIni + "foExportarRelExcel.ini").writeInteger("foExportarRelExcel", "Top", 5000);
    // This form is never shown, so its constructor alone must have read the placement and
    // corrected it.
    TfoExportarRelExcel form(QStringLiteral("Relação de Bancos"));
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    // Only Top was altered in the file, so the left edge must stay where it was.
    EXPECT_EQ(form.geometry().left(), primeira.left());
    EXPECT_TRUE(tela.contains(form.geometry())) << form.geometry().top();
}
