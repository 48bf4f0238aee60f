/*
 * Prints the payroll sheet of the current company for the period in its register row.
 * EmissaoFolha::Imprime parses the options, reads the company, opens the print session, loads
 * roles and catalogues, and then walks the employee register. For each employee admitted, the
 * period's rows are read, set out in three columns and added to ResumoFolha, whose summaries
 * follow, with the remarks last. Impl carries the state between these steps, so their order
 * matters: filters and printing both look positions up in the catalogues loaded before. A failure
 * before the session opens just returns false, and a later one discards the session.
 */
#include "folhapagamento.h"

#include "cadastros.h"
#include "entrada.h"
#include "formatos.h"
#include "paginafolha.h"
#include "sessaoimpressao.h"

#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/datas.h"
#include "shell/globais.h"
#include "shell/relatoriopadrao.h"

#include "data/db.h"
#include "platform/messages.h"

#include <QHash>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QString kFolha = QStringLiteral("Folha");

// Ties a role code to the PapeisResumo field that receives its item. The pointer to member lets
// LePapeis fill the fields in one loop, so a further role needs a row in the table and a field to
// point at.
struct PapelFolha {
    const char* codigo;
    const char* descricao;
    QString PapeisResumo::*item;
};
// In the order the sheet looks them up.
const PapelFolha kPapeis[] = {
    {"013", "Base INSS Normal", &PapeisResumo::baseInss},
    {"015", "Base INSS 13", &PapeisResumo::baseInss13},
    {"012", "Valor INSS Normal", &PapeisResumo::inss},
    {"032", "Valor FGTS", &PapeisResumo::fgts},
    {"031", "Base FGTS", &PapeisResumo::baseFgts},
    {"014", "Valor INSS 13", &PapeisResumo::inss13},
    {"011", "Salario Familia", &PapeisResumo::salarioFamilia},
};

struct LinhaOcorrencia {
    QString codigo;
    Moeda refer, valor;
};

// A copy of the register fields the sheet uses, filled for each record, so the callbacks work
// without touching the table's cursor.
struct Funcionario {
    QString codfun, nome, centcusto, nrInss, clasInss, vinculo, causResc;
    Moeda salario, vlrContins;
    qint64 cargo = 0, condicao = 0;
};

} // namespace

// Labels and widest range of each order. The form fills its boxes from this, and
// PercorreFuncionarios takes its start from here when it has to ignore the typed one. Any value
// other than 1 or 2 gives the code range.
FaixaOrdem FaixaDaOrdem(int ordem)
{
    switch (ordem) {
    case 1:
        return {QStringLiteral("Nome Inicial:"), QStringLiteral("Nome Final:"), QString(40, QLatin1Char(' ')),
                QString(40, QLatin1Char('z'))};
    case 2:
        return {QStringLiteral("Cargo Inicial:"), QStringLiteral("Cargo Final:"), QStringLiteral("000"), QStringLiteral("999")};
    default:
        return {QStringLiteral("Codigo Inicial:"), QStringLiteral("Codigo Final:"), QStringLiteral("000001"),
                QStringLiteral("999999")};
    }
}

// Code 013 gives "Ocorrencia fixa 013 (Base INSS Normal) nao existe"; a code outside the table
// gets the text without a description.
QString MsgPapelAusente(const QString& papel)
{
    for (const PapelFolha& p : kPapeis)
        if (papel == QLatin1String(p.codigo))
            return QStringLiteral("Ocorrencia fixa ") + papel + QStringLiteral(" (") + QString::fromLatin1(p.descricao) +
                   QStringLiteral(") nao existe");
    return QStringLiteral("Ocorrencia fixa ") + papel + QStringLiteral(" nao existe");
}

QString MsgFilialAusente(const QString& codigo) { return QStringLiteral("Filial ") + codigo + QStringLiteral(" nao cadastrada"); }
QString MsgHistoricoAusente(const QString& codigo, const QString& codfun, const QString& nome)
{
    return QStringLiteral("Historico nao cadastrado ") + codigo + QStringLiteral(" - funcionario ") + codfun + QLatin1Char(' ') +
           nome;
}

// The state of one print. The members sessao and pagina point to locals of EmissaoFolha::Imprime,
// so they are valid only while it runs and are set back to null on both ways out of its print
// block.
struct EmissaoFolha::Impl {
    MotorImpressao* motor = nullptr;
    ResumoFolha resumo;

    // One print.
    OpcoesFolha op;
    QString ano, mes, tipoFolha;
    QDate dataFolha;
    FilialResumo filial;
    OpcoesResumo opResumo;
    std::optional<Moeda> percAposent; // empty: every position (99)
    // Set only in position order. The walk dereferences them in that order, so LeOpcoes must have
    // succeeded first.
    std::optional<qint64> cargoInicio, cargoFim;
    // Category slots, where "0" marks a free one. The first five are those typed in the form.
    QStringList vagas;
    bool porVinculo = false;
    QChar situacao = QLatin1Char('T');
    QHash<QString, ItemHistorico> catalogo;
    // Empty when the company maps no such role; no row is then treated as a termination's net.
    QString itemLiquidoRescisao;
    CadastroEmMemoria cargos, centros;
    // The period's rows, read employee by employee as the sheet prints them.
    std::optional<plat::Table> ocorrenc;
    std::vector<LinhaOcorrencia> linhas;
    SessaoImpressao* sessao = nullptr;
    PaginaFolha* pagina = nullptr;

    bool LeOpcoes();
    bool LeFilial();
    void LePapeis(PapeisResumo& papeis);
    void LeCadastros();
    void AbreOcorrencias();
    void LeOcorrencias(const QString& codfun);
    void PercorreFuncionarios(bool doInicio, const std::function<void(const Funcionario&)>& fn);
    bool PassaFiltros(const Funcionario& f) const;
    // Reads the copy in memory, so LeCadastros must have run before a filter or a heading asks for
    // the percentage.
    qint64 PercApose(const Funcionario& f) const { return InteiroDe(cargos.Busca(ChaveCodigo3(f.cargo)), QStringLiteral("PERC_APOSE")); }
    void ColetaVinculos();
    void ImprFol320(const QString& vinculo);
    void ImpFunc(const Funcionario& f);
    void Imprime(const Funcionario& f);
    void Observacoes();
};

// Turns the typed texts into the values the print works with. The first bad number shows its
// message and returns false. Fields read before it stay set, but Imprime stops there and a later
// print reads them all again.
bool EmissaoFolha::Impl::LeOpcoes()
{
    try {
        const Moeda perc = LeNumero(op.percAposent, QStringLiteral("% Aposent. Especial"));
        // With 99 the optional stays empty and nothing is filtered. Another value, 0 included,
        // must equal the position's PERC_APOSE: 25 keeps only positions with 25.
        percAposent = perc == Moeda(99) ? std::nullopt : std::optional<Moeda>(perc);
        opResumo.percProlabore = LeNumero(op.percProlabore, QStringLiteral("% Prolabore"));
        opResumo.valorProlabore = LeNumero(op.valorProlabore, QStringLiteral("Valor Prolabore"));
        opResumo.valorOutro = LeNumero(op.valorOutro, QStringLiteral("Valor Outro"));
        opResumo.valorJuros = LeNumero(op.valorJuros, QStringLiteral("Valor Juros\\Mora"));
        opResumo.descrOutro = op.descrOutro;
        opResumo.operOutro = op.operOutro;
        // The object can print more than once, so limits from an earlier position order are
        // cleared. They are parsed only for order 2, as the two ends otherwise hold codes or
        // names.
        cargoInicio.reset();
        cargoFim.reset();
        if (op.ordem == 2) {
            cargoInicio = LeInteiro(op.inicio, QStringLiteral("Cargo Inicial"));
            cargoFim = LeInteiro(op.fim, QStringLiteral("Cargo Final"));
        }
    } catch (const ErroEntrada& e) {
        plat::showError(e.texto());
        return false;
    }
    vagas.clear();
    // Five typed slots, then five spare ones: 2 and 5 typed give 2, 5 and eight zeros. ImprFol320
    // relies on the typed ones coming first. A blanked box gives an empty text, which matches
    // employees without a category and is not a free slot.
    for (int i = 0; i < 5; ++i) vagas << (i < op.vinculos.size() ? op.vinculos[i].trimmed() : QStringLiteral("0"));
    for (int i = 0; i < 5; ++i) vagas << QStringLiteral("0");
    porVinculo = op.umaFolhaPorVinculo;
    // Index 1 is active and 2 inactive; anything else, -1 included, means all.
    situacao = op.situacao == 1 ? QLatin1Char('A') : op.situacao == 2 ? QLatin1Char('I') : QLatin1Char('T');
    return true;
}

// The period is not asked for in the form: payroll date, sheet type and rates come from the
// current company's row. A missing row or an invalid date shows its message and returns false,
// which ends the print before any destination is chosen.
bool EmissaoFolha::Impl::LeFilial()
{
    plat::Table t(kFolha, QStringLiteral("FILIAL.db"));
    t.open();
    if (!t.findKey({{QStringLiteral("CODIGO"), G().CodigoEmpresaAtual}})) {
        plat::showError(MsgFilialAusente(G().CodigoEmpresaAtual));
        return false;
    }
    dataFolha = DataFolhaDaFilial(t);
    if (!dataFolha.isValid()) {
        plat::showError(MsgFilialSemDataFolha());
        return false;
    }
    // The text holds the year and then the month: 202403 gives 2024 and 03. They stay text because
    // the period's rows are searched and compared by them as text.
    const QString periodo = AnoMesData(dataFolha);
    ano = periodo.left(4);
    mes = periodo.mid(4, 2);
    tipoFolha = t.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    filial.perGrps17 = MoedaCampo(t.fieldByName(QStringLiteral("PER_GRPS17")));
    filial.perGrps18 = MoedaCampo(t.fieldByName(QStringLiteral("PER_GRPS18")));
    filial.indiceFap = MoedaCampo(t.fieldByName(QStringLiteral("INDICE_FAP")));
    filial.simples = t.fieldByName(QStringLiteral("SIMPLES")).asString();
    filial.histSalMat = t.fieldByName(QStringLiteral("HISTSALMAT")).asString();
    filial.histAuxNat = t.fieldByName(QStringLiteral("HISTAUXNAT")).asString();
    return true;
}

// In FIXAOCOR a role code leads to the item code the company uses for that role. A missing role
// shows a message and leaves its field empty, and the print goes on.
void EmissaoFolha::Impl::LePapeis(PapeisResumo& papeis)
{
    plat::Table t(kFolha, QStringLiteral("FIXAOCOR.db"));
    t.open();
    for (const PapelFolha& p : kPapeis) {
        const QString codigo = QString::fromLatin1(p.codigo);
        if (t.findKey({{QStringLiteral("FCODIGO"), codigo}}))
            papeis.*(p.item) = t.fieldByName(QStringLiteral("FHISTORICO")).asString();
        else
            plat::showMessage(MsgPapelAusente(codigo)); // and the role counts nothing
    }
    // Only a company that calculates terminations maps it: no message without it.
    if (t.findKey({{QStringLiteral("FCODIGO"), schema::papel::LiquidoRescisao}}))
        papeis.liquidoRescisao = t.fieldByName(QStringLiteral("FHISTORICO")).asString();
}

// Items, positions and cost centres are read whole, so the walk over the employees looks them up
// in memory. The items go to two places: catalogo, searched by code while printing, and the
// summary, in table order. If a code is repeated, catalogo keeps the last row.
void EmissaoFolha::Impl::LeCadastros()
{
    std::vector<ItemHistorico> itens;
    catalogo.clear();
    plat::Table h(kFolha, QStringLiteral("HISTFP.db"));
    h.open();
    const plat::Field cod = h.fieldByName(QStringLiteral("HCODIGO"));
    const plat::Field nome = h.fieldByName(QStringLiteral("HNOME"));
    const plat::Field tipo = h.fieldByName(QStringLiteral("HPRODESC"));
    for (h.first(); !h.eof(); h.next()) {
        ItemHistorico i{cod.asString(), nome.asString(), int(tipo.asInteger())};
        catalogo.insert(i.codigo, i);
        itens.push_back(i);
    }
    h.close();
    resumo.CarregaCatalogo(itens);
    cargos.Carrega(kFolha, QStringLiteral("CARGOS.db"), QStringLiteral("COD_CARGOS"),
                   {QStringLiteral("NOME_CARGO"), QStringLiteral("PERC_APOSE")});
    centros.Carrega(kFolha, QStringLiteral("CENTCUST.db"), QStringLiteral("COD_CCUSTO"), {QStringLiteral("DESC_CUSTO")});
}

// The table stays open for the whole print because LeOcorrencias makes use of where the previous
// employee left the cursor. The index has to be chosen before opening, as its key order is what
// groups an employee's rows.
void EmissaoFolha::Impl::AbreOcorrencias()
{
    ocorrenc.emplace(kFolha, QStringLiteral("OCORRENC.db"));
    ocorrenc->setIndexName(QStringLiteral("id_ocor_func"));
    ocorrenc->open();
}

void EmissaoFolha::Impl::LeOcorrencias(const QString& codfun)
{
    // The rows of one employee through "id_ocor_func" (year, month, type, employee, then item
    // code); only one employee's rows are held. The cursor stops on the first row after them,
    // so in code order the next employee needs no search.
    linhas.clear();
    plat::Table& t = *ocorrenc;
    const plat::Field fAno = t.fieldByName(QStringLiteral("OCORRANO"));
    const plat::Field fMes = t.fieldByName(QStringLiteral("OCORRMES"));
    const plat::Field fTipo = t.fieldByName(QStringLiteral("TIPOFOLHA"));
    const plat::Field fCodfun = t.fieldByName(QStringLiteral("CODFUN"));
    // Serves twice: to see whether the cursor already stands on this employee, and to end the
    // reading loop at the first row of another employee, period or type.
    const auto doFuncionario = [&] {
        return !t.eof() && fCodfun.asString() == codfun && fAno.asString() == ano && fMes.asString() == mes &&
               fTipo.asString() == tipoFolha;
    };
    // In name or position order, or on the walk for a further category, the employee's rows may
    // lie before the cursor, so they are searched by key. If he has none, the search lands on
    // someone else's row or at the end, the loop does not start and the list stays empty.
    if (!doFuncionario())
        t.findNearest({{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                       {QStringLiteral("TIPOFOLHA"), tipoFolha}, {QStringLiteral("CODFUN"), codfun}});
    const plat::Field fHcodigo = t.fieldByName(QStringLiteral("HCODIGO"));
    const plat::Field fRefer = t.fieldByName(QStringLiteral("REFER"));
    const plat::Field fValor = t.fieldByName(QStringLiteral("VALOR"));
    for (; doFuncionario(); t.next()) linhas.push_back({fHcodigo.asString(), MoedaCampo(fRefer), MoedaCampo(fValor)});
}

// Calls fn for each employee inside the range, in the chosen order. With doInicio false the walk
// begins at the lowest key of that order instead of the typed start, while the typed end still
// applies. Name and position order seek the start and stop past the end; a code range is tested
// record by record.
void EmissaoFolha::Impl::PercorreFuncionarios(bool doInicio, const std::function<void(const Funcionario&)>& fn)
{
    static const char* indices[] = {"", "NomeFunc", "Cargo"};
    static const char* chaves[] = {"CODFUN", "NOME", "CARGO"};
    const int ordem = std::clamp(op.ordem, 0, 2);
    plat::Table t(kFolha, QStringLiteral("CADFUN.db"));
    t.setIndexName(QString::fromLatin1(indices[ordem]));
    t.open();
    const QString campoChave = QString::fromLatin1(chaves[ordem]);
    const FaixaOrdem menor = FaixaDaOrdem(ordem);
    // A code range compares six-digit forms ("1" to "10" holds a "7" stored short), which the
    // key order does not follow: the walk reads the register whole and passes over the rest.
    const schema::FaixaCodigos codigos(schema::TipoCodigo::Funcionario, doInicio ? op.inicio : menor.inicio, op.fim);
    // Without a typed start, or when the range is not active, code order also seeks its start and
    // stops at the end.
    const bool porCodigo = ordem == 0 && !op.inicio.trimmed().isEmpty() && codigos.ativa();
    if (porCodigo) t.first();
    else if (ordem == 2) t.findNearest({{campoChave, doInicio ? *cargoInicio : qint64(0)}});
    else t.findNearest({{campoChave, doInicio ? op.inicio : menor.inicio}});
    const FaixaTexto faixa(op.inicio, op.fim, ordem == 1);

    const plat::Field fCodfun = t.fieldByName(QStringLiteral("CODFUN"));
    const plat::Field fNome = t.fieldByName(QStringLiteral("NOME"));
    const plat::Field fCentcusto = t.fieldByName(QStringLiteral("CENTCUSTO"));
    const plat::Field fSalario = t.fieldByName(QStringLiteral("VLR_SALAR"));
    const plat::Field fCargo = t.fieldByName(QStringLiteral("CARGO"));
    const plat::Field fNrInss = t.fieldByName(QStringLiteral("NR_INSS"));
    const plat::Field fClasInss = t.fieldByName(QStringLiteral("CLAS_INSS"));
    const plat::Field fContins = t.fieldByName(QStringLiteral("VLRCONTINS"));
    const plat::Field fVinculo = t.fieldByName(QStringLiteral("VINCULO"));
    const plat::Field fCondicao = t.fieldByName(QStringLiteral("CONDICAO"));
    const plat::Field fCausResc = t.fieldByName(QStringLiteral("CAUS_RESC"));
    for (; !t.eof(); t.next()) {
        Funcionario f;
        f.codfun = fCodfun.asString();
        f.nome = fNome.asString();
        f.cargo = fCargo.asInteger();
        if (porCodigo) {
            // A code outside the range does not end the walk. With 1 to 10 asked for, a "7" stored
            // short sorts as text after "000011", so stopping at that one would lose it.
            if (!codigos.contem(f.codfun)) continue;
        } else if (ordem == 2 ? f.cargo > *cargoFim : faixa.passouDoFim(ordem == 1 ? f.nome : f.codfun)) {
            // These orders are sorted by the field being compared, so nothing wanted can follow.
            // The end is inclusive: with 005 as the last position, 5 is kept and 6 stops the walk.
            break;
        }
        f.centcusto = fCentcusto.asString();
        f.salario = MoedaCampo(fSalario);
        f.nrInss = fNrInss.asString();
        f.clasInss = fClasInss.asString();
        f.vlrContins = MoedaCampo(fContins);
        // A null category becomes empty text and is compared like one more category.
        f.vinculo = fVinculo.isNull() ? QString() : fVinculo.asString();
        f.condicao = fCondicao.asInteger();
        f.causResc = fCausResc.asString();
        fn(f);
    }
}

// Active drops condition 0 and inactive drops condition 1, so another value passes both. Both
// walks use this test, so a category is collected only if some employee in it is admitted by these
// filters.
bool EmissaoFolha::Impl::PassaFiltros(const Funcionario& f) const
{
    if (situacao == QLatin1Char('A') && f.condicao == 0) return false;
    if (situacao == QLatin1Char('I') && f.condicao == 1) return false;
    if (percAposent && Moeda::deInteiro(PercApose(f)) != *percAposent) return false;
    return true;
}

// Gathers the distinct categories in the order they first appear. Each employee goes along the
// slots until he finds his own category, and stops, or a free slot, and takes it: 2, 5, 2 leaves
// 2, 5 and the rest free. The walk ignores the typed start of the range, so a category found only
// before it is gathered too.
void EmissaoFolha::Impl::ColetaVinculos()
{
    PercorreFuncionarios(false, [&](const Funcionario& f) {
        if (!PassaFiltros(f)) return;
        for (QString& s : vagas) {
            if (s == f.vinculo) return;
            if (s == QLatin1String("0")) {
                s = f.vinculo;
                return;
            }
        }
        vagas << f.vinculo; // no fixed number of categories
    });
}

void EmissaoFolha::Impl::ImpFunc(const Funcionario& f)
{
    PaginaFolha& p = *pagina;
    const CadastroEmMemoria::Linha* cargo = cargos.Busca(ChaveCodigo3(f.cargo));
    p.AvancaComQuebra();
    p.Escreve(1, f.codfun);
    p.Escreve(8, f.nome);
    p.Escreve(51, f.centcusto);
    p.Escreve(66, TextoDe(centros.Busca(f.centcusto), QStringLiteral("DESC_CUSTO")));
    p.Escreve(98, FormataN(f.salario, 9));
    // The position's name stops before "% APOS", whose figure ends at the page's last column.
    p.Escreve(109, TextoDe(cargo, QStringLiteral("NOME_CARGO")).left(21));
    // The 21 characters of the name from column 109 end at 129, and these three fill 130 to 132.
    p.Escreve(130, AlinhaDireita(QString::number(InteiroDe(cargo, QStringLiteral("PERC_APOSE"))), 3));
    if (!f.nrInss.isEmpty()) {
        p.Avanca();
        p.Escreve(1, QStringLiteral("Nr. Inscricao INSS: ") + f.nrInss);
        p.Escreve(51, QStringLiteral("Classe Enquadramento: ") + f.clasInss);
        p.Escreve(91, QStringLiteral("Vlr. Contribuicao: ") + DecimalCurto(f.vlrContins));
    }
    p.AvancaComQuebra();
}

// Prints one employee and adds him to the summary. Without rows he leaves no trace. If all his
// rows are zero he still gets a heading and is counted, but has no columns or totals.
void EmissaoFolha::Impl::Imprime(const Funcionario& f)
{
    namespace pp = schema::papel;
    LeOcorrencias(f.codfun);
    if (linhas.empty()) return; // no row of the period and type

    PaginaFolha& p = *pagina;
    const FuncionarioResumo fr{f.vinculo, f.causResc, PercApose(f)};
    ImpFunc(f);
    resumo.ContaFuncionario(fr);

    // The integer value of ColunaItem is the index here and in posicao below, so reordering that
    // enum would swap the printed columns.
    QStringList colunas[3];
    Moeda proventos, descontos, liquido, liquidoRescisao;
    bool algumValor = false;
    for (const LinhaOcorrencia& l : linhas) {
        const auto item = catalogo.constFind(l.codigo);
        const bool cadastrado = item != catalogo.constEnd();
        // This comes before the zero test, so an item missing from the catalogue is reported even
        // when its row has no amount.
        if (!cadastrado)
            sessao->avisos().Avisa(l.codigo + QLatin1Char('/') + f.codfun, MsgHistoricoAusente(l.codigo, f.codfun, f.nome));
        // A zero amount is neither listed nor summed, even if its reference is filled.
        if (l.valor.zero()) continue;
        algumValor = true;
        // A termination's net is his net, not a deduction: it is shown among the bases.
        const bool eLiquidoRescisao = !itemLiquidoRescisao.isEmpty() && l.codigo == itemLiquidoRescisao;
        if (eLiquidoRescisao) liquidoRescisao += l.valor;
        // The order of the tests matters: a termination's net goes to the bases whatever its
        // catalogue type, and an item missing from the catalogue is listed as a deduction with a
        // blank name.
        const ColunaItem tipo = eLiquidoRescisao ? ColunaItem::Base
                                : cadastrado     ? ColunaDoItem(item->tipo)
                                                 : ColunaItem::Desconto;
        const QString nome = cadastrado ? item->nome : QString();
        // The net and the two totals are stored as rows under codes of their own. They are kept
        // for the closing line and stay out of the columns, and nothing is added up here from the
        // listed items.
        if (l.codigo == pp::ItemLiquido) liquido = l.valor;
        else if (l.codigo == pp::ItemTotalProventos) proventos = l.valor;
        else if (l.codigo == pp::ItemTotalDescontos) descontos = l.valor;
        else if (tipo == ColunaItem::Base)
            colunas[int(tipo)] << l.codigo + QLatin1Char(' ') + Coluna(nome, 24) + QLatin1Char(' ') + FormataN(l.valor, 9);
        else
            colunas[int(tipo)] << l.codigo + QLatin1Char(' ') + Coluna(nome, 21) + QLatin1Char(' ') + FormataN(l.refer, 9) +
                                      QLatin1Char(' ') + FormataN(l.valor, 10);
        // A row of an item missing from the catalogue has no summary entry of its kind.
        resumo.AcumulaLinha(fr, l.codigo, cadastrado ? tipo : ColunaItem::Desconto, l.refer, l.valor);
    }
    if (!algumValor) return;
    // The termination's total deductions hold its net.
    descontos -= liquidoRescisao;
    // Say the rows hold earnings of 1000, total deductions of 1000, a net of 0 and a termination
    // net of 800. Moving the 800 across gives deductions of 200 and a net of 800. Without such a
    // row the amount is zero and both totals stand.
    liquido += liquidoRescisao;

    // This local hides the member of the same name. It is the height of the tallest column: lists
    // of 3, 5 and 2 entries print as five lines, with the shorter columns left blank at the
    // bottom.
    const qsizetype linhas = std::max({colunas[0].size(), colunas[1].size(), colunas[2].size()});
    const int posicao[3] = {1, 48, 95}; // Provento, Desconto, Base
    for (qsizetype r = 0; r < linhas; ++r) {
        p.AvancaComQuebra();
        for (int k = 0; k < 3; ++k)
            if (r < colunas[k].size()) p.Escreve(posicao[k], colunas[k][r]);
    }
    // Room is asked for both closing lines together, so the totals are not parted from the rule
    // beneath them.
    p.GaranteBloco(2);
    p.Avanca();
    p.Escreve(1, QStringLiteral("Total de Proventos.....          ") + FormataN(proventos, 13));
    p.Escreve(48, QStringLiteral("Total de Descontos.....          ") + FormataN(descontos, 13));
    // This label is shorter than the other two: its 25 characters and a figure of 13 from column
    // 95 end at 132.
    p.Escreve(95, QStringLiteral("Total Liquido..........  ") + FormataN(liquido, 13));
    p.Avanca();
    p.Escreve(1, QString(132, QLatin1Char('-')));
}

// Prints one sheet on a new page, with the sheet's totals started afresh so that nothing carries
// over from the category before. With one sheet per category only that category is admitted and
// its own summary closes the sheet; otherwise the argument is unused.
void EmissaoFolha::Impl::ImprFol320(const QString& vinculo)
{
    pagina->DefineTitulo(QStringLiteral("FOLHA DE PAGAMENTO "));
    pagina->ForcaNovaPagina();
    resumo.IniciaFolha();
    // The first box alone decides whether this list filters: "0" there admits every category,
    // whatever the other four hold.
    const QStringList tipados = vagas.mid(0, 5);
    PercorreFuncionarios(true, [&](const Funcionario& f) {
        if (!PassaFiltros(f)) return;
        if (porVinculo) {
            if (f.vinculo != vinculo) return;
        } else if (vagas[0] != QLatin1String("0") && !tipados.contains(f.vinculo)) {
            return;
        }
        Imprime(f);
    });
    if (porVinculo) resumo.ImprimeResumoFolha(*pagina);
}

// Eleven numbered lines are printed in any case. With three remarks, numbers 4 to 11 stand empty,
// and a twelfth remark is not printed.
void EmissaoFolha::Impl::Observacoes()
{
    for (int n = 1; n <= 11; ++n) {
        pagina->AvancaComQuebra();
        pagina->Escreve(1, QStringLiteral("Obs. ") + QString::number(n) + QStringLiteral(": ") +
                               (n <= op.observacoes.size() ? op.observacoes[n - 1] : QString()));
    }
}

EmissaoFolha::EmissaoFolha(MotorImpressao* motor) : d(new Impl)
{
    d->motor = motor;
}

// Impl is a complete type only in this source, so its deletion has to stay here.
EmissaoFolha::~EmissaoFolha() { delete d; }

const ResumoFolha& EmissaoFolha::resumo() const { return d->resumo; }

// True means the sheet was printed to the end and the session concluded. Bad input, a refusal, too
// few lines per page or an exception give false.
bool EmissaoFolha::Imprime(const OpcoesFolha& opcoes)
{
    d->op = opcoes;
    // Nothing has been opened for output yet, so a failure here needs only a message. The later
    // block also has a session to discard.
    try {
        if (!d->LeOpcoes() || !d->LeFilial()) return false;
    } catch (const std::exception& e) {
        plat::showError(QString::fromStdString(e.what()));
        return false;
    }

    SessaoImpressao sessao(d->motor);
    sessao.EscolheDestino();
    if (!SessaoImpressao::Confirma()) return false;
    if (G().LinhasPorPagina < MinimoLinhasFolha) {
        // The 17 is written out in the text, so a change to MinimoLinhasFolha has to be repeated
        // here.
        plat::showError(QStringLiteral("Minimo de 17 linhas por pagina"));
        return false;
    }
    if (!sessao.Abre(132, 0)) return false;
    try {
        PaginaFolha pagina(sessao.motor(), PeriodoFolha(d->dataFolha));
        d->sessao = &sessao;
        d->pagina = &pagina;
        PapeisResumo papeis;
        d->LePapeis(papeis);
        // Kept apart because papeis is local to this block, while the printing of each employee
        // still needs the item.
        d->itemLiquidoRescisao = papeis.liquidoRescisao;
        d->resumo.Inicia(d->opResumo, d->filial, papeis);
        d->LeCadastros();
        d->AbreOcorrencias();
        // This must follow LeCadastros, since the filters may ask for a position's percentage. If
        // the first box holds a category, the typed ones are used and nothing is gathered.
        if (d->porVinculo && d->vagas[0] == QLatin1String("0")) d->ColetaVinculos();
        if (d->porVinculo) {
            // A category typed in two boxes gets one sheet: a second would count its
            // employees twice in the general summary.
            QStringList impressas;
            for (qsizetype i = 0; i < d->vagas.size(); ++i) {
                const QString v = d->vagas[i]; // the walk does not change the vagas
                if (v == QLatin1String("0") || impressas.contains(v)) continue;
                impressas << v;
                d->ImprFol320(v);
            }
        } else {
            d->ImprFol320(QString());
        }
        // In a print that is not split by category this is the only summary, as ImprFol320 prints
        // its own just for separate sheets.
        d->resumo.ImprimeResumoGeral(pagina);
        d->Observacoes();
        d->sessao = nullptr;
        d->pagina = nullptr;
        d->ocorrenc.reset();
        sessao.Conclui();
        return true;
    } catch (const std::exception& e) {
        // The page was destroyed on leaving the try block, so the pointers to it and to the
        // session are cleared first. The output is discarded before the message is shown.
        d->sessao = nullptr;
        d->pagina = nullptr;
        d->ocorrenc.reset();
        sessao.Descarta();
        plat::showError(QString::fromStdString(e.what()));
        return false;
    }
}
