#pragma once
// The graphic preview of a text report: its pages on A4 sheets, browsed, printed or
// exported to PDF, HTML, RTF or a spreadsheet.
#include "relatorios_saida.h"

#include <QDialog>
#include <QWidget>
#include <vector>

class QLabel;
class QComboBox;
class QScrollArea;
class QToolButton;
namespace plat { struct TextSheet; }

// Draws one sheet of the preview at the chosen zoom.
class PaginaPreview : public QWidget {
    Q_OBJECT
public:
    explicit PaginaPreview(QWidget* parent = nullptr);
    void setSheet(const plat::TextSheet* sheet);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const plat::TextSheet* m_sheet = nullptr;
    double m_zoom = 1.0;
};

class TfoImprimeRelTxtGrafico : public QDialog {
    Q_OBJECT
public:
    enum class Formato { RichText, PaginaWeb, Pdf, Planilha };

    explicit TfoImprimeRelTxtGrafico(QWidget* parent = nullptr);
    ~TfoImprimeRelTxtGrafico() override;

    // Empties the page table and fills it from the report file.
    void CarregaArquivo(const QString& arquivoWin);
    void setTitulo(const QString& titulo);
    const std::vector<PaginaRelatorio>& paginas() const { return JvMemoryData1; }

    int folhas() const;
    int folhaAtual() const { return m_folha; }
    void mostraFolha(int indice);
    // Writes the pages in the format to the host file; throws std::runtime_error.
    void Exporta(Formato formato, const QString& hostArquivo) const;

private slots:
    void Imprime();
    void Salva();

private:
    void atualiza();

    std::vector<PaginaRelatorio> JvMemoryData1;
    std::vector<plat::TextSheet> m_sheets;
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
