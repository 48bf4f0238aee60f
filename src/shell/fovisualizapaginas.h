#pragma once
// The modal preview of a document of drawn pages: A4 sheets browsed and zoomed, printed on
// the printer the user picks (plat::choosePrinter), or saved as PDF, HTML, RTF or a
// spreadsheet. What a page shows and how each format is written belongs to the document;
// the preview only shows it and hands the user's choices on.
#include <QDialog>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QRectF;
class QScrollArea;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

enum class FormatoExportacao { RichText, PaginaWeb, Pdf, Planilha };

class DocumentoPaginas {
public:
    virtual ~DocumentoPaginas() = default;
    virtual int paginas() const = 0;
    // Paints the page into folha, the whole A4 sheet in device coordinates.
    virtual void pinta(QPainter& painter, const QRectF& folha, int pagina) const = 0;
    // Writes the document to the host file; throws std::runtime_error.
    virtual void exporta(FormatoExportacao formato, const QString& hostArquivo, const QString& titulo) const = 0;
    // Every page on one A4 sheet of the printer, without the printer's margins;
    // throws std::runtime_error when the printer cannot start.
    virtual void imprime(QPrinter& printer) const;
};

// Every page of the document as one A4 PDF file; throws std::runtime_error.
void GravaPdfDocumento(const DocumentoPaginas& documento, const QString& hostArquivo, const QString& titulo);

// Draws one sheet of the preview at the chosen zoom.
class PaginaPreview : public QWidget {
    Q_OBJECT
public:
    explicit PaginaPreview(QWidget* parent = nullptr);
    void setPagina(const DocumentoPaginas* documento, int pagina);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const DocumentoPaginas* m_documento = nullptr;
    int m_pagina = -1;
    double m_zoom = 1.0;
};

// The preview window opens with the page's whole width in view: at the page's own size (100%)
// where the screen holds it, else at the zoom that fits the width. Beside the zoom list it
// offers the page's width and the whole page; the zoom (or the fit) and the window's placement
// are kept in the form's settings file for the next preview of its kind.
class TfoVisualizaPaginas : public QDialog {
    Q_OBJECT
    // The zoom as kept: a percentage ("100"), "L" (the page's width) or "P" (the whole page).
    Q_PROPERTY(QString Ajuste READ ajuste WRITE setAjuste)
public:
    using Formato = FormatoExportacao;

    explicit TfoVisualizaPaginas(QWidget* parent = nullptr);
    ~TfoVisualizaPaginas() override;

    // The document shown (not owned; it must outlive the preview or be replaced).
    void setDocumento(const DocumentoPaginas* documento);
    const DocumentoPaginas* documento() const { return m_documento; }
    void setTitulo(const QString& titulo);
    QString titulo() const { return m_titulo; }

    int folhas() const;
    void mostraFolha(int indice);
    double zoom() const;
    QString ajuste() const;
    void setAjuste(const QString& ajuste);
    // Fits the page's width, or the whole page, into the window (kept while it is resized).
    void AjustaLargura();
    void AjustaPagina();
    // Writes the pages in the format to the host file; throws std::runtime_error.
    void Exporta(Formato formato, const QString& hostArquivo) const;

    // The zoom the preview opens with on a screen of that width when nothing is kept: 1.0 when
    // the window holds the page at its own size, else the zoom that fits the page's width.
    static double ZoomInicial(int larguraTela, int larguraExtra);

public slots:
    // Asks for the printer, then prints every page on it; a failure goes to the error box.
    void Imprime();
    void Salva();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Modo { Zoom, Largura, Pagina };
    void atualiza();
    void aplicaZoom();
    // Width of the window around the page widget: margins, frame and the vertical scroll bar.
    int larguraExtra() const;
    void posicionaPrimeiraVez();
    Modo m_modo = Modo::Zoom;
    double m_zoomFixo = 1.0;
    bool m_posicionado = false;
    plat::FormStorage* JStoragePos = nullptr;
    plat::IniStorage* JStorageIniFile = nullptr;
    QToolButton* m_largura;
    QToolButton* m_pagina;

    const DocumentoPaginas* m_documento = nullptr;
    QString m_titulo;
    int m_folha = 0;
    PaginaPreview* RLReport1;
    QScrollArea* m_scroll;
    QLabel* m_lblFolha;
    QComboBox* m_zoom;
    QToolButton* m_primeira;
    QToolButton* m_anterior;
    QToolButton* m_proxima;
    QToolButton* m_ultima;
};
