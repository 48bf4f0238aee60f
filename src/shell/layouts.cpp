/*
 * Keeps grid columns and form positions in ini files under G().DirIni, one file per object name,
 * so a grid and a form need different names. Loading compares the saved layout with the grid and
 * deletes a file that no longer fits or cannot be read, which leaves the grid with its designed
 * columns.
 */
#include "layouts.h"

#include "globais.h"
#include "platform/datagrid.h"
#include "platform/formstorage.h"
#include "platform/winpath.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Gives DirIni a value when the start-up has not set one; a value already present is kept and its
// folder is not checked.
void garanteDirIni()
{
    if (G().DirIni.isEmpty()) {
        G().DirIni = plat::programDir() + QStringLiteral("ini\\");
        plat::forceDirectories(G().DirIni);
    }
}
} // namespace

QString ArquivoColunasGrid(const plat::DataGrid* grid)
{
    return G().DirIni + grid->objectName() + QStringLiteral(".ini");
}

void CarregaColunasGrid(plat::DataGrid* grid)
{
    const QString arq = ArquivoColunasGrid(grid);
    if (!plat::fileExists(arq)) return;
    // A layout survives only while the design keeps the same number of columns.
    try {
        // A file saved with 8 columns for a grid that now has 9 is deleted, and the second
        // existence check then ends the load.
        if (static_cast<int>(plat::DataGrid::readLayout(arq).size()) != grid->columnCount())
            plat::deleteFile(arq);
    } catch (...) {
        // Unreadable: dealt with below.
    }
    if (!plat::fileExists(arq)) return;
    try {
        const auto cols = plat::DataGrid::readLayout(arq);
        if (cols.empty()) {
            plat::deleteFile(arq);
            return;
        }
        // Still inside the try, so a layout that fails while being applied is deleted too.
        grid->setColumns(cols);
    } catch (...) {
        plat::deleteFile(arq);
    }
}

void GravaColunasGrid(bool salvar, plat::DataGrid* grid)
{
    if (!salvar) return;
    garanteDirIni();
    plat::DataGrid::writeLayout(ArquivoColunasGrid(grid), grid->columns());
}

void ApagaColunasGrid(plat::DataGrid* grid)
{
    const QString arq = ArquivoColunasGrid(grid);
    if (plat::fileExists(arq)) plat::deleteFile(arq);
}

void RestauraPosicaoForm(const QString& nomeForm, plat::FormStorage* storagePos, plat::IniStorage* storageIni)
{
    garanteDirIni();
    // Switched off while the file name and storage change, so that restore() works with the new
    // file.
    storagePos->setActive(false);
    storageIni->fileName = G().DirIni + nomeForm + QStringLiteral(".ini");
    storagePos->setStorage(storageIni);
    storagePos->setActive(true);
    storagePos->restore();
}

void CentraNaTela(QWidget* form)
{
    // Qt sets WA_Resized once a form has an explicit size; without it the form must take its
    // natural size first, or the centre would be computed from the wrong rectangle.
    if (!form->testAttribute(Qt::WA_Resized)) form->adjustSize();
    // With 1920x1040 available from (0,0) and an 800x600 form, (959,519) minus (399,299) places it
    // at (560,220).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        form->move(tela->availableGeometry().center() - form->rect().center());
}
