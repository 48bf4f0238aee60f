/*
 * Builds the pay envelopes of one payroll month and reads them back for printing.
 * GeradorEnvelope::gera takes the payroll date from the first branch row, recreates two work
 * tables and lets Execucao walk the employees: each one selected gets two identical copies of his
 * totals in Tmp0001 and his payment and deduction lines in Tmp0002. GeradorEnvelope::copias then
 * joins both tables by employee code, in the print order stored with the rows. The tables are the
 * only link between the two steps, so gera has to create and fill them before copias is called.
 */
#include "envelope.h"

#include "cadastros.h"
#include "formatos.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/datas.h"
#include "domain/digitoverificador.h"
#include "shell/tabelatemporaria.h"
#include "platform/messages.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace {
using plat::FieldType;

plat::FieldDef tipo(const char* nome, FieldType t, int tam = 0)
{
    plat::FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = t;
    f.size = tam;
    return f;
}
plat::FieldDef alfa(const char* nome, int tam) { return tipo(nome, FieldType::Alpha, tam); }

// Names the index in the definition of Tmp0001 and selects it in copias; both uses have to agree.
const QString kOrdem = QStringLiteral("Ordem");

// Name order that a clerk expects: accents and letter case do not move a name.
QString chaveNome(const QString& nome)
{
    // Decomposition splits a letter from its accent, and the loop drops the accent: "João" becomes
    // "JOAO" and sorts beside an unaccented "Joao".
    QString out;
    for (QChar c : nome.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toUpper();
}

QString chaveOrdem(const QString& ordem, plat::Table& cadfun)
{
    // The result goes to Func_Ordem, the first field of the print index. An order other than Nome
    // or Cartão gives every row the same empty key, so the index falls through to the employee
    // code. The name is cut to 60 because that is the field's width.
    const QString o = ordem.trimmed();
    if (o.compare(QStringLiteral("Nome"), Qt::CaseInsensitive) == 0)
        return chaveNome(cadfun.fieldByName(QStringLiteral("NOME")).asString()).left(60);
    if (o.compare(QStringLiteral("Cartão"), Qt::CaseInsensitive) == 0) {
        // Whole card numbers, zero-filled so that texts sort as numbers.
        const Moeda cartao = MoedaCampo(cadfun.fieldByName(QStringLiteral("CART_PONT")));
        // Nineteen digits hold the largest int64. Without the zeros card 120 would sort before
        // card 45 as text; filled, 45 comes first. A negative number counts as 0.
        return QString::number(std::max<int64_t>(0, cartao.parteInteira())).rightJustified(19, QLatin1Char('0'));
    }
    return QString();
}

// The item code of a fixed role; empty when the role is missing.
QString itemDoPapel(plat::Table& fixaocor, const QString& papel)
{
    if (!fixaocor.findKey({{QStringLiteral("FCODIGO"), papel}})) return QString();
    return fixaocor.fieldByName(QStringLiteral("FHISTORICO")).asString();
}

// A missing role has an empty item code. Without the emptiness test, a payroll row with a blank
// HCODIGO would match that role and fill its box instead of going on to the later cases.
bool mesmoItem(const QString& hcodigo, const QString& item) { return !item.isEmpty() && hcodigo == item; }

void gravaMoeda(plat::Table& t, const char* campo, Moeda valor)
{
    GravaMoedaCampo(t.fieldByName(QString::fromLatin1(campo)), valor);
}

std::optional<Moeda> moedaOuNada(const plat::Field& f)
{
    // Keeps an unset amount apart from a zero one, so that a line carries a value only in the
    // column it was written to.
    if (f.isNull()) return std::nullopt;
    return MoedaCampo(f);
}
} // namespace

plat::TableDef DefinicaoTmp0001()
{
    plat::TableDef t;
    t.name = QStringLiteral("Tmp0001");
    t.fields = {alfa("Func_Cod", 20),        tipo("Func_Copia", FieldType::Long), alfa("Func_Nome", 60),
                alfa("Func_Email", 60),      alfa("Func_Telefone", 20),           tipo("Func_DtAdmissao", FieldType::Date),
                alfa("Func_Cargo", 20),      alfa("Filial_Nome", 60),             alfa("Filial_Fantasia", 20),
                alfa("Filial_Cnpj", 20),     alfa("Filial_Telefone", 20),         tipo("Vlr_Salario", FieldType::Number),
                tipo("Vlr_BaseINSS", FieldType::Number),         tipo("Vlr_BaseIRRF", FieldType::Number),
                tipo("Vlr_FGTS", FieldType::Number),             tipo("Vlr_TotalVencimentos", FieldType::Number),
                tipo("Vlr_TotalDescontos", FieldType::Number),   tipo("Vlr_Liquido", FieldType::Number),
                alfa("FolhaMensalDescricao", 30), alfa("Msg1", 200), alfa("Msg2", 200), alfa("Msg3", 200),
                // The print order chosen on the form.
                alfa("Func_Ordem", 60)};
    // The copy number is part of the key because both copies of an employee share the same code.
    t.primaryKey = {QStringLiteral("Func_Cod"), QStringLiteral("Func_Copia")};
    // Code and copy follow the order text so that equal keys stay grouped: two employees named ANA
    // with codes 1 and 2 come out as 1/1, 1/2, 2/1, 2/2, not with their copies mixed.
    t.indexes = {{kOrdem, {QStringLiteral("Func_Ordem"), QStringLiteral("Func_Cod"), QStringLiteral("Func_Copia")}}};
    return t;
}

plat::TableDef DefinicaoTmp0002()
{
    plat::TableDef t;
    t.name = QStringLiteral("Tmp0002");
    t.fields = {alfa("Func_Cod", 20),      alfa("CodHistorico", 10), alfa("DescHistorico", 60), alfa("Qtd", 20),
                tipo("VlrVencimentos", FieldType::Number), tipo("VlrDescontos", FieldType::Number)};
    // Lines are keyed by employee and item, without a copy number: they are stored once and copias
    // attaches them to both copies.
    t.primaryKey = {QStringLiteral("Func_Cod"), QStringLiteral("CodHistorico")};
    return t;
}

QString TextoQuantidade(const plat::Field& refer)
{
    // A null reference prints as blank, not as a zero quantity.
    return refer.isNull() ? QString() : FormataN(MoedaCampo(refer), 0);
}

GeradorEnvelope::GeradorEnvelope(const QString& baseDados) : m_base(baseDados)
{
    // The definitions are set here once; criaTabelas relies on them each time it creates the
    // files.
    tbTmp0001.defs() = DefinicaoTmp0001();
    tbTmp0002.defs() = DefinicaoTmp0002();
}

void GeradorEnvelope::criaTabelas()
{
    // Both files are created before either table is opened. Both stay open afterwards, for
    // Execucao to append to and copias to read.
    CriaTabelaTemporaria(QStringLiteral("Tmp0001.db"), tbTmp0001);
    CriaTabelaTemporaria(QStringLiteral("Tmp0002.db"), tbTmp0002);
    tbTmp0001.open();
    tbTmp0002.open();
}

namespace {

// The items of the fixed roles whose rows fill the boxes; a missing role is empty.
struct ItensDasCaixas {
    QString venc, desc, liq, irrf, baseFgts, fgts, inss;
    // A termination books its net under 055 and counts it in 027, and its deposit under 067:
    // the receipt shows the deductions the employee bears, his net and that deposit.
    QString liqRescisao, fgtsRescisao;
};

ItensDasCaixas LeItensDasCaixas(plat::Table& fixaocor, const QString& tipoFolha)
{
    namespace papel = schema::papel;
    // The roles are resolved once per run, so the walk over the payroll rows compares plain item
    // codes and needs no further search in FIXAOCOR.
    ItensDasCaixas i;
    i.venc = itemDoPapel(fixaocor, papel::TotalProventos);
    i.desc = itemDoPapel(fixaocor, papel::TotalDescontos);
    i.liq = itemDoPapel(fixaocor, papel::Liquido);
    i.irrf = itemDoPapel(fixaocor, papel::BaseIrrf);
    i.baseFgts = itemDoPapel(fixaocor, papel::BaseFgts);
    i.fgts = itemDoPapel(fixaocor, papel::Fgts);
    // Only a payroll of type "D" takes this base from the BaseInss13 role; the other types use
    // BaseInss. Whichever is not chosen here is no box item, so its rows are handled as ordinary
    // lines.
    i.inss = itemDoPapel(fixaocor, tipoFolha == QLatin1String("D") ? papel::BaseInss13 : papel::BaseInss);
    i.liqRescisao = itemDoPapel(fixaocor, papel::LiquidoRescisao);
    i.fgtsRescisao = itemDoPapel(fixaocor, papel::FgtsRescisao);
    return i;
}

// One employee's boxes, as his rows of the payroll hold them.
struct Caixas {
    Moeda venc, desc, liq, baseInss, baseIrrf, fgts;
    // Optional because the presence of the row matters, not its amount: executa replaces the net
    // and reduces the deductions only when a termination net was found.
    std::optional<Moeda> liqRescisao;
};

// One run of GeradorEnvelope::gera over the payroll of the first branch row, once the work
// tables are created.
class Execucao {
public:
    Execucao(const QString& base, plat::Table& filial, const QDate& dataFolha, const PedidoEnvelope& pedido,
             plat::Table& tmp0001, plat::Table& tmp0002)
        : m_pedido(pedido), m_tmp0001(tmp0001), m_tmp0002(tmp0002), m_cadfun(base, QStringLiteral("CADFUN.db")),
          m_fixaocor(base, QStringLiteral("FIXAOCOR.db")), m_ocorrenc(base, QStringLiteral("OCORRENC.db")),
          m_liquidos(base, QStringLiteral("OCORRENC.db")), m_histfp(base, QStringLiteral("HISTFP.db")),
          m_cargos(base, QStringLiteral("CARGOS.db"))
    {
        for (plat::Table* t : {&m_cadfun, &m_fixaocor, &m_ocorrenc, &m_liquidos, &m_histfp, &m_cargos}) t->open();
        m_ocorrenc.setIndexName(QStringLiteral("id_ocor_func"));
        // The advance's net-pay lookup has its own cursor, so the walk's index never switches.
        m_liquidos.setIndexName(QStringLiteral("id_ocor_func2"));

        // The text is cut by position, year first: "202403" gives "2024" and "03". Both parts stay
        // text because they are used as search keys and compared with the stored text.
        const QString anoMes = AnoMesData(dataFolha);
        m_ano = anoMes.left(4);
        m_mes = anoMes.mid(4, 2);
        m_tipoFolha = filial.fieldByName(QStringLiteral("TIPO_FOL")).asString();
        m_teto = MoedaCampo(filial.fieldByName(QStringLiteral("TETO_INSS")));
        m_filialNome = filial.fieldByName(QStringLiteral("NOME")).asString();
        m_filialFone = filial.fieldByName(QStringLiteral("FIL_FONE")).asString();
        m_filialCnpj = FormataCpfCnpj(filial.fieldByName(QStringLiteral("CGC")).asString());
        m_periodo = QStringLiteral("Folha mensal ") + m_mes + QLatin1Char('/') + m_ano;
        // Needs FIXAOCOR open and m_tipoFolha already read, since the payroll type decides which
        // base role is taken.
        m_itens = LeItensDasCaixas(m_fixaocor, m_tipoFolha);
    }

    void executa()
    {
        // The employee walk leaves m_cadfun on the current row, and gravaLinha, cargo and
        // gravaCopias read their data from that row. Moving this cursor inside the loop would mix
        // employees and upset the walk.
        const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, m_pedido.codInicial, m_pedido.codFinal);
        for (m_cadfun.first(); !m_cadfun.eof(); m_cadfun.next()) {
            const QString codfun = m_cadfun.fieldByName(QStringLiteral("CODFUN")).asString();
            if (!faixa.contem(codfun)) continue;
            // Employees whose CONDICAO is 0 get no envelope, even inside the chosen code range.
            if (m_cadfun.fieldByName(QStringLiteral("CONDICAO")).asInteger() == 0) continue;
            if (m_tipoFolha == QLatin1String("A") && !temLiquidoDoAdiantamento(codfun)) continue;
            Caixas c = leOcorrencias(codfun);
            // The total of deductions includes the termination net, so it is taken out again. With
            // payments of 3000, deductions booked as 3000 and a termination net of 2500, the
            // receipt shows deductions of 500 and a net of 2500. This has to follow leOcorrencias,
            // because the rows may come in either order.
            if (c.liqRescisao) {
                c.liq = *c.liqRescisao;
                c.desc -= *c.liqRescisao;
            }
            gravaCopias(codfun, c);
        }
    }

private:
    // An advance payroll prints only who has a net amount in it.
    bool temLiquidoDoAdiantamento(const QString& codfun)
    {
        // Without an item for the net role no search is made and nobody is printed in an advance
        // payroll. A row that exists with a zero amount counts as no net.
        const bool achou = !m_itens.liq.isEmpty() &&
            m_liquidos.findKey({{QStringLiteral("CODFUN"), codfun}, {QStringLiteral("TIPOFOLHA"), QStringLiteral("A")},
                                {QStringLiteral("HCODIGO"), m_itens.liq}, {QStringLiteral("OCORRANO"), m_ano},
                                {QStringLiteral("OCORRMES"), m_mes}});
        return achou && !MoedaCampo(m_liquidos.fieldByName(QStringLiteral("VALOR"))).zero();
    }

    // The employee's rows of the payroll: the fixed roles' rows fill the boxes, the others
    // are written as lines.
    Caixas leOcorrencias(const QString& codfun)
    {
        const ItensDasCaixas& i = m_itens;
        Caixas c;
        // Places the cursor on the employee's first row of this payroll, or on the next row in
        // index order when he has none; the loop below tells the two apart.
        m_ocorrenc.findNearest({{QStringLiteral("OCORRANO"), m_ano}, {QStringLiteral("OCORRMES"), m_mes},
                                {QStringLiteral("TIPOFOLHA"), m_tipoFolha}, {QStringLiteral("CODFUN"), codfun}});
        for (; !m_ocorrenc.eof(); m_ocorrenc.next()) {
            // The index keeps one employee's rows of a payroll together, so the first row that
            // differs in any of the four fields ends his block. Without this stop the following
            // employee's rows would be added to him. An employee with no rows leaves at once with
            // his boxes at their initial values.
            if (m_ocorrenc.fieldByName(QStringLiteral("OCORRANO")).asString() != m_ano ||
                m_ocorrenc.fieldByName(QStringLiteral("OCORRMES")).asString() != m_mes ||
                m_ocorrenc.fieldByName(QStringLiteral("TIPOFOLHA")).asString() != m_tipoFolha ||
                m_ocorrenc.fieldByName(QStringLiteral("CODFUN")).asString() != codfun)
                break;
            // The first role that matches takes the row. Most boxes hold the value of the last
            // matching row, but the FGTS box adds up: a deposit of 200 under the ordinary role and
            // 50 under the termination role show as 250. The FGTS base row is dropped, giving
            // neither a box nor a line.
            const QString hcodigo = m_ocorrenc.fieldByName(QStringLiteral("HCODIGO")).asString();
            const Moeda valor = MoedaCampo(m_ocorrenc.fieldByName(QStringLiteral("VALOR")));
            // In this chain the INSS base is capped by the branch's ceiling: with a ceiling of
            // 7000, a base of 9000 is stored as 7000 and one of 5000 stays. A ceiling of zero
            // means no cap.
            if (mesmoItem(hcodigo, i.venc)) c.venc = valor;
            else if (mesmoItem(hcodigo, i.desc)) c.desc = valor;
            else if (mesmoItem(hcodigo, i.liq)) c.liq = valor;
            else if (mesmoItem(hcodigo, i.inss)) c.baseInss = (m_teto > Moeda() && valor > m_teto) ? m_teto : valor;
            else if (mesmoItem(hcodigo, i.irrf)) c.baseIrrf = valor;
            else if (mesmoItem(hcodigo, i.baseFgts)) continue;
            else if (mesmoItem(hcodigo, i.fgts)) c.fgts += valor;
            else if (mesmoItem(hcodigo, i.liqRescisao)) c.liqRescisao = valor;
            else if (mesmoItem(hcodigo, i.fgtsRescisao)) c.fgts += valor;
            else gravaLinha(codfun, hcodigo, valor);
        }
        return c;
    }

    // The line of an item of the catalogue that is a payment (1) or a deduction (0); an item
    // missing from it is told once per code and employee.
    void gravaLinha(const QString& codfun, const QString& hcodigo, Moeda valor)
    {
        // An uncatalogued item gets its message and no line, and the run goes on. The totals come
        // from rows of their own, so they are not reduced by the amount left out.
        if (!m_histfp.findKey({{QStringLiteral("HCODIGO"), hcodigo}})) {
            if (!m_semCatalogo.contains(hcodigo + QLatin1Char('/') + codfun)) {
                m_semCatalogo.insert(hcodigo + QLatin1Char('/') + codfun);
                plat::msgBox(plat::MsgKind::Plain, QString::fromUtf8("Histórico não cadastrado: ") + hcodigo +
                                                       QString::fromUtf8(" - funcionário ") + codfun + QLatin1Char(' ') +
                                                       m_cadfun.fieldByName(QStringLiteral("NOME")).asString());
            }
            return;
        }
        const qint64 prodesc = m_histfp.fieldByName(QStringLiteral("HPRODESC")).asInteger();
        // Items with a value above 1 are neither payment nor deduction on the receipt and are left
        // out without a message.
        if (prodesc > 1) return;
        m_tmp0002.append();
        m_tmp0002.fieldByName(QStringLiteral("Func_Cod")).setAsString(codfun);
        m_tmp0002.fieldByName(QStringLiteral("CodHistorico")).setAsString(hcodigo);
        m_tmp0002.fieldByName(QStringLiteral("DescHistorico")).setAsString(m_histfp.fieldByName(QStringLiteral("HNOME")).asString());
        // Reads the payroll row on which the loop of leOcorrencias currently stands, so this must
        // run before that cursor moves on.
        m_tmp0002.fieldByName(QStringLiteral("Qtd")).setAsString(TextoQuantidade(m_ocorrenc.fieldByName(QStringLiteral("REFER"))));
        // Only one of the two amount columns is written; copias hands the other on as absent, not
        // as zero.
        gravaMoeda(m_tmp0002, prodesc == 1 ? "VlrVencimentos" : "VlrDescontos", valor);
        m_tmp0002.post();
    }

    // The position's name, cut to 20; none when the employee has no position or it is not in CARGOS.
    std::optional<QString> cargo()
    {
        // CARGO 0 (or empty) is no position, even where a "000" row exists.
        const QString codCargo = schema::codigoDoCampoS(m_cadfun.fieldByName(QStringLiteral("CARGO")).value());
        if (codCargo.isEmpty() || !m_cargos.findKey({{QStringLiteral("COD_CARGOS"), codCargo}})) return std::nullopt;
        return m_cargos.fieldByName(QStringLiteral("NOME_CARGO")).asString().left(20);
    }

    // Both copies of the employee's row.
    void gravaCopias(const QString& codfun, const Caixas& c)
    {
        // Position and order key are worked out once, before the loop, so both copies carry the
        // same order text and stay next to each other in the print index.
        const std::optional<QString> nomeCargo = cargo();
        const QString ordem = chaveOrdem(m_pedido.ordem, m_cadfun);
        for (int copia = 1; copia <= 2; ++copia) {
            plat::Table& t = m_tmp0001;
            t.append();
            t.fieldByName(QStringLiteral("Func_Cod")).setAsString(codfun);
            t.fieldByName(QStringLiteral("Func_Copia")).setAsInteger(copia);
            t.fieldByName(QStringLiteral("Func_Nome")).setAsString(m_cadfun.fieldByName(QStringLiteral("NOME")).asString());
            t.fieldByName(QStringLiteral("Func_Email")).setAsString(QString());
            t.fieldByName(QStringLiteral("Func_Telefone")).setAsString(m_cadfun.fieldByName(QStringLiteral("FONE")).asString());
            const plat::Field admissao = m_cadfun.fieldByName(QStringLiteral("DT_ADMIS"));
            // A null admission date is left unset in the work table, and copias tests for that
            // before reading it.
            if (!admissao.isNull()) t.fieldByName(QStringLiteral("Func_DtAdmissao")).setAsDate(admissao.asDate());
            if (nomeCargo) t.fieldByName(QStringLiteral("Func_Cargo")).setAsString(*nomeCargo);
            t.fieldByName(QStringLiteral("Filial_Nome")).setAsString(m_filialNome);
            t.fieldByName(QStringLiteral("Filial_Fantasia")).setAsString(QString());
            t.fieldByName(QStringLiteral("Filial_Cnpj")).setAsString(m_filialCnpj);
            t.fieldByName(QStringLiteral("Filial_Telefone")).setAsString(m_filialFone);
            // The salary comes from the employee's register, while the amounts after it come from
            // the payroll rows gathered in the boxes.
            gravaMoeda(t, "Vlr_Salario", MoedaCampo(m_cadfun.fieldByName(QStringLiteral("VLR_SALAR"))));
            gravaMoeda(t, "Vlr_BaseINSS", c.baseInss);
            gravaMoeda(t, "Vlr_BaseIRRF", c.baseIrrf);
            gravaMoeda(t, "Vlr_FGTS", c.fgts);
            gravaMoeda(t, "Vlr_TotalVencimentos", c.venc);
            gravaMoeda(t, "Vlr_TotalDescontos", c.desc);
            gravaMoeda(t, "Vlr_Liquido", c.liq);
            t.fieldByName(QStringLiteral("FolhaMensalDescricao")).setAsString(m_periodo);
            t.fieldByName(QStringLiteral("Msg1")).setAsString(m_pedido.mensagens[0]);
            t.fieldByName(QStringLiteral("Msg2")).setAsString(m_pedido.mensagens[1]);
            t.fieldByName(QStringLiteral("Msg3")).setAsString(m_pedido.mensagens[2]);
            t.fieldByName(QStringLiteral("Func_Ordem")).setAsString(ordem);
            t.post();
        }
    }

    // The request and both work tables are held by reference and must outlive this object; gera
    // uses it within a single statement.
    const PedidoEnvelope& m_pedido;
    plat::Table& m_tmp0001;
    plat::Table& m_tmp0002;
    plat::Table m_cadfun, m_fixaocor, m_ocorrenc, m_liquidos, m_histfp, m_cargos;
    QString m_ano, m_mes, m_tipoFolha, m_filialNome, m_filialFone, m_filialCnpj, m_periodo;
    Moeda m_teto;
    ItensDasCaixas m_itens;
    // Holds "item/employee" pairs already reported. It lives as long as the run, so the next run
    // reports them again.
    QSet<QString> m_semCatalogo;
};

// The work tables are rebuilt at every run: a posted row need not wait for the disk.
struct DuracaoDoTrabalho {
    // The initialiser saves the level in force before the constructor body changes it. The
    // destructor puts it back on every way out of the scope, an early return or an exception
    // included.
    plat::Durability antes = plat::durability();
    DuracaoDoTrabalho() { plat::setDurability(plat::Durability::CrashSafe); }
    ~DuracaoDoTrabalho() { plat::setDurability(antes); }
};

} // namespace

bool GeradorEnvelope::gera(const PedidoEnvelope& pedido)
{
    // It needs a name: an unnamed temporary would be destroyed at the end of this line and restore
    // the old level before any row is written.
    const DuracaoDoTrabalho duracao;
    plat::Table filial(m_base, QStringLiteral("FILIAL.db"));
    filial.open();
    filial.first();
    const QDate dataFolha = DataFolhaDaFilial(filial);
    // This test comes before criaTabelas, so a branch without a payroll date leaves the work
    // tables as they were and the caller gets false.
    if (!dataFolha.isValid()) {
        plat::showError(MsgFilialSemDataFolha());
        return false;
    }
    criaTabelas();
    // True says that the run finished, not that anyone was selected; a range without employees
    // leaves the tables empty and copias returns an empty list.
    Execucao(m_base, filial, dataFolha, pedido, tbTmp0001, tbTmp0002).executa();
    return true;
}

std::vector<CopiaEnvelope> GeradorEnvelope::copias()
{
    // The lines are grouped by employee first, so the second pass finds them by code without
    // moving through Tmp0002 for each copy.
    std::map<QString, std::vector<LinhaEnvelope>> linhas;
    tbTmp0002.setIndexName(QString());
    for (tbTmp0002.first(); !tbTmp0002.eof(); tbTmp0002.next()) {
        auto f = [&](const char* n) { return tbTmp0002.fieldByName(QString::fromLatin1(n)); };
        linhas[f("Func_Cod").asString()].push_back({f("CodHistorico").asString(), f("DescHistorico").asString(),
                                                    f("Qtd").asString(), moedaOuNada(f("VlrVencimentos")),
                                                    moedaOuNada(f("VlrDescontos"))});
    }
    std::vector<CopiaEnvelope> out;
    plat::Table& t = tbTmp0001;
    // Switches to the print index before the walk; the order of the returned vector is simply the
    // order of this index.
    t.setIndexName(kOrdem);
    for (t.first(); !t.eof(); t.next()) {
        auto f = [&](const char* n) { return t.fieldByName(QString::fromLatin1(n)); };
        CopiaEnvelope c;
        c.funcCod = f("Func_Cod").asString();
        c.copia = static_cast<int>(f("Func_Copia").asInteger());
        c.nome = f("Func_Nome").asString();
        // Without an admission date the field keeps its initial value.
        if (!f("Func_DtAdmissao").isNull()) c.admissao = f("Func_DtAdmissao").asDate();
        c.cargo = f("Func_Cargo").asString();
        c.filialNome = f("Filial_Nome").asString();
        c.filialFantasia = f("Filial_Fantasia").asString();
        c.filialCnpj = f("Filial_Cnpj").asString();
        c.periodo = f("FolhaMensalDescricao").asString();
        c.salario = MoedaCampo(f("Vlr_Salario"));
        c.baseInss = MoedaCampo(f("Vlr_BaseINSS"));
        c.baseIrrf = MoedaCampo(f("Vlr_BaseIRRF"));
        c.fgts = MoedaCampo(f("Vlr_FGTS"));
        c.totalVencimentos = MoedaCampo(f("Vlr_TotalVencimentos"));
        c.totalDescontos = MoedaCampo(f("Vlr_TotalDescontos"));
        c.liquido = MoedaCampo(f("Vlr_Liquido"));
        c.mensagens[0] = f("Msg1").asString();
        c.mensagens[1] = f("Msg2").asString();
        c.mensagens[2] = f("Msg3").asString();
        // Uses find, so a code without lines adds no entry to the map; that employee still gets
        // his envelope, with boxes only. The list is copied, not moved, because the second copy of
        // the same employee needs it again.
        if (auto it = linhas.find(c.funcCod); it != linhas.end()) c.linhas = it->second;
        out.push_back(std::move(c));
    }
    return out;
}
