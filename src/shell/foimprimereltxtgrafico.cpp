/*
 * Loads a text report, splits it into pages and hands them to the preview base class as a
 * document. DocumentoTexto keeps two forms of the same content: the text pages, which the exports
 * write, and the sheets laid out from them, which are counted and painted.
 */
#include "foimprimereltxtgrafico.h"

#include "globais.h"
#include "platform/textpages.h"

void DocumentoTexto::setPaginas(const std::vector<PaginaRelatorio>& paginas)
{
    m_paginas = PaginasTexto(paginas);
    // Laid out again with each new set of pages, so that the sheet count and the painting match
    // what exporta writes.
    m_sheets = plat::layoutTextSheets(m_paginas);
}

void DocumentoTexto::pinta(QPainter& painter, const QRectF& folha, int pagina) const
{
    // The index counts sheets from 0, not report pages; at() throws when it is out of range.
    plat::paintTextSheet(painter, folha, m_sheets.at(pagina));
}

void DocumentoTexto::exporta(FormatoExportacao formato, const QString& hostArquivo, const QString& titulo) const
{
    switch (formato) {
    case FormatoExportacao::RichText: plat::writeTextRtf(hostArquivo, m_paginas); break;
    case FormatoExportacao::PaginaWeb: plat::writeTextHtml(hostArquivo, titulo, m_paginas); break;
    case FormatoExportacao::Pdf: plat::writeTextPdf(hostArquivo, titulo, m_paginas); break;
    case FormatoExportacao::Planilha: plat::writeTextXlsx(hostArquivo, titulo, m_paginas); break;
    }
}

TfoImprimeRelTxtGrafico::TfoImprimeRelTxtGrafico(QWidget* parent) : TfoVisualizaPaginas(parent)
{
    setObjectName(QStringLiteral("foImprimeRelTxtGrafico"));
    setDocumento(&m_documento);
}

TfoImprimeRelTxtGrafico::~TfoImprimeRelTxtGrafico() = default;

void TfoImprimeRelTxtGrafico::CarregaArquivo(const QString& arquivoWin)
{
    JvMemoryData1.clear();
    const QStringList linhas = LeLinhasRelatorio(arquivoWin);
    JvMemoryData1 = DividePaginas(linhas, G().NomeSistema);
    // A document without the standard header is shown as it was paged.
    if (JvMemoryData1.empty())
        JvMemoryData1 = PaginasDeLinhas(linhas, G().LinhasPorPagina > 0 ? G().LinhasPorPagina : 66);
    m_documento.setPaginas(JvMemoryData1);
    // The same pointer as in the constructor, passed again now that its content has changed.
    setDocumento(&m_documento);
}
