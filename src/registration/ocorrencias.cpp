/*
 * Turns the filter texts of the events screens into one joined query and keeps its grid model in
 * step with it. Executa collects the conditions as text and the values as parameters, then abre
 * puts the conditions between the fixed SELECT and ORDER BY, opens the query and refreshes the
 * model. Row keys come either from a data set's current record or from the grid model, and both
 * are compared as five texts. The table filter tests single records without SQL, and the removal
 * of calculated rows is handed to the calculadas functions.
 */
#include "ocorrencias.h"

#include "platform/messages.h"
#include "schema/codigos.h"
#include "schema/formatograde.h"
#include "domain/linhascalculadas.h"

namespace {
const QString kAliasFolha = QStringLiteral("Folha");

// The query's fields in their order, with the grid captions.
const std::pair<const char*, const char*> kCamposConsulta[] = {
    {"OCORRANO", "Ano"},
    {"OCORRMES", "Mês"},
    {"TIPOFOLHA", "Tipo Folha"},
    {"HCODIGO", "Cod Historico"},
    {"HNOME", "Desc. Histórico"},
    {"CODFUN", "Cod. Funcionário"},
    {"NOME", "Nome Funcionário"},
    {"REFER", "Refer"},
    {"VALOR", "Valor"},
    {"CENTCUSTO", "Cod. Centro Custo"},
    {"DESC_CUSTO", "Desc. Centro Custo"},
    {"FLAG", "Flag"},
    {"DT_INIFERI", "Data Iníco Férias"},
    {"DT_FINFERI", "Data Fim Férias"},
    {"DT_IGOZFER", "Data Inicio Goza Férias"},
    {"DT_FGOZFER", "Data Fim Goza Férias"},
    {"DT_IABOFER", "Data Inicio Abono"},
    {"DT_FABOFER", "Data Fim Abono"},
};

// CODFUN and HCODIGO exist in more than one joined table, so the columns are qualified. The text
// stops before any WHERE, which lets abre append conditions or nothing.
const char* const kSelect =
    " SELECT Ocorrenc.OCORRANO, Ocorrenc.OCORRMES, Ocorrenc.TIPOFOLHA, Ocorrenc.HCODIGO, Histfp.HNOME,"
    " Ocorrenc.CODFUN, Cadfun.NOME, Ocorrenc.REFER, Ocorrenc.VALOR, Ocorrenc.CENTCUSTO, Centcust.DESC_CUSTO,"
    " Ocorrenc.FLAG, Ocorrenc.DT_INIFERI, Ocorrenc.DT_FINFERI, Ocorrenc.DT_IGOZFER, Ocorrenc.DT_FGOZFER,"
    " Ocorrenc.DT_IABOFER, Ocorrenc.DT_FABOFER"
    " FROM \"OCORRENC.db\" Ocorrenc"
    " INNER JOIN \"CADFUN.db\" Cadfun ON (Cadfun.CODFUN = Ocorrenc.CODFUN)"
    " INNER JOIN \"HISTFP.db\" Histfp ON (Histfp.HCODIGO = Ocorrenc.HCODIGO)"
    " LEFT OUTER JOIN \"CENTCUST.db\" Centcust ON (Centcust.COD_CCUSTO = Ocorrenc.CENTCUSTO) ";

const char* const kOrdem =
    " ORDER BY Ocorrenc.OCORRANO, Ocorrenc.OCORRMES, Ocorrenc.TIPOFOLHA, Ocorrenc.HCODIGO, Ocorrenc.CODFUN";

QString texto(plat::DataSet& ds, const char* campo)
{
    return ds.fieldByName(QString::fromLatin1(campo)).asString();
}
} // namespace

// Same order as the members and the index; an exact search needs all five values.
plat::FieldValues ChaveOcorrencia::valores() const
{
    return {{QStringLiteral("OCORRANO"), ano},
            {QStringLiteral("OCORRMES"), mes},
            {QStringLiteral("TIPOFOLHA"), tipoFolha},
            {QStringLiteral("HCODIGO"), hcodigo},
            {QStringLiteral("CODFUN"), codfun}};
}

ChaveOcorrencia ChaveOcorrencia::DoRegistro(plat::DataSet& ds)
{
    // The values are matched to the members by position and all are texts, so a swapped pair would
    // still compile. Keep the order of the declaration.
    return {texto(ds, "OCORRANO"), texto(ds, "OCORRMES"), texto(ds, "TIPOFOLHA"), texto(ds, "HCODIGO"),
            texto(ds, "CODFUN")};
}

// For example, "'12', '34'" gives 12 and 34, a plain "12" gives one code, "," gives one empty code
// and an empty text gives an empty list.
QStringList CodigosDoFiltro(const QString& t)
{
    QStringList r;
    for (QString c : t.split(QLatin1Char(','))) {
        c.remove(QLatin1Char('\''));
        c.remove(QLatin1Char(' '));
        if (!c.isEmpty()) r << c;
    }
    // Without this entry a field of separators alone would give an empty list, and the caller
    // would have no value to place inside IN (...).
    if (r.isEmpty() && !t.isEmpty()) r << QString();
    return r;
}

// The query feeds the data source and the data source feeds the model. Fields and captions are set
// here, but nothing is opened until Executa or AbreVazia runs.
ConsultaOcorrencias::ConsultaOcorrencias(Tela tela) : QConsultaOcorrencia(kAliasFolha), modelo(&dsQConsultaOcorrencia), m_tela(tela)
{
    dsQConsultaOcorrencia.setDataSet(&QConsultaOcorrencia);
    std::vector<plat::BoundField> campos;
    for (const auto& [nome, rotulo] : kCamposConsulta) {
        plat::BoundField f;
        f.name = QString::fromLatin1(nome);
        f.label = QString::fromUtf8(rotulo);
        f.gridFormat = schema::formatoGrade(f.name);
        campos.push_back(f);
    }
    dsQConsultaOcorrencia.setFields(std::move(campos));
}

// Parameters are not touched here: the caller clears and sets them first, and `condicoes` must be
// empty or begin with " WHERE ".
void ConsultaOcorrencias::abre(const QString& condicoes)
{
    QConsultaOcorrencia.close();
    QConsultaOcorrencia.setSql(QString::fromLatin1(kSelect) + condicoes + QString::fromLatin1(kOrdem));
    try {
        QConsultaOcorrencia.open();
    } catch (...) {
        // The old rows are gone once the query is closed, so the model is refreshed on failure
        // too, before the error goes on to the caller.
        modelo.refresh();
        throw;
    }
    modelo.refresh();
}

void ConsultaOcorrencias::Executa(const FiltroOcorrencias& f)
{
    QStringList condicoes;
    // A shorter list than last time would otherwise leave parameters behind, such as CodFun2 after
    // a list of three is followed by one of two.
    QConsultaOcorrencia.clearParams();
    // One list of bound values: the entry screen's single employee, the query screen's lists.
    auto lista = [&](const QString& coluna, const QString& prefixo, const QStringList& codigos) {
        QStringList nomes;
        for (int i = 0; i < codigos.size(); ++i) {
            const QString nome = prefixo + QString::number(i);
            QConsultaOcorrencia.setParam(nome, codigos[i]);
            nomes << QLatin1Char(':') + nome;
        }
        // Two item codes give "Ocorrenc.HCODIGO IN (:CodHisto0, :CodHisto1)"; only the generated
        // names enter the text.
        condicoes << QStringLiteral("Ocorrenc.%1 IN (%2)").arg(coluna, nomes.join(QStringLiteral(", ")));
    };
    if (!f.codFun.isEmpty()) {
        if (m_tela == Tela::Cadastro) {
            // The entry screen's code is bound just as it came, neither split nor completed here.
            condicoes << QStringLiteral("Ocorrenc.CODFUN = :CodFun");
            QConsultaOcorrencia.setParam(QStringLiteral("CodFun"), f.codFun);
        } else {
            // A code typed short finds the employee whether the register holds her filled or short.
            QStringList formas;
            for (const QString& c : CodigosDoFiltro(f.codFun)) formas << schema::formasCodigo(schema::TipoCodigo::Funcionario, c);
            lista(QStringLiteral("CODFUN"), QStringLiteral("CodFun"), formas);
        }
    }
    if (!f.ano.isEmpty()) {
        condicoes << QStringLiteral("Ocorrenc.OCORRANO = :Ano");
        QConsultaOcorrencia.setParam(QStringLiteral("Ano"), f.ano);
    }
    if (!f.mes.isEmpty()) {
        condicoes << QStringLiteral("Ocorrenc.OCORRMES = :Mes");
        QConsultaOcorrencia.setParam(QStringLiteral("Mes"), schema::CompletaCodigo(schema::TipoCodigo::Mes, f.mes));
    }
    if (!f.tipoFolha.isEmpty()) {
        condicoes << QStringLiteral("Ocorrenc.TIPOFOLHA = :TipoFolha");
        QConsultaOcorrencia.setParam(QStringLiteral("TipoFolha"), schema::codigoTipoFolha(f.tipoFolha));
    }
    // The entry screen ignores codHisto even when it is filled.
    if (m_tela == Tela::Consulta && !f.codHisto.isEmpty())
    {
        QStringList itens;
        for (const QString& c : CodigosDoFiltro(f.codHisto)) itens << schema::CompletaCodigo(schema::TipoCodigo::Item, c);
        lista(QStringLiteral("HCODIGO"), QStringLiteral("CodHisto"), itens);
    }
    // With every filter field empty there is no WHERE at all, and the query lists all joined
    // events.
    abre(condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND ")));
}

bool ConsultaOcorrencias::Consulta(const FiltroOcorrencias& filtro)
{
    try {
        Executa(filtro);
    } catch (const plat::DbError& e) {
        // Only data layer errors end here; other exceptions pass through. When the opening failed,
        // abre has already refreshed the model before the box appears.
        plat::showError(e.text());
        return false;
    }
    return true;
}

void ConsultaOcorrencias::AbreVazia()
{
    // The text opened next has no parameters, so those of an earlier filter are dropped.
    QConsultaOcorrencia.clearParams();
    abre(QStringLiteral(" WHERE 1 = 0"));
}

void ConsultaOcorrencias::Fecha()
{
    QConsultaOcorrencia.close();
    modelo.refresh();
}

// Scans from the top and returns the first match, building a key for each row it passes.
int ConsultaOcorrencias::LinhaDaChave(const ChaveOcorrencia& chave) const
{
    for (int r = 0; r < modelo.rowCount(); ++r)
        if (ChaveDaLinha(r) == chave) return r;
    return -1;
}

// Reads the model's display text, while DoRegistro reads the field's text. A key taken from a
// record is found in the grid only where the two texts are equal.
ChaveOcorrencia ConsultaOcorrencias::ChaveDaLinha(int linha) const
{
    if (linha < 0 || linha >= modelo.rowCount()) return {};
    auto valor = [&](const char* campo) {
        const int c = modelo.columnOf(QString::fromLatin1(campo));
        return c < 0 ? QString() : modelo.index(linha, c).data().toString();
    };
    return {valor("OCORRANO"), valor("OCORRMES"), valor("TIPOFOLHA"), valor("HCODIGO"), valor("CODFUN")};
}

// Only the payroll type is converted, "F - Folha" becoming "F". Month and employee must already
// have the form stored in the table, because aceita compares them exactly; codHisto is not used.
FiltroTabelaOcorrencias FiltroTabelaOcorrencias::DoFiltro(const FiltroOcorrencias& f)
{
    FiltroTabelaOcorrencias r;
    r.ativo = true;
    r.tipoFolha = schema::codigoTipoFolha(f.tipoFolha);
    r.ano = f.ano;
    r.mes = f.mes;
    r.codFun = f.codFun;
    return r;
}

// An inactive filter accepts every row, even one without an employee. An active one with only the
// year 2024 accepts any row of 2024 that has an employee.
bool FiltroTabelaOcorrencias::aceita(plat::DataSet& ds) const
{
    if (!ativo) return true;
    const ChaveOcorrencia k = ChaveOcorrencia::DoRegistro(ds);
    auto igual = [](const QString& filtro, const QString& valor) { return filtro.isEmpty() || filtro == valor; };
    return !k.codfun.isEmpty() && igual(tipoFolha, k.tipoFolha) && igual(ano, k.ano) && igual(mes, k.mes) &&
           igual(codFun, k.codfun);
}

// The trim serves only the test for a blank employee; the code handed on is the one in the key,
// unchanged.
int ApagaCalculados(const ChaveOcorrencia& p, const calculadas::TravaCalculo* trava)
{
    // A row without an employee names none (padding would make it "000000").
    if (p.codfun.trimmed().isEmpty()) return 0;
    // Through the calculation's record, so that its entries go with the rows.
    return calculadas::ApagaLinhasCalculadas(kAliasFolha, {p.ano, p.mes, p.tipoFolha, p.codfun}, trava);
}
