#pragma once
// The generic grid listing: the user arranges the grid's columns in a layout dialog
// (stored per screen in DirRelCfg), then the rows are printed as a text report.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/datagrid.h"

class QAbstractItemModel;

// The page engine steps the listing drives. The process-wide page state (PaginaAtual,
// LinhaAtual, TamanhoPagina, LarguraPagina, LinhasPorPagina, TipoImpressao, ...) is in G().
class MotorImpressao {
public:
    virtual ~MotorImpressao() = default;
    virtual void EscolheImpressao() = 0;
    // False when the output could not be opened (the engine has said why).
    virtual bool AbreImpressao() = 0;
    virtual void LimpaPagina() = 0;
    // Leaves G().LinhaAtual on the dash line.
    virtual void CabecalhoPadrao(const QString& titulo, const QString& subtitulo) = 0;
    virtual void EscreveTexto(int linha, int coluna, const QString& texto) = 0;
    virtual void DescarregaPagina() = 0;
    // Closes the output and hands it to the chosen destination.
    virtual void FechaImpressao() = 0;
    // Closes the output without handing it over (after an error, also one raised by
    // FechaImpressao itself: an output already closed stays closed).
    virtual void DescartaImpressao() = 0;
    // Moves the buffer lines linhas+1.. up to line 1 (the page engine's DeslocaPagina).
    virtual void DeslocaPagina(int linhas);
};

// The process's page engine (impressao.h) behind this interface; derive from it to replace
// one step (a test answering the destination dialog).
class MotorPaginas : public MotorImpressao {
public:
    void EscolheImpressao() override;
    bool AbreImpressao() override;
    void LimpaPagina() override;
    void CabecalhoPadrao(const QString& titulo, const QString& subtitulo) override;
    void EscreveTexto(int linha, int coluna, const QString& texto) override;
    void DescarregaPagina() override;
    void FechaImpressao() override;
    void DescartaImpressao() override;
};

// The engine the three-argument RelatorioPadrao uses (not owned); the page engine unless
// another is installed (tests).
void setMotorImpressao(MotorImpressao* motor);
MotorImpressao* motorImpressao();

// Cells per buffer line: nothing is written beyond it.
constexpr int kLarguraBuffer = 300;

// One printed column: its title (upper case), its source column and its cell position.
struct ColunaListagem {
    QString titulo;
    int colunaOrigem = -1;
    int posicao = 1;
};
// The visible columns at their positions: the first at 1, each next one further right
// by the previous width in pixels / 6; a column starting beyond the buffer is left out.
//
// With a page width (LarguraPagina), the columns chosen are fitted into it: when they are
// wider, each one gives up room in proportion to what it has beyond its title (and at least
// eight cells), so that a narrow column ticked last still prints; one that does not fit even
// so is left out and its title (as the grid shows it) goes to deFora.
std::vector<ColunaListagem> PosicoesColunas(const std::vector<plat::GridColumn>& colunas, const QAbstractItemModel* modelo,
                                            int larguraPagina = 0, QStringList* deFora = nullptr);
// The warning before a listing whose chosen columns do not all fit the page.
QString MsgColunasForaDaPagina(const QStringList& deFora, int larguraPagina);

// DirRelCfg + nome + ".cfg".
QString ArquivoLayoutRelatorio(const QString& nome);
// The columns the layout dialog starts from. A missing or unreadable file, or one naming
// fields the model lacks, is replaced by the grid's current columns.
std::vector<plat::GridColumn> ColunasLayoutRelatorio(const plat::DataGrid* grid, const QString& nome);

// The page loop of the listing: from the first row to the last, a standard header with
// the column titles whenever the page is full, then the row's display texts.
// progresso gets the rows done.
void EscreveListagem(MotorImpressao& motor, const QString& titulo, const std::vector<ColunaListagem>& colunas,
                     QAbstractItemModel* modelo, const std::function<void(int)>& progresso = {});

// The layout dialog (caption "Aguarde o procedimento...").
class TfoLayoutRelatorio : public QDialog {
    Q_OBJECT
public:
    enum Resultado { Cancelado, Confirmado, Restaurado };
    TfoLayoutRelatorio(QAbstractItemModel* modelo, const std::vector<plat::GridColumn>& colunas, QWidget* parent = nullptr);
    Resultado resultado() const { return m_resultado; }
    std::vector<plat::GridColumn> colunas() const;
    plat::DataGrid* DbGridLayout;

    void BotaoConfirmarClick();
    void BotaoCancelarClick();
    void BotaoRestaurarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolheColunas();
    Resultado m_resultado = Cancelado;
    class QToolButton* m_seta;
};

// Applies the dialog's outcome to the layout file: Confirmado saves the columns,
// Restaurado deletes the file, Cancelado leaves it.
void AplicaLayoutRelatorio(TfoLayoutRelatorio::Resultado r, const QString& nome, const std::vector<plat::GridColumn>& colunas);

// Lists the grid's rows with the installed engine; errors are shown by the routine.
void RelatorioPadrao(const QString& titulo, plat::DataGrid* grid, const QString& nomeLayout);
void RelatorioPadrao(const QString& titulo, plat::DataGrid* grid, const QString& nomeLayout, MotorImpressao& motor);
