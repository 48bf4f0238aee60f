#pragma once
// The payslip's banded layout: per copy a header band of 96 pixels (title, period, branch,
// CNPJ, employee, column headings), the item lines of 15 pixels (at least 17 slots, empty
// ones ruled), a footer of 147 pixels (six boxes, messages, net, receipt and signature) and a
// spacer of 32. Up to 17 lines a copy is exactly 530 pixels, two to an A4 page; a copy with
// more lines grows and moves on as the band renderer pages it, so no line is dropped.
//
// Money shows as "R$ 1.234,56" (negative "-R$ 1.234,56"), a line without a value shows
// nothing, the admission date dd/mm/yyyy.
#include "bandas.h"
#include "envelope.h"

#include <memory>
#include <vector>

constexpr int kLinhasPorCopia = 17;

bandas::Grupo GrupoEnvelope(const CopiaEnvelope& copia);
std::vector<bandas::Pagina> PaginasEnvelope(const std::vector<CopiaEnvelope>& copias);

// Per copy: its header texts, the column headings, one row per item line (amounts as number
// cells), the box captions over their values, the messages and the net; an empty row between
// copies. Throws std::runtime_error when the file cannot be written.
void GravaPlanilhaEnvelope(const QString& hostArquivo, const std::vector<CopiaEnvelope>& copias);

// The pages of the copies as the preview's document, with the spreadsheet above.
std::unique_ptr<bandas::DocumentoBandas> DocumentoEnvelope(const std::vector<CopiaEnvelope>& copias);
