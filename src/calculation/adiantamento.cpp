/*
 * Works out the salary advance of each employee in a range and writes it as a calculated row of
 * the advance payroll. The public run resets its results, checks that the branch can be
 * calculated, then hands over to a local worker that keeps five tables open and walks the
 * employees. For each one it picks the base, takes the percentage, rounds to the branch's unit and
 * writes the advance, then the totals if asked. The steps share the tables' current records, so a
 * value is read while the walk still stands on that employee.
 */
#include "adiantamento.h"

#include "itemfolha.h"
#include "percursofuncionarios.h"

#include "domain/folhafilial.h"
#include "data/db.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/arredondamento.h"
#include "domain/datas.h"
#include "domain/linhascalculadas.h"

#include <optional>

namespace {

const QString kTipoAdiantamento = schema::TipoFolhaAdiantamento;

// These three read the table's current record, so the table must be positioned before the call.
QString texto(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
qint64 inteiro(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asInteger(); }
Moeda valor(plat::DataSet& t, const char* campo) { return MoedaCampo(t.fieldByName(QLatin1String(campo))); }

// The item of a role as FIXAOCOR maps it; an unconfigured item is written under its code all the same.
std::optional<QString> itemDoPapel(plat::Table& fixa, const QString& papel)
{
    // A role without a row gives nullopt, which is distinct from a row whose FHISTORICO is empty:
    // that one comes back as an empty item.
    if (!fixa.findKey({{QStringLiteral("FCODIGO"), papel}})) return std::nullopt;
    return texto(fixa, "FHISTORICO");
}

// Holds the advance on one side or the other. When the item is a deduction the net is negative,
// and no net row follows.
struct Totais {
    Moeda proventos, descontos;
    Moeda liquido() const { return proventos - descontos; }
};

// Keeps references to the caller's options, log and counter, so it must not outlive them. What it
// logs is in the caller's list at once, even if the run ends in an error.
class Execucao {
public:
    // The tables are built from the parameter and not from m_base, which is declared after them
    // and so is constructed last.
    Execucao(const QString& base, const OpcoesAdiantamento& o, QStringList& linhas, int& comPercentual)
        : m_o(o), m_linhas(linhas), m_comPercentual(comPercentual), m_cadfun(base, QStringLiteral("CADFUN.DB")), m_ocorrenc(base, QStringLiteral("OCORRENC.db")),
          m_filial(base, QStringLiteral("FILIAL.db")), m_histfp(base, QStringLiteral("HISTFP.DB")),
          m_fixa(base, QStringLiteral("FIXAOCOR.db")), m_base(base)
    {
        for (plat::Table* t : {&m_cadfun, &m_ocorrenc, &m_filial, &m_histfp, &m_fixa}) t->open();
    }

    int executa()
    {
        int escritos = 0;
        // Codes compare in their six-digit forms, so the walk cannot start at the typed one.
        // Without a final code every employee from the first code on is taken.
        const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, m_o.codInicial, m_o.codFinal);
        const QString desde = schema::CompletaCodigo(schema::TipoCodigo::Funcionario, m_o.codInicial);
        const calc::PercursoFuncionarios percurso{
            [&](const QString& codfun) {
                // Without an active range the padded codes are compared as text: from an initial
                // code 12, "000009" is passed over and "000012" is taken.
                return faixa.ativa() ? faixa.contem(codfun)
                                     : !(schema::CompletaCodigo(schema::TipoCodigo::Funcionario, codfun) < desde);
            },
            [this] { return anoMesFolha(); }, [this](const QString& linha) { m_linhas << linha; }};
        calc::ParaCadaFuncionario(m_base, m_cadfun, percurso, [&](const QString& codfun) {
            plat::WriteBatch lote(m_base);
            // Counts employees with at least one row written, not rows. An error thrown here skips
            // the commit below.
            if (calculaFuncionario(codfun)) ++escritos;
            lote.commit(false);
        });
        plat::Database(m_base).flush();
        return escritos;
    }

private:
    QString anoMesFolha()
    {
        m_filial.first();
        return AnoMesData(m_filial.eof() ? QDate() : m_filial.fieldByName(QStringLiteral("DATA_FOLHA")).asDate());
    }

    bool calculaFuncionario(const QString& codfun)
    {
        // The branch's values are read again for every employee.
        m_filial.first();
        const QString anoMes = AnoMesData(m_filial.eof() ? QDate() : m_filial.fieldByName(QStringLiteral("DATA_FOLHA")).asDate());
        const Moeda unidade = m_filial.eof() ? Moeda() : valor(m_filial, "FVALOR");
        // The first letter decides: "Não" gives N, while an empty choice or any letter other than
        // N keeps the salary as the base.
        const QString escolha = m_o.baseSalario.isEmpty() ? QStringLiteral("S") : m_o.baseSalario.left(1).toUpper();

        // The optional keeps an unusable salary apart from a salary of zero; the first gets a log
        // line further down, the second does not.
        const std::optional<Moeda> salario = SalarioCadastrado(m_cadfun.fieldByName(QStringLiteral("VLR_SALAR")));
        Moeda base = salario.value_or(Moeda());
        bool baseSalario = true;
        if (escolha == QLatin1String("N")) {
            const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), m_o.anoMesBase.left(4)},
                                             {QStringLiteral("OCORRMES"), m_o.anoMesBase.mid(4, 2)},
                                             {QStringLiteral("TIPOFOLHA"), schema::TipoFolhaMensal},
                                             {QStringLiteral("HCODIGO"), m_o.ocorrBase},
                                             {QStringLiteral("CODFUN"), codfun}};
            m_ocorrenc.setIndexName(QString());
            // If the month has no such row, the base stays the salary and baseSalario stays true,
            // so the hourly rule and the missing-salary line still apply.
            if (m_ocorrenc.findKey(chave)) {
                base = valor(m_ocorrenc, "VALOR");
                baseSalario = false;
            }
        }
        const Moeda perc = valor(m_cadfun, "PERC_ADI");
        const bool calcula = inteiro(m_cadfun, "CONDICAO") == 1 && inteiro(m_cadfun, "CALCULO") == 1;
        // Counted before the checks below, so an employee with a negative percentage or without a
        // usable base is included.
        if (calcula && !perc.zero()) ++m_comPercentual;
        if (calcula && baseSalario && !salario && !perc.zero())
            m_linhas << quem(codfun) + QString::fromUtf8(": sem salário (VLR_SALAR vazio, inválido ou negativo);"
                                                         " adiantamento não calculado");
        if (calcula && perc < Moeda()) {
            // A negative percentage would write a negative advance: the employee is left as is.
            m_linhas << QString::fromUtf8("Funcionário %1 - %2: % Adicional negativo (%3); adiantamento não calculado")
                            .arg(codfun, texto(m_cadfun, "NOME"), perc.texto(2, QLatin1Char(',')));
            return false;
        }
        Moeda adiantamento;
        if (base > Moeda() && calcula) {
            // An item's VALOR is already an amount for the month, so the hours multiply the salary
            // base alone.
            const bool horista = baseSalario && inteiro(m_cadfun, "TIPO_PAG") == 5;
            const int hrSeman = int(inteiro(m_cadfun, "HR_SEMAN"));
            if (horista && hrSeman <= 0 && !perc.zero())
                m_linhas << quem(codfun) + QString::fromUtf8(": horista sem horas semanais (HR_SEMAN);"
                                                             " adiantamento não calculado");
            adiantamento = ArredondaAdiantamento(ValorAdiantamento(perc, base, horista, hrSeman), unidade);
        }
        if (perc.zero()) adiantamento = Moeda();

        Totais totais;
        bool gravou = false;
        // A typed advance row stays, and its amount is the one the totals count.
        const Gravacao g = grava(anoMes, codfun, schema::papel::Adiantamento, adiantamento, gravou);
        const Moeda noPagamento = g.digitado ? *g.digitado : adiantamento;
        if (g.item && !noPagamento.zero() && m_histfp.findKey({{QStringLiteral("HCODIGO"), *g.item}})) {
            // HPRODESC 1 counts as earnings and 0 as a deduction; with another value, or no HISTFP
            // row, the advance enters neither total.
            const qint64 tipo = inteiro(m_histfp, "HPRODESC");
            if (tipo == 1) totais.proventos += noPagamento;
            else if (tipo == 0) totais.descontos += noPagamento;
        }
        if (m_o.gravaLiquido) {
            // An advance of 800.00 as earnings gives both rows with 800.00; as a deduction it
            // gives earnings 0 and net -800.00, so neither is written.
            if (totais.proventos > Moeda()) grava(anoMes, codfun, schema::papel::TotalProventos, totais.proventos, gravou);
            if (totais.liquido() > Moeda()) grava(anoMes, codfun, schema::papel::Liquido, totais.liquido(), gravou);
        }
        return gravou;
    }

    QString quem(const QString& codfun) { return QString::fromUtf8("Funcionário ") + codfun + QLatin1Char(' ') + texto(m_cadfun, "NOME"); }

    struct Gravacao {
        std::optional<QString> item;      // the role's item; none without the role
        std::optional<Moeda> digitado;    // VALOR of the typed row that kept the key
    };
    // GravaOcorrencia: the row of the role's item; nothing for a zero amount or a missing role,
    // nor over a typed row. `gravou` is set when a row was written.
    Gravacao grava(const QString& anoMes, const QString& codfun, const QString& papel, Moeda v, bool& gravou)
    {
        const std::optional<QString> item = itemDoPapel(m_fixa, papel);
        // Returns before the key is looked up, so for a zero amount an existing row is neither
        // changed nor reported as typed.
        if (!item || v.zero()) return {item, std::nullopt};
        const QString ano = anoMes.left(4), mes = anoMes.mid(4, 2);
        const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                                         {QStringLiteral("TIPOFOLHA"), kTipoAdiantamento},
                                         {QStringLiteral("HCODIGO"), *item}, {QStringLiteral("CODFUN"), codfun}};
        m_ocorrenc.setIndexName(QString());
        if (m_ocorrenc.findKey(chave)) {
            if (texto(m_ocorrenc, "FLAG") != schema::FlagCalculado) {
                // Taken over, it would become a calculated row that the undo deletes.
                m_linhas << quem(codfun) + QString::fromUtf8(": ocorrência ") + *item +
                                QString::fromUtf8(" digitada mantida; valor calculado ") + v.texto(2, QLatin1Char(',')) +
                                QString::fromUtf8(" não gravado");
                return {item, valor(m_ocorrenc, "VALOR")};
            }
            m_ocorrenc.edit();
        } else {
            m_ocorrenc.insert();
            // The key is filled on insert alone; a row found by findKey already holds it.
            for (const auto& [nome, x] : chave) m_ocorrenc.fieldByName(nome).setValue(x);
        }
        GravaMoedaCampo(m_ocorrenc.fieldByName(QStringLiteral("REFER")), Moeda());
        GravaMoedaCampo(m_ocorrenc.fieldByName(QStringLiteral("VALOR")), v);
        m_ocorrenc.fieldByName(QStringLiteral("FLAG")).setAsString(schema::FlagCalculado);
        m_ocorrenc.post();
        // The monthly engine's re-run guard keeps this row when it calculates the advance payroll.
        calculadas::LiberaLinhaCalculada(m_base, {ano, mes, kTipoAdiantamento, codfun}, *item);
        gravou = true;
        return {item, std::nullopt};
    }

    const OpcoesAdiantamento& m_o;
    QStringList& m_linhas;
    int& m_comPercentual;
    plat::Table m_cadfun, m_ocorrenc, m_filial, m_histfp, m_fixa;
    QString m_base;
};

} // namespace

Moeda ValorAdiantamento(Moeda percAdi, Moeda base, bool horista, int hrSeman)
{
    // Four decimals are kept because the hours multiply the result: 33% of a rate of 7.33 is
    // 2.4189, and 200 hours make 483.78, where a rate cut to 2.42 would make 484.00.
    Moeda v = (Arredonda(percAdi * base, 2) / 100).fixa();
    // The hours the month pays the employee for (HR_SEMAN x 5), not a 44-hour week's 220.
    if (horista) v = hrSeman > 0 ? Arredonda(v * (hrSeman * 5), 2) : Moeda();
    return v;
}

Moeda ArredondaAdiantamento(Moeda valor, Moeda unidade)
{
    // A unit of zero, as when FILIAL is empty, turns the rounding off and also keeps the division
    // below from a zero divisor.
    if (unidade <= Moeda()) return valor;
    const Fracao quociente = Fracao(valor) / Fracao(unidade);
    const Moeda q4 = quociente.fixa();
    if (q4.trunca(0) == q4) return valor;
    if (unidade.trunca(0) == unidade) {
        const Moeda passos = (Fracao(valor.trunca(0)) / Fracao(unidade)).fixa().trunca(0);
        // With 483.78 and a unit of 10, 483 / 10 gives 48 whole steps, so 480 + 10 = 490.
        return Arredonda(passos * unidade, 2) + unidade;
    }
    // A unit with cents: the next multiple of the unit above the amount itself.
    const Moeda passos = quociente.trunca(0) + Moeda(1);
    // With 10.80 and a unit of 0.50 the quotient is 21.6, so 22 steps give 11.00; starting from 10
    // would give 10.50, below the amount.
    return Arredonda(passos * unidade, 2);
}

int CalculoAdiantamento::executa(const OpcoesAdiantamento& o)
{
    // Cleared first so that a second run on the same object does not add to the first one's log
    // and count.
    linhas.clear();
    comPercentual = 0;
    recusa = RecusaFolhaFilial(LeFolhaFilial(m_base));
    if (!recusa.isEmpty()) return 0;
    Execucao e(m_base, o, linhas, comPercentual);
    return e.executa();
}
