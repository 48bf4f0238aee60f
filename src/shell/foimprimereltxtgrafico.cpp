#include "foimprimereltxtgrafico.h"

#include "globais.h"
#include "platform/messages.h"
#include "platform/textpages.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

PaginaPreview::PaginaPreview(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaginaPreview::setSheet(const plat::TextSheet* sheet)
{
    m_sheet = sheet;
    update();
}

void PaginaPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PaginaPreview::sizeHint() const
{
    return QSize(qRound(plat::textsheet::kWidth * m_zoom) + 16, qRound(plat::textsheet::kHeight * m_zoom) + 16);
}

void PaginaPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRectF folha(8, 8, plat::textsheet::kWidth * m_zoom, plat::textsheet::kHeight * m_zoom);
    p.fillRect(folha.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(folha, Qt::white);
    if (m_sheet) plat::paintTextSheet(p, folha, *m_sheet);
}

TfoImprimeRelTxtGrafico::TfoImprimeRelTxtGrafico(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foImprimeRelTxtGrafico"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* barra = new QHBoxLayout;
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
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoom->setCurrentIndex(3);
    barra->addWidget(m_zoom);
    barra->addStretch();
    auto* imprimir = botao(QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
    auto* salvar = botao(QStringLiteral("Salvar"), QStringLiteral("Salvar o relatório em arquivo"));
    auto* fechar = botao(QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"));

    RLReport1 = new PaginaPreview;
    RLReport1->setObjectName(QStringLiteral("RLReport1"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(RLReport1);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_scroll, 1);
    resize(900, 760);

    connect(m_primeira, &QToolButton::clicked, this, [this] { mostraFolha(0); });
    connect(m_anterior, &QToolButton::clicked, this, [this] { mostraFolha(m_folha - 1); });
    connect(m_proxima, &QToolButton::clicked, this, [this] { mostraFolha(m_folha + 1); });
    connect(m_ultima, &QToolButton::clicked, this, [this] { mostraFolha(folhas() - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this] { RLReport1->setZoom(m_zoom->currentData().toDouble()); });
    connect(imprimir, &QToolButton::clicked, this, &TfoImprimeRelTxtGrafico::Imprime);
    connect(salvar, &QToolButton::clicked, this, &TfoImprimeRelTxtGrafico::Salva);
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
    RLReport1->setZoom(m_zoom->currentData().toDouble());
    atualiza();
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
    m_sheets = plat::layoutTextSheets(PaginasTexto(JvMemoryData1));
    m_folha = 0;
    atualiza();
}

void TfoImprimeRelTxtGrafico::setTitulo(const QString& titulo)
{
    m_titulo = titulo;
    setWindowTitle(titulo);
}

int TfoImprimeRelTxtGrafico::folhas() const { return static_cast<int>(m_sheets.size()); }

void TfoImprimeRelTxtGrafico::mostraFolha(int indice)
{
    m_folha = std::clamp(indice, 0, std::max(0, folhas() - 1));
    atualiza();
}

void TfoImprimeRelTxtGrafico::atualiza()
{
    const int n = folhas();
    RLReport1->setSheet(n > 0 ? &m_sheets[m_folha] : nullptr);
    m_lblFolha->setText(QStringLiteral("Página %1 de %2").arg(n > 0 ? m_folha + 1 : 0).arg(n));
    m_primeira->setEnabled(m_folha > 0);
    m_anterior->setEnabled(m_folha > 0);
    m_proxima->setEnabled(m_folha + 1 < n);
    m_ultima->setEnabled(m_folha + 1 < n);
}

void TfoImprimeRelTxtGrafico::Exporta(Formato formato, const QString& hostArquivo) const
{
    const auto paginas = PaginasTexto(JvMemoryData1);
    switch (formato) {
    case Formato::RichText: plat::writeTextRtf(hostArquivo, paginas); break;
    case Formato::PaginaWeb: plat::writeTextHtml(hostArquivo, m_titulo, paginas); break;
    case Formato::Pdf: plat::writeTextPdf(hostArquivo, m_titulo, paginas); break;
    case Formato::Planilha: plat::writeTextXlsx(hostArquivo, m_titulo, paginas); break;
    }
}

void TfoImprimeRelTxtGrafico::Imprime()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_titulo);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    try {
        plat::printTextPages(printer, PaginasTexto(JvMemoryData1));
    } catch (const std::exception& e) {
        plat::showError(QString::fromStdString(e.what()));
    }
}

void TfoImprimeRelTxtGrafico::Salva()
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
    QString escolhido = textos.at(2);
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString arquivo = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar como"), QDir(pasta).filePath(TituloParaArquivo(m_titulo, false)),
        textos.join(QStringLiteral(";;")), &escolhido);
    if (arquivo.isEmpty()) return;
    for (const auto& f : filtros) {
        if (f.texto != escolhido) continue;
        if (!arquivo.endsWith(f.ext, Qt::CaseInsensitive)) arquivo += f.ext;
        try {
            Exporta(f.formato, arquivo);
        } catch (const std::exception& e) {
            plat::showError(QString::fromStdString(e.what()));
        }
    }
}
