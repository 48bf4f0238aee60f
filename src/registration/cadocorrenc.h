#pragma once
// The events entry screen `TfoCadOcorrenc`: a registration screen on "OCORRENC.db" whose grid
// shows the events query of one period, payroll type and employee (the filter, filled only by
// the program: the branch's current period when shown, then the period and employee chooser
// behind "Período"), and whose edit panel inserts, changes and deletes single event rows.
//
// Rules besides the template's:
// - F5 runs the events query with the filter; F6 also empties the four filter fields and drops
//   F11's table filter, without querying; F11 restricts the edited table to the filter (a
//   predicate on its rows) and then does F6. The grid changes only when the query runs (F5, a
//   confirmed choice, a save, a delete).
// - F2 presets the new row from the filter: employee (digits), payroll type (first character),
//   year and month. F3 and F4 find the grid row's event in the edited table by its five key
//   values, passing F11's filter; "Registro não encontrado!" when it is not there.
// - A save stores the employee's cost centre (empty for an unknown employee) and, in the same
//   write batch, deletes the calculated rows (FLAG "*") of the saved row's employee, year,
//   month and payroll type and, after an edit that changed those, of the former ones too;
//   the grid then stands on the saved row when the filter shows it, else on its first row.
// - A delete of a typed event (FLAG not "*") deletes the calculated rows of its employee,
//   period and type the same way; a calculated row goes alone.
// - Both wait for the employee's calculation lock: a calculation holding her on another
//   workstation commits first, else (past the busy timeout) the clerk is told and the typed
//   row stays pending.
// - An item the catalogue lacks is refused when the clerk leaves its edit and at "Gravar".
// - Every value that reaches SQL is a bound parameter.
#include "cadastro.h"
#include "ocorrencias.h"
#include "painelfiltros.h"

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

// The description of "OCORRENC.db" that both events screens share (fields, lookups,
// titles and list permission), under a class and window name.
DescricaoCadastro DescricaoOcorrencias(const QString& classe, const QString& janela);
// "Histórico não cadastrado: 999", refusing an event's item the catalogue lacks.
QString MsgHistoricoNaoCadastrado(const QString& item);
// The entry screen's member description.
const DescricaoCadastro& DescricaoCadOcorrenc();

// The entry screen's own work, without widgets, beside the template's controller.
class CadOcorrencControle {
public:
    explicit CadOcorrencControle(CadastroControle& c);

    CadastroControle& cadastro;
    FiltroOcorrencias filtro;                    // eFT_Ano, eFT_Mes, eCbxTipoFolha, eFT_CodFun
    ConsultaOcorrencias consulta{ConsultaOcorrencias::Tela::Cadastro};
    FiltroTabelaOcorrencias filtroTabela;        // F11's, until F6

    // Showing: year, month and type of the branch record as the data module last read it.
    void PeriodoAtual();
    // F5. A failed query is shown in the error box; false then.
    bool Consultar();
    // F6's own part: the four filter fields emptied, the table filter dropped.
    void LimpaFiltros();
    // F11: the table filter from the filter fields, then F6's part.
    void Filtrar();
    // Puts the edited table on the event of the key when it is there and passes the table
    // filter.
    bool Localiza(const ChaveOcorrencia& chave);
    // F2: the new row's period, type and employee from the filter.
    void PreparaInsercao();
    // F3 found the row: its key as it was, for the save.
    void InicioAlteracao();
    // The refusal of a row whose key another event holds already (an insert, or an edit that
    // moved its key there), naming the item, the employee and the period; empty otherwise.
    QString ChaveRepetida();
    // Whether the catalogue ("HISTFP.db") holds the item; an empty code is none.
    bool ItemCadastrado(const QString& item);
    // Before the post: the cost centre of the row's employee; the row's key is kept.
    void AntesGravar();
    // The post or delete in one write batch with the deletes of the calculated rows of the
    // saved (and former) employee and period, or of a deleted typed event's, under each
    // employee's calculation lock (calculadas::TravaCalculo): a calculation of hers open on
    // another workstation ends first. Errors propagate with the batch undone.
    void GravaNoLote(CadastroControle::Operacao op, const std::function<void()>& faz);
    // After a successful post: the box of MsgCalculoDesfeito once, then the query runs; the grid
    // row of the saved event, -1 when the grid does not show it. Errors are shown.
    int AposGravar();
    // Before a delete: the row about to go.
    void AntesExcluir();
    // After the delete: as after a post, the box, then the query.
    void AposExcluir();
    // The text that tells the clerk which employees the last change took the calculation from
    // (by code and name, with the period), so that a payslip is not printed without their INSS
    // and net; "" when it took none.
    QString MsgCalculoDesfeito() const;

private:
    void AvisaCalculoDesfeito();

    std::optional<ChaveOcorrencia> m_chaveAnterior;
    std::vector<ChaveOcorrencia> m_desfeitos;   // whose calculated rows the last change deleted
    ChaveOcorrencia m_chaveGravada;
    ChaveOcorrencia m_chaveExcluida;
    bool m_excluidaCalculada = false;
};

class TfoCadOcorrenc : public TfoTelaOcorrenc {
    Q_OBJECT
public:
    TfoCadOcorrenc();

    CadOcorrencControle& ocorrencias() { return m_o; }

    // Each time the window is shown: the branch's period, then "Período" (after the show).
    void FormShow();
    void BotaoPesquisaClick();
    void Act_ConsultarExecute() override;
    void Act_LimpaFiltrosExecute() override;
    void Act_FiltrarExecute() override;
    void Act_AlterarExecute() override;
    void Act_ExcluirExecute() override;

    QPushButton* BotaoPesquisa = nullptr;

protected:
    void AposAbrirTabelas() override;
    void AposInserir() override;
    void AposAlterar() override;
    bool AntesGravar() override;
    void AposGravar() override;
    void AposExcluir() override;
    void showEvent(QShowEvent* e) override;

private:
    void mostraFiltro();
    // The grid row's event in the edited table, or the message; false when not found.
    bool localizaLinhaAtual();

    CadOcorrencControle m_o;
};
