#pragma once
// The outputs of a finished text report file: the graphic preview and the spreadsheet export.
#include <QString>

// The graphic preview of the report file under the title; the file stays. False (after the
// error box) when the file is missing.
bool MostraRelatorioTexto(const QString& arquivoWin, const QString& titulo);
// The graphic preview of the report file; deletes the file afterwards.
void VisualizaRelatorioGrafico(const QString& arquivoWin);
// Opens the spreadsheet export form for the report file; the export deletes the file,
// "Close" leaves it.
void ExportaRelatorioExcel(const QString& arquivoWin);
