#pragma once
// The events query `TfoConsOcorrenc`: a read-only registration screen on the events query,
// filtered by year, month, payroll type, employees and items typed by the user or picked.
//
// Rules besides the template's:
// - No insert, edit or delete: no "Cadastro" group, no F2 to F4, no double-click and no
//   title-click action; the search bar has no "Filtrar" box.
// - Opening empties the filter and lists the events of every employee, period and type.
// - F5 runs the query: each non-empty field restricts it; the employee and item fields hold one
//   code or the picker's list (each code between apostrophes, separated by commas) and list
//   the events of any of them. The rows come in the table's key order.
// - F6 and F11 empty the search and the year, month, type and employee fields (not the item
//   field) without querying; F9 lists the grid with "Fol-ImprimirCadOcorrenc".
#include "cadastro.h"
#include "ocorrencias.h"
#include "painelfiltros.h"

class QComboBox;
class QLineEdit;
class QToolButton;

const DescricaoCadastro& DescricaoConsOcorrenc();

// The query screen's work, without widgets.
class ConsOcorrencControle {
public:
    FiltroOcorrencias filtro;   // eFT_Ano, eFT_Mes, eCbxTipoFolha, eFT_CodFun, eFT_CodHisto
    ConsultaOcorrencias consulta{ConsultaOcorrencias::Tela::Consulta};

    // F5. A failed query is shown in the error box; false then.
    bool Consultar();
    // F6 and F11: every filter field but the item's emptied.
    void LimpaFiltros();
};

class TfoConsOcorrenc : public TfoTelaOcorrenc {
    Q_OBJECT
public:
    TfoConsOcorrenc();

    ConsOcorrencControle& consulta() { return m_o; }

    void Act_ConsultarExecute() override;
    void Act_LimpaFiltrosExecute() override;
    void Act_FiltrarExecute() override { Act_LimpaFiltrosExecute(); }
    void Act_AlterarExecute() override {}
    void DbGridTitleClick(int) override {}
    void BotaoPesquisaCodFuncClick();
    void BotaoPesquisaCodHistoClick();

    QLineEdit* eFT_CodHisto = nullptr;
    QToolButton* BotaoPesquisaCodFunc = nullptr;
    QToolButton* BotaoPesquisaCodHisto = nullptr;

protected:
    void AposAbrirTabelas() override;

private:
    void le();
    void mostra();

    ConsOcorrencControle m_o;
};
