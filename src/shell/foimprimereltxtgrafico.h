#pragma once
// The graphic preview of a text report: its pages on A4 sheets, browsed, printed or
// exported to PDF, HTML, RTF or a spreadsheet.
#include "fovisualizapaginas.h"
#include "relatorios_saida.h"

#include <vector>

#include "platform/textpages.h"

// The report's pages as the preview draws and writes them: a page whose body does not fit
// goes on over further sheets (plat::layoutTextSheets).
class DocumentoTexto : public DocumentoPaginas {
public:
    void setPaginas(const std::vector<PaginaRelatorio>& paginas);
    int paginas() const override { return static_cast<int>(m_sheets.size()); }
    void pinta(QPainter& painter, const QRectF& folha, int pagina) const override;
    void exporta(FormatoExportacao formato, const QString& hostArquivo, const QString& titulo) const override;

private:
    std::vector<plat::TextPage> m_paginas;
    std::vector<plat::TextSheet> m_sheets;
};

class TfoImprimeRelTxtGrafico : public TfoVisualizaPaginas {
    Q_OBJECT
public:
    explicit TfoImprimeRelTxtGrafico(QWidget* parent = nullptr);
    ~TfoImprimeRelTxtGrafico() override;

    // Empties the page table and fills it from the report file.
    void CarregaArquivo(const QString& arquivoWin);
    const std::vector<PaginaRelatorio>& paginas() const { return JvMemoryData1; }

private:
    std::vector<PaginaRelatorio> JvMemoryData1;
    DocumentoTexto m_documento;
};
