#pragma once
// The month's payroll events ("OCORRENC.db") as the events entry and the events query see
// them, without widgets: the filter, the events query with its joins and captions, the key of
// an event row, the entry screen's table filter and the removal of calculated rows.
//
// Rules:
// - Every value that reaches SQL (the filter values of the events query, the period and
//   employee whose calculated rows are deleted) is a bound parameter, never SQL text.
// - An event row is listed only when its employee exists in "CADFUN.db" and its item in
//   "HISTFP.db"; its cost-centre description is empty when no cost centre has its CENTCUSTO.
// - A payroll-type field holds an item text ("F - Folha") or a bare letter ("F"); its code is
//   the first character either way.
// - Calculated rows (FLAG "*") of one employee, year, month and payroll type are deleted in one
//   statement under the employee's calculation lock; typed rows stay.
#include "data/db.h"
#include "data/controls/dbcontrols.h"
#include "domain/linhascalculadas.h"

#include <QString>
#include <QStringList>

// The key of an event row, in the table's key order.
struct ChaveOcorrencia {
    QString ano, mes, tipoFolha, hcodigo, codfun;
    bool operator==(const ChaveOcorrencia&) const = default;
    // The five key values for an exact search on the primary index.
    plat::FieldValues valores() const;
    // The key of the data set's current row.
    static ChaveOcorrencia DoRegistro(plat::DataSet& ds);
};

// The texts of the filter fields: year, month, payroll-type text, employee and, in the query
// screen, the item. The query screen's employee and item fields may hold the picker's list.
struct FiltroOcorrencias {
    QString ano, mes, tipoFolha, codFun, codHisto;
};

// The codes of a query-screen filter field: one code, or the picker's codes between
// apostrophes separated by commas; each piece loses its apostrophes and blanks. A field that
// holds only separators gives one empty code (it matches no row).
QStringList CodigosDoFiltro(const QString& texto);

// The events query `QConsultaOcorrencia` on the alias "Folha" with its eighteen captioned
// fields and its grid model. The entry screen compares the employee with one code and orders
// the rows by the key; the query screen takes lists of employees and items and orders its
// rows the same way.
class ConsultaOcorrencias {
public:
    enum class Tela { Cadastro, Consulta };
    explicit ConsultaOcorrencias(Tela tela);

    plat::Query QConsultaOcorrencia;
    plat::DataSource dsQConsultaOcorrencia;
    plat::DataSourceModel modelo;

    // Closes the query, rebuilds its text from the filter and opens it; the model is read again.
    // Errors of the data layer propagate with the query closed.
    void Executa(const FiltroOcorrencias& filtro);
    // F5 of both screens: Executa with a failed query shown in the error box (false then).
    bool Consulta(const FiltroOcorrencias& filtro);
    // Opens the query without rows (the fields are known, the grid stays empty).
    void AbreVazia();
    void Fecha();
    // The shown row with this key; -1 when none.
    int LinhaDaChave(const ChaveOcorrencia& chave) const;
    // The key of a shown row (all empty when there is no such row).
    ChaveOcorrencia ChaveDaLinha(int linha) const;

private:
    void abre(const QString& condicoes);
    Tela m_tela;
};

// The entry screen's F11 filter on the edited table: a predicate on each row, true for a row
// with an employee whose payroll type, year, month and employee equal the non-empty values.
struct FiltroTabelaOcorrencias {
    bool ativo = false;
    QString tipoFolha, ano, mes, codFun;
    static FiltroTabelaOcorrencias DoFiltro(const FiltroOcorrencias& f);
    bool aceita(plat::DataSet& ds) const;
};

// Deletes from "OCORRENC.db" on the alias "Folha" the rows marked FLAG "*" of the key's
// employee, year, month and payroll type (its item is ignored), with the calculation's record
// of them (calculadas::ApagaLinhasCalculadas: year, month and employee padded with leading
// zeros) inside the caller's write batch, under the employee's calculation lock (the
// caller's `trava`, else its own); a key without an employee deletes nothing. Returns how
// many went; errors of the data layer propagate.
int ApagaCalculados(const ChaveOcorrencia& periodo, const calculadas::TravaCalculo* trava = nullptr);
