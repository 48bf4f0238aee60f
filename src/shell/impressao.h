#pragma once
// The text page engine: one page buffer and one output per process, driven by the
// reports in a fixed order (EscolheImpressao, AbreImpressao, LimpaPagina, CabecalhoPadrao /
// EscreveTexto, DescarregaPagina, FechaImpressao). The print settings and page counters
// live in G() (globais.h).
#include "bufferpagina.h"
#include "configimpressao.h"

#include <QString>

#include <functional>

// The page being built, allocated once for the process.
TBufferPagina& BufferPagina();

// Shows the destination dialog modally; returns once OK was pressed.
void EscolheImpressao();
// Opens the output of the chosen destination. False (after an error box) when the
// output cannot be opened; the pages of that report are then dropped.
bool AbreImpressao();
void LimpaPagina();
void LiberaPagina();
// Writes text from (linha, coluna), 1-based; a text that starts with a control
// character goes whole into the one cell. Cells outside the page are skipped.
void EscreveTexto(int linha, int coluna, const QString& texto);
// The text with every control character (below 32) blanked: a value written as text, never
// as a printer command.
QString SemControles(const QString& texto);
void CabecalhoPadrao(const QString& titulo, const QString& subtitulo);
void DescarregaPagina();
// After DescarregaPagina of a document longer than a page: buffer lines linhas+1.. move up
// to line 1 (the lines of the next page), the freed lines at the bottom are blanked.
void DeslocaPagina(int linhas);
void FechaImpressao();
// Closes the output without handing it over and empties the page (after an error).
void DescartaImpressao();

// "TMP" + day count + time-of-day fraction digits + ".IMP", in DirImpTmp.
QString NomeArquivoTemporario();

// Hand-over of a finished temporary report file (its Windows path) to the graphic
// preview ("@") and to the spreadsheet export ("$"): VisualizaRelatorioGrafico and
// ExportaRelatorioExcel unless another receiver is installed (tests).
using TratadorRelatorio = std::function<void(const QString& arquivo)>;
void SetVisualizaRelatorioGrafico(TratadorRelatorio fn);
void SetExportaRelatorioExcel(TratadorRelatorio fn);
