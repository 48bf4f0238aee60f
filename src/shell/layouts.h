#pragma once
// Saved column layouts of data grids and saved placement of forms, in DirIni.
#include <QString>

class QWidget;

namespace plat {
class DataGrid;
class FormStorage;
class IniStorage;
} // namespace plat

// Applies the grid's saved layout while it still has the designed number of columns.
void CarregaColunasGrid(plat::DataGrid* grid);
// When salvar is true, writes the grid's columns to its layout file, replacing it.
void GravaColunasGrid(bool salvar, plat::DataGrid* grid);
void ApagaColunasGrid(plat::DataGrid* grid);
// Centres the form on the desktop at the size it will open with; a form that keeps its
// placement calls it before RestauraPosicaoForm, which moves it where it was left.
void CentraNaTela(QWidget* form);
// Points the form's storage at DirIni + form name + ".ini", switches it on and restores.
void RestauraPosicaoForm(const QString& nomeForm, plat::FormStorage* storagePos, plat::IniStorage* storageIni);

// DirIni + grid name + ".ini".
QString ArquivoColunasGrid(const plat::DataGrid* grid);
