/*
 * Averages payroll hours or amounts over a window of months and writes the result as a calculated
 * row of OCORRENC. GravacaoMedias::calcula drives the work: it resolves the source role to an
 * item, sums that item's rows with SomaJanela, divides with Media and writes under the destination
 * role through gravaPapel and grava. The tables opened by the constructor are shared by resolve
 * and grava. The remaining functions check the month count, the payroll date and the payroll type,
 * reporting a refusal through InteracaoMedias.
 */
#include "medias.h"

#include "platform/messages.h"
#include "schema/codigos.h"
#include "domain/arredondamento.h"
#include "domain/tentativas.h"
#include "domain/linhascalculadas.h"

namespace medias {

QString Texto(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
int Inteiro(plat::DataSet& t, const char* campo) { return int(t.fieldByName(QLatin1String(campo)).asInteger()); }
QDate Data(plat::DataSet& t, const char* campo)
{
    // A null field gives an invalid QDate, which callers can test with isValid.
    const plat::Field f = t.fieldByName(QLatin1String(campo));
    return f.isNull() ? QDate() : f.asDate();
}

Moeda SomaJanela(const QString& baseDados, const QString& codfun, const QString& tipo, const QString& hcodigo,
                 Campo campo, const Janela& janela)
{
    plat::Query q(baseDados);
    // Year and month are joined into one text such as "202311", so a window can cross a year end:
    // "202311" sorts before "202402". This needs bounds in the same form and months with two
    // digits. `fimIncluido` decides whether the end month itself counts.
    q.setSql(QStringLiteral("SELECT ") + (campo == Campo::Refer ? QStringLiteral("REFER") : QStringLiteral("VALOR")) +
             QStringLiteral(" FROM OCORRENC WHERE CODFUN = :c AND TIPOFOLHA = :t AND HCODIGO = :h"
                            " AND OCORRANO || OCORRMES >= :i AND OCORRANO || OCORRMES ") +
             (janela.fimIncluido ? QStringLiteral("<=") : QStringLiteral("<")) + QStringLiteral(" :f"));
    q.setParam(QStringLiteral("c"), codfun);
    q.setParam(QStringLiteral("t"), tipo);
    q.setParam(QStringLiteral("h"), hcodigo);
    q.setParam(QStringLiteral("i"), janela.inicio);
    q.setParam(QStringLiteral("f"), janela.fim);
    q.open();
    Moeda soma;
    for (; !q.eof(); q.next()) soma += MoedaCampo(q.field(0));
    q.close();
    return soma;
}

SomaRefValor SomaAdiantamento13Pago(const QString& baseDados, const QString& codfun, const QString& hcodigo,
                                    const Janela& janela)
{
    plat::Query q(baseDados);
    // Type F rows count only when they do not carry the calculated flag; I, D and A rows count
    // either way. Without COALESCE a type F row with a null FLAG would make the condition null and
    // drop out of the sum.
    q.setSql(QStringLiteral("SELECT REFER, VALOR FROM OCORRENC WHERE CODFUN = :c AND HCODIGO = :h"
                            " AND TIPOFOLHA IN ('F', 'I', 'D', 'A') AND NOT (TIPOFOLHA = 'F' AND COALESCE(FLAG, '') = :calc)"
                            " AND OCORRANO || OCORRMES >= :i AND OCORRANO || OCORRMES ") +
             (janela.fimIncluido ? QStringLiteral("<=") : QStringLiteral("<")) + QStringLiteral(" :f"));
    q.setParam(QStringLiteral("c"), codfun);
    q.setParam(QStringLiteral("h"), hcodigo);
    q.setParam(QStringLiteral("calc"), schema::FlagCalculado);
    q.setParam(QStringLiteral("i"), janela.inicio);
    q.setParam(QStringLiteral("f"), janela.fim);
    q.open();
    SomaRefValor s;
    for (; !q.eof(); q.next()) {
        s.refer += MoedaCampo(q.field(0));
        s.valor += MoedaCampo(q.field(1));
    }
    q.close();
    return s;
}

// Counts the days from admission to the month's end, both included. In a 31-day month the 17th
// gives 31 - 17 + 1 = 15 and counts, while the 18th gives 14 and does not. An invalid date gives
// 1, so it does not count.
bool MesAdmissaoConta(const QDate& admissao) { return admissao.daysInMonth() - admissao.day() + 1 >= 15; }

// Divides step by step, rounding after each one, so the order and decimals of the steps can change
// the result: 100 divided by 3 and again by 3, with two decimals, goes through 33.33 to 11.11. A
// divisor of zero or less gives zero for the whole average, and with no steps the sum comes back
// unrounded.
Moeda Media(Moeda soma, const std::vector<Divisao>& divisoes)
{
    Moeda v = soma;
    for (const Divisao& d : divisoes) {
        if (d.divisor <= 0) return Moeda();
        v = Arredonda(v / d.divisor, d.decimais);
    }
    return v;
}

QString NotaPapelSemItem(const QString& fhistorico, const QString& papel)
{
    return QStringLiteral("Ocorrencia Fixa sem Historico:") + fhistorico + QStringLiteral(" - Fix Oco: ") + papel;
}

GravacaoMedias::GravacaoMedias(const QString& baseDados, Resolucao resolucao, Nota nota)
    : m_base(baseDados), m_resolucao(resolucao), m_nota(std::move(nota)),
      m_fixa(baseDados, QStringLiteral("FIXAOCOR.db")), m_histfp(baseDados, QStringLiteral("HISTFP.db")),
      m_ocorrenc(baseDados, QStringLiteral("OCORRENC.db"))
{
    m_fixa.open();
    m_histfp.open();
    m_ocorrenc.open();
}

GravacaoMedias::~GravacaoMedias() = default;

// Finds the role in FIXAOCOR by FCODIGO and takes its item from FHISTORICO; m_resolucao then
// decides whether that item is acceptable. A role with no row at all gives none without a note,
// whichever mode is set.
std::optional<QString> GravacaoMedias::resolve(const QString& papel)
{
    if (!m_fixa.findKey({{QStringLiteral("FCODIGO"), papel}})) return std::nullopt;
    const QString item = Texto(m_fixa, "FHISTORICO");
    const bool noCatalogo = m_histfp.findKey({{QStringLiteral("HCODIGO"), item}});
    switch (m_resolucao) {
    case Resolucao::AnotaSemItem:
        if (!schema::papelConfigurado(item)) {
            if (m_nota) m_nota(papel, NotaPapelSemItem(item, papel));
            return std::nullopt;
        }
        return item;
    case Resolucao::Silenciosa:
        if (!schema::papelConfigurado(item)) return std::nullopt;
        return item;
    case Resolucao::ItemNoCatalogo:
        // This mode relies on the item existing in HISTFP and does not ask papelConfigurado.
        if (!noCatalogo) return std::nullopt;
        return item;
    }
    return std::nullopt;
}

void GravacaoMedias::grava(const Destino& d, const QString& hcodigo, Moeda refer, Moeda valor)
{
    if (!MudaChave(m_ocorrenc, QString())) {
        // MudaChave asked already; a table that cannot be used fails with the layer's error below.
    }
    // The search and the writes below need the table open, though the constructor opened it once
    // already.
    if (!m_ocorrenc.active()) m_ocorrenc.open();
    // "202403" splits into year "2024" and month "03".
    const QString ano = d.anoMes.left(4), mes = d.anoMes.mid(4, 2);
    // The same list serves the search and the fields of a new row, so a later run finds the row
    // written here.
    const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                                     {QStringLiteral("TIPOFOLHA"), d.tipo}, {QStringLiteral("HCODIGO"), hcodigo},
                                     {QStringLiteral("CODFUN"), d.codfun}};
    if (m_ocorrenc.findKey(chave)) {
        // The return leaves before any field is touched, and also skips the LiberaLinhaCalculada
        // call at the end. The note carries an empty role because it concerns an item.
        if (Texto(m_ocorrenc, "FLAG") != schema::FlagCalculado) {
            // A row the user typed stays as typed, as in the engine's item write.
            if (m_nota)
                m_nota(QString(), QString::fromUtf8("Funcionário ") + d.codfun + QString::fromUtf8(": ocorrência ") + hcodigo +
                                      QString::fromUtf8(" digitada mantida; valor calculado não gravado"));
            return;
        }
        m_ocorrenc.edit();
    } else {
        m_ocorrenc.insert();
        for (const auto& [nome, x] : chave) m_ocorrenc.fieldByName(nome).setValue(x);
    }
    GravaMoedaCampo(m_ocorrenc.fieldByName(QStringLiteral("REFER")), refer);
    // The flag is what lets a later calculation replace this row; without it the check above would
    // treat the row as typed.
    m_ocorrenc.fieldByName(QStringLiteral("FLAG")).setAsString(schema::FlagCalculado);
    GravaMoedaCampo(m_ocorrenc.fieldByName(QStringLiteral("VALOR")), valor);
    // When no cost centre is given, an existing row keeps the one it has.
    if (d.centcusto) m_ocorrenc.fieldByName(QStringLiteral("CENTCUSTO")).setAsString(*d.centcusto);
    m_ocorrenc.post();
    // Comes after the post and uses the key of the row just written.
    calculadas::LiberaLinhaCalculada(m_base, {ano, mes, d.tipo, d.codfun}, hcodigo);
}

// The returned item says that the role was resolved, not that a row was written: grava may have
// kept a typed row.
std::optional<QString> GravacaoMedias::gravaPapel(const Destino& d, const QString& papel, Moeda refer, Moeda valor)
{
    const std::optional<QString> item = resolve(papel);
    if (item) grava(d, *item, refer, valor);
    return item;
}

// Reads rows of payroll type `tipoLido` but writes to the type in `d`, and the two may differ.
// `horas` is only a gate for rules that demand hours and does not enter the average. True means
// the destination role was resolved.
bool GravacaoMedias::calcula(const Destino& d, const QString& tipoLido, const Janela& janela, const RegraMedia& regra,
                             Moeda horas)
{
    if (regra.exigeHoras && horas <= Moeda()) return false;
    const std::optional<QString> origem = resolve(regra.origem);
    if (!origem) return false;
    const Moeda soma = SomaJanela(m_base, d.codfun, tipoLido, *origem, regra.campo, janela);
    // With nothing positive to average the method stops before writing, so a row from an earlier
    // calculation stays as it was.
    if (soma <= Moeda()) return false;
    const Moeda media = Media(soma, regra.divisoes);
    // An average of REFER goes to REFER with a zero VALOR, and an average of VALOR the other way
    // round.
    if (regra.campo == Campo::Refer) return gravaPapel(d, regra.destino, media, Moeda()).has_value();
    return gravaPapel(d, regra.destino, Moeda(), media).has_value();
}

void InteracaoMedias::erro(const QString& texto) { plat::showError(texto); }

// Gives none after reporting the reason, so the caller only has to stop. Surrounding blanks are
// accepted, as in " 12 ", while "12a" or a text of blanks alone fails the conversion and gets the
// second message.
std::optional<int> LeMesesComissao(const QString& texto, InteracaoMedias& interacao)
{
    if (texto.isEmpty()) {
        interacao.erro(QString::fromUtf8("Informar o campo Meses para média de comissões!"));
        return std::nullopt;
    }
    bool ok = false;
    const int meses = texto.trimmed().toInt(&ok);
    if (!ok) {
        interacao.erro(QStringLiteral("'") + texto + QString::fromUtf8("' não é um número inteiro válido"));
        return std::nullopt;
    }
    // The commission averages divide by it.
    if (meses <= 0) {
        interacao.erro(QString::fromUtf8("Meses para média de comissões deve ser maior que zero!"));
        return std::nullopt;
    }
    return meses;
}

bool ConfereDataFolha(const FolhaFilial& f, InteracaoMedias& interacao)
{
    // An empty text means the payroll was accepted; anything else is the message to show.
    const QString recusa = RecusaFolhaFilial(f);
    if (recusa.isEmpty()) return true;
    interacao.erro(recusa);
    return false;
}

bool ConfereTipoFolha(const FolhaFilial& f, const QString& tipo, const QString& calculo, InteracaoMedias& interacao)
{
    if (f.tipo == tipo) return true;
    // The rows would go to one payroll while the engine recalculates another.
    interacao.erro(QStringLiteral("O ") + calculo + QString::fromUtf8(" é feito com o Tipo Folha \"") + tipo +
                   QString::fromUtf8("\" da filial; o Tipo Folha atual é \"") + f.tipo +
                   QString::fromUtf8("\". Nada foi calculado."));
    return false;
}

} // namespace medias
