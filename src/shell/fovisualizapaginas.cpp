/*
 * Shows a document page by page in a zoomable window and sends it to a printer or a file. The
 * window keeps a sheet index and a zoom mode: changes of sheet end in atualiza, changes of mode or
 * of a fitted window's size in aplicaZoom, and these two bring the page widget and the toolbar up
 * to date. Drawing is left to the document's pinta, which serves the screen, the printer and the
 * PDF alike, given only a different rectangle. Failures in printing and saving travel as
 * exceptions up to Imprime and Salva, which show them.
 */
#include "fovisualizapaginas.h"

#include "layouts.h"
#include "relatorios_saida.h"
#include "platform/formstorage.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/savedialog.h"
#include "platform/printing.h"
#include "platform/safefile.h"
#include "platform/textpages.h"
#include "platform/winpath.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// Paints every page on its own sheet of the device, which starts at the paper's corner.
void pintaTodas(const DocumentoPaginas& documento, QPainter& painter, QPagedPaintDevice& device)
{
    // Only the size of the full sheet is used, in device pixels; the caller must have set the page
    // layout and resolution before.
    const QRectF full = device.pageLayout().fullRectPixels(device.logicalDpiX());
    for (int i = 0; i < documento.paginas(); ++i) {
        // The painter's begin() has already opened the first sheet, so a new one is asked for only
        // between pages and no blank sheet follows the last.
        if (i > 0) device.newPage();
        documento.pinta(painter, QRectF(QPointF(0, 0), full.size()), i);
    }
}
} // namespace

void DocumentoPaginas::imprime(QPrinter& printer) const
{
    // Replaces whatever paper and orientation the printer was configured with. setFullPage then
    // puts the painter's origin on the paper's corner, as pintaTodas expects; both must precede
    // begin().
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("Não foi possível iniciar a impressão");
    pintaTodas(*this, painter, printer);
    painter.end();
}

void GravaPdfDocumento(const DocumentoPaginas& documento, const QString& hostArquivo, const QString& titulo)
{
    const std::string erro = (QStringLiteral("Não foi possível gravar ") + plat::shownPath(hostArquivo)).toStdString();
    // Painted into a hidden file beside the final one: a full disk shows at the commit and the
    // previous file stays.
    plat::SafeFile saida(hostArquivo);
    {
        // The inner block ends the painter and the PDF writer before commit(), so the file is
        // complete when it takes its final name.
        QPdfWriter pdf(saida.device());
        pdf.setTitle(titulo);
        // Sets the pixel grid from which pintaTodas takes the sheet's size.
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) throw std::runtime_error(erro);
        pintaTodas(documento, painter, pdf);
        painter.end();
    }
    saida.commit();
}

PaginaPreview::PaginaPreview(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before painting, so paintEvent must cover the whole
    // widget, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes the pointer and index as they come; paintEvent checks the range and draws an empty white
// sheet for a null document or an index outside it.
void PaginaPreview::setPagina(const DocumentoPaginas* documento, int pagina)
{
    m_documento = documento;
    m_pagina = pagina;
    update();
}

void PaginaPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    // The scroll area does not resize its widget by itself, so the new zoom has to set the size
    // here.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PaginaPreview::sizeHint() const
{
    // The 16 is the 8 pixel border on each side that paintEvent leaves around the sheet. It does
    // not scale with the zoom, and ZoomInicial, posicionaPrimeiraVez and aplicaZoom count on the
    // same figure.
    return QSize(qRound(plat::textsheet::kWidth * m_zoom) + 16, qRound(plat::textsheet::kHeight * m_zoom) + 16);
}

void PaginaPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRectF folha(8, 8, plat::textsheet::kWidth * m_zoom, plat::textsheet::kHeight * m_zoom);
    // The shadow: shifted by 3 pixels, it stays within the 8 pixel border.
    p.fillRect(folha.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(folha, Qt::white);
    if (m_documento && m_pagina >= 0 && m_pagina < m_documento->paginas()) m_documento->pinta(p, folha, m_pagina);
}

TfoVisualizaPaginas::TfoVisualizaPaginas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foVisualizaPaginas"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* barra = new QHBoxLayout;
    // Each call appends to the bar, so the order of the calls is the order on the screen.
    auto botao = [&](const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barra->addWidget(b);
        return b;
    };
    m_primeira = botao(QStringLiteral("|<"), QStringLiteral("Primeira página"));
    m_anterior = botao(QStringLiteral("<"), QStringLiteral("Página anterior"));
    m_lblFolha = new QLabel(this);
    barra->addWidget(m_lblFolha);
    m_proxima = botao(QStringLiteral(">"), QStringLiteral("Próxima página"));
    m_ultima = botao(QStringLiteral(">|"), QStringLiteral("Última página"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cbxZoom"));
    // The data is the zoom factor, computed as percent / 100.0 just as setAjuste does, so that
    // findData in aplicaZoom meets the identical number.
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Row 2 is 100%, in step with the initial m_zoomFixo of 1.0.
    m_zoom->setCurrentIndex(2);
    barra->addWidget(m_zoom);
    m_largura = botao(QStringLiteral("Largura da página"), QStringLiteral("Ajustar a largura da página à janela"));
    m_largura->setObjectName(QStringLiteral("BtnLarguraPagina"));
    m_pagina = botao(QStringLiteral("Página inteira"), QStringLiteral("Mostrar a página inteira na janela"));
    m_pagina->setObjectName(QStringLiteral("BtnPaginaInteira"));
    // A click on a checkable button flips it by itself; aplicaZoom then sets both from the mode,
    // so clicking the active fit again does not switch it off.
    for (QToolButton* b : {m_largura, m_pagina}) b->setCheckable(true);
    barra->addStretch();
    auto* imprimir = botao(QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
    imprimir->setObjectName(QStringLiteral("BtnImprimir"));
    auto* salvar = botao(QStringLiteral("Salvar"), QStringLiteral("Salvar o relatório em arquivo"));
    salvar->setObjectName(QStringLiteral("BtnSalvar"));
    auto* fechar = botao(QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"));
    fechar->setObjectName(QStringLiteral("BtnFechar"));

    RLReport1 = new PaginaPreview;
    RLReport1->setObjectName(QStringLiteral("RLReport1"));
    m_scroll = new QScrollArea(this);
    // The scroll area takes ownership of the page widget, which was created without a parent.
    m_scroll->setWidget(RLReport1);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_scroll, 1);
    resize(900, 700);

    // The handlers may ask for a sheet before the first or after the last: the page keys work even
    // where the buttons are disabled, and mostraFolha brings the index into range.
    connect(m_primeira, &QToolButton::clicked, this, [this] { mostraFolha(0); });
    connect(m_anterior, &QToolButton::clicked, this, [this] { mostraFolha(m_folha - 1); });
    connect(m_proxima, &QToolButton::clicked, this, [this] { mostraFolha(m_folha + 1); });
    connect(m_ultima, &QToolButton::clicked, this, [this] { mostraFolha(folhas() - 1); });
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, this,
            [this] { mostraFolha(m_folha + 1); });
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, this,
            [this] { mostraFolha(m_folha - 1); });
    connect(m_zoom, &QComboBox::activated, this, [this] {
        m_modo = Modo::Zoom;
        m_zoomFixo = m_zoom->currentData().toDouble();
        aplicaZoom();
    });
    connect(m_largura, &QToolButton::clicked, this, &TfoVisualizaPaginas::AjustaLargura);
    connect(m_pagina, &QToolButton::clicked, this, &TfoVisualizaPaginas::AjustaPagina);
    connect(imprimir, &QToolButton::clicked, this, &TfoVisualizaPaginas::Imprime);
    connect(salvar, &QToolButton::clicked, this, &TfoVisualizaPaginas::Salva);
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    // Both calls reach into the widgets made above, so they come last. Without a document the
    // label reads "Página 0 de 0".
    aplicaZoom();
    atualiza();
}

int TfoVisualizaPaginas::larguraExtra() const
{
    // The page widget sits in the scroll area's viewport, beside the vertical scroll bar that
    // a page taller than the window brings.
    const QMargins m = layout()->contentsMargins();
    // The 2 spare pixels cover the one that aplicaZoom holds back, so a window sized with this
    // width fits the page at no less than the intended zoom.
    return m.left() + m.right() + 2 * m_scroll->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) + 2;
}

// If the sheet were 800 wide and larguraExtra 40, a screen of 1000 would hold 800 + 16 + 40 = 856
// and give 1.0, while one of 640 would give (640 - 40 - 16) / 800 = 0.73. The result never falls
// below 0.1, the lower limit of aplicaZoom.
double TfoVisualizaPaginas::ZoomInicial(int larguraTela, int larguraExtra)
{
    const double pagina = plat::textsheet::kWidth + 16;
    if (pagina + larguraExtra <= larguraTela) return 1.0;
    return std::max(0.1, (larguraTela - larguraExtra - 16) / plat::textsheet::kWidth);
}

void TfoVisualizaPaginas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first showing places the window; later ones leave it where the user put it.
    if (!m_posicionado) posicionaPrimeiraVez();
}

void TfoVisualizaPaginas::posicionaPrimeiraVez()
{
    m_posicionado = true;
    // The form's name is its kind's: the text preview and the payslip keep their own.
    JStoragePos->storedProps = {objectName() + QStringLiteral(".Ajuste")};
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    // A stored Width for this form's name means a placement was kept, so the computed size below
    // must not replace it. Only the zoom is worked out again for the restored window.
    if (plat::fileExists(JStorageIniFile->fileName) &&
        plat::IniFile(JStorageIniFile->fileName).valueExists(objectName(), QStringLiteral("Width"))) {
        layout()->activate();
        aplicaZoom();
        return;
    }
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    // The window's frame is not known before it is shown; leave room for a title bar.
    const int moldura = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    // The layout has to be applied before measuring, or the scroll area's height would be out of
    // date.
    layout()->activate();
    const int extra = larguraExtra();
    // Height taken by everything but the scroll area: the toolbar, margins and spacing.
    const int acima = height() - m_scroll->height();
    const double z = ZoomInicial(area.width() - 8, extra);
    // Rounded up, so that a fraction of a pixel does not cost the page its full width; the height
    // below is cut to the screen and the rest of the page is scrolled.
    const int largura = std::min(area.width() - 8, int(std::ceil(plat::textsheet::kWidth * z)) + 16 + extra);
    const int altura = std::min(area.height() - moldura, int(std::ceil(plat::textsheet::kHeight * z)) + 16 + acima + 2 * m_scroll->frameWidth());
    resize(largura, altura);
    // Centres the window together with its title bar: with a height of 700 and 40 for the frame,
    // the top goes 370 above the centre of the screen.
    move(area.center() - QPoint(largura / 2, (altura + moldura) / 2));
    // A page that had to shrink opens in the width fit, so it follows the window when resized; one
    // shown at 100% stays at 100%.
    if (z < 1.0) m_modo = Modo::Largura;
    else { m_modo = Modo::Zoom; m_zoomFixo = 1.0; }
    layout()->activate();
    aplicaZoom();
}

void TfoVisualizaPaginas::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A fixed percentage does not depend on the window; the two fits do.
    if (m_modo != Modo::Zoom) aplicaZoom();
}

void TfoVisualizaPaginas::AjustaLargura()
{
    m_modo = Modo::Largura;
    aplicaZoom();
}

void TfoVisualizaPaginas::AjustaPagina()
{
    m_modo = Modo::Pagina;
    aplicaZoom();
}

// The one place where the mode becomes a zoom factor; it then brings the two fit buttons and the
// zoom list into line with it. It reads the scroll area's current size, so pending layout changes
// must be applied first.
void TfoVisualizaPaginas::aplicaZoom()
{
    double z = m_zoomFixo;
    const int quadro = 2 * m_scroll->frameWidth();
    const double largura = m_scroll->width() - quadro - 16 - 1;
    if (m_modo == Modo::Largura) {
        // Room for the vertical scroll bar is set aside even when none is showing, so its
        // appearance does not narrow the space the page was fitted to.
        z = (largura - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll)) / plat::textsheet::kWidth;
    } else if (m_modo == Modo::Pagina) {
        const double altura = m_scroll->height() - quadro - 16 - 1;
        // The tighter side decides: if the width allows 0.9 and the height 0.6, the whole page
        // fits at 0.6.
        z = std::min(largura / plat::textsheet::kWidth, altura / plat::textsheet::kHeight);
    }
    // The same limits as the 10 to 400 percent that setAjuste accepts.
    z = std::clamp(z, 0.1, 4.0);
    RLReport1->setZoom(z);
    m_largura->setChecked(m_modo == Modo::Largura);
    m_pagina->setChecked(m_modo == Modo::Pagina);
    const QSignalBlocker b(m_zoom);
    // A fit selects no row even if its zoom equals a listed one. A fixed 0.75 finds row 1, while a
    // kept 1.1 finds none and shows as "110%".
    const int i = m_modo == Modo::Zoom ? m_zoom->findData(z) : -1;
    m_zoom->setCurrentIndex(i);
    // A fitted or kept zoom that is not in the list still says what it is.
    m_zoom->setPlaceholderText(QStringLiteral("%1%").arg(qRound(z * 100)));
}

QString TfoVisualizaPaginas::ajuste() const
{
    switch (m_modo) {
    case Modo::Largura: return QStringLiteral("L");
    case Modo::Pagina: return QStringLiteral("P");
    case Modo::Zoom: break;
    }
    // Rounded to a whole percentage that setAjuste can read back: 1.25 is kept as "125".
    return QString::number(qRound(m_zoomFixo * 100));
}

// Text that is neither "L", "P" nor a number from 10 to 400 changes nothing, so an empty or
// damaged setting keeps the current zoom.
void TfoVisualizaPaginas::setAjuste(const QString& ajuste)
{
    bool ok = false;
    const int pct = ajuste.toInt(&ok);
    if (ajuste == QLatin1String("L")) m_modo = Modo::Largura;
    else if (ajuste == QLatin1String("P")) m_modo = Modo::Pagina;
    else if (ok && pct >= 10 && pct <= 400) { m_modo = Modo::Zoom; m_zoomFixo = pct / 100.0; }
    else return;
    aplicaZoom();
}

TfoVisualizaPaginas::~TfoVisualizaPaginas() = default;

void TfoVisualizaPaginas::setDocumento(const DocumentoPaginas* documento)
{
    m_documento = documento;
    // A new document may have fewer sheets, so browsing starts again at the first.
    m_folha = 0;
    atualiza();
}

void TfoVisualizaPaginas::setTitulo(const QString& titulo)
{
    m_titulo = titulo;
    setWindowTitle(titulo);
}

int TfoVisualizaPaginas::folhas() const { return m_documento ? m_documento->paginas() : 0; }

double TfoVisualizaPaginas::zoom() const { return RLReport1->zoom(); }

void TfoVisualizaPaginas::mostraFolha(int indice)
{
    // With five sheets, 5 becomes 4 and -1 becomes 0. The inner max keeps the upper limit at 0 for
    // an empty document, since std::clamp needs limits in order.
    m_folha = std::clamp(indice, 0, std::max(0, folhas() - 1));
    atualiza();
}

// m_folha counts from 0 and the label from 1. Without sheets the page widget gets no document and
// all four buttons go off, as neither 0 > 0 nor 1 < 0 holds.
void TfoVisualizaPaginas::atualiza()
{
    const int n = folhas();
    RLReport1->setPagina(n > 0 ? m_documento : nullptr, m_folha);
    m_lblFolha->setText(QStringLiteral("Página %1 de %2").arg(n > 0 ? m_folha + 1 : 0).arg(n));
    m_primeira->setEnabled(m_folha > 0);
    m_anterior->setEnabled(m_folha > 0);
    m_proxima->setEnabled(m_folha + 1 < n);
    m_ultima->setEnabled(m_folha + 1 < n);
}

void TfoVisualizaPaginas::Exporta(Formato formato, const QString& hostArquivo) const
{
    if (!m_documento) throw std::runtime_error("Nenhum documento para gravar");
    m_documento->exporta(formato, hostArquivo, m_titulo);
}

void TfoVisualizaPaginas::Imprime()
{
    // An empty document would still come out of the printer as a blank sheet.
    if (folhas() == 0 || !plat::choosePrinter(this)) return;
    try {
        QPrinter printer(QPrinter::HighResolution);
        plat::configurePrinter(printer);
        printer.setDocName(m_titulo);
        m_documento->imprime(printer);
    } catch (const std::exception& e) {
        plat::showError(QString::fromStdString(e.what()));
    }
}

// The text of the chosen filter leads back to its format, so the four texts must stay distinct.
void TfoVisualizaPaginas::Salva()
{
    struct Filtro { QString texto; Formato formato; QString ext; };
    const Filtro filtros[] = {
        {QStringLiteral("Formato RichText (*.rtf)"), Formato::RichText, QStringLiteral(".rtf")},
        {QStringLiteral("Página da Web (*.html)"), Formato::PaginaWeb, QStringLiteral(".html")},
        {QStringLiteral("Documento PDF (*.pdf)"), Formato::Pdf, QStringLiteral(".pdf")},
        {QStringLiteral("Planilha Excel (*.xlsx)"), Formato::Planilha, QStringLiteral(".xlsx")},
    };
    QStringList textos;
    for (const auto& f : filtros) textos << f.texto;
    // Entry 2, PDF, is offered first; the dialog receives the address of this text and the loop
    // below reads it afterwards.
    QString escolhido = textos.at(2);
    QString arquivo = plat::askSaveFile(this, QStringLiteral("Salvar como"), QStringLiteral("C:\\"),
                                        TituloParaArquivo(m_titulo, false), textos, &escolhido);
    if (arquivo.isEmpty()) return;
    for (const auto& f : filtros) {
        if (f.texto != escolhido) continue;
        // "rel.PDF" stays as it is, "rel" becomes "rel.pdf" and "rel.txt" becomes "rel.txt.pdf".
        if (!arquivo.endsWith(f.ext, Qt::CaseInsensitive)) arquivo += f.ext;
        try {
            Exporta(f.formato, arquivo);
        } catch (const std::exception& e) {
            plat::showError(QString::fromStdString(e.what()));
        }
    }
}
