/*
 * Writes an employee's termination items as hours, then has the monthly engine price them.
 * CalculoRescisao::executa refuses an unusable branch record and creates one Execucao, which walks
 * CADFUN one employee at a time. The sections run in a fixed order inside one write batch and
 * share the target key, the window end and the deduction sums; a message raised there waits until
 * the batch is closed. The engine is called only after the commit. The free functions at the top
 * hold the date and hour arithmetic and read no tables.
 */
#include "rescisao.h"

#include "fimcalculo.h"
#include "medias.h"

#include "data/db.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/codigofuncionario.h"
#include "domain/arredondamento.h"
#include "domain/datas.h"

#include <optional>
#include <utility>

namespace papel = schema::papel;

// ---- Rules of the sections ----

Moeda HorasAvos(Moeda horasSemana, int avos)
{
    // The fractions are rounded once, at the end: 44 weekly hours and 5 twelfths give 44 / 6 x 2.5
    // x 5 = 91.67, and 12 twelfths give 220. Zero or negative twelfths give no positive hours,
    // which the sections test before writing.
    return Arredonda(Fracao(horasSemana) / Fracao(6) * Fracao(Moeda("2.5")) * Fracao(avos), 2);
}

Moeda HorasDias(Moeda horasSemana, qint64 dias)
{
    // With 44 weekly hours, 10 days give 440 / 6 = 73.33.
    return Arredonda(Fracao(horasSemana) * Fracao::deInteiro(dias) / Fracao(6), 2);
}

qint64 DiasSaldoSalario(const QDate& dataFolha, const QDate& admissao, const QDate& afastamento)
{
    QDate inicio(dataFolha.year(), dataFolha.month(), 1);
    if (inicio < admissao) inicio = admissao;
    // The added one counts both ends: the 1st to the 10th is 9 days apart but 10 days of salary.
    // An admission after the termination gives zero or less, and saldoSalario then writes nothing.
    return inicio.daysTo(afastamento) + 1;
}

int AvosDecimoProporcional(int ano, const QDate& admissao, const QDate& afastamento)
{
    // Tells whether an admission month inside the year counts as a twelfth; it is overridden below
    // when the employment covers the year from 1 January.
    int flagAdmissao = medias::MesAdmissaoConta(admissao) ? 1 : 0;
    QDate inicio(ano, 1, 1);
    if (inicio < admissao) inicio = admissao;
    else flagAdmissao = 1;   // employed since before the year: January counts
    // A termination month counts only from its 15th day. For someone employed since an earlier
    // year, leaving on 20 August gives 8 - 1 + 1 + 0 = 8, and leaving on 10 August gives 7. Only
    // months are subtracted, so the termination must lie in the given year; the run ensures it by
    // accepting only a DT_AFAST in the payroll month.
    const int ajusteSaida = afastamento.day() <= 14 ? -1 : 0;
    int avos = afastamento.month() - inicio.month() + flagAdmissao + ajusteSaida;
    // The month arithmetic does not see how short the employment was: 10 to 20 March is 11 days
    // and gives none, whatever the admission flag says.
    if (inicio.daysTo(afastamento) + 1 < 15) avos = 0;
    return avos;
}

int AvosFeriasProporcionais(const QDate& inicio, const QDate& afastamento, bool decimoAviso)
{
    const qint64 dias = inicio.daysTo(afastamento);
    // The nearest whole twelfth is taken: 106 days / 30.41 = 3.49 gives 3, and 107 days = 3.52
    // gives 4.
    int avos = int(Arredonda(Fracao::deInteiro(dias) / Fracao(Moeda("30.41")), 0).parteInteira());
    // A start later than the termination makes the day count negative, and this test turns that
    // into 0 as well.
    if (dias + 1 < 15) avos = 0;
    // Added after the short-period test, so 10 days with the notice flag still give one twelfth.
    if (decimoAviso) ++avos;
    return avos;
}

QString AnoMesInicialAviso(const QDate& dataFolha, const QDate& admissao)
{
    // Counts days, not calendar months: 31 May 2023 goes back to 31 May 2022 and gives 202205,
    // while 31 May 2024, with a 29 February in between, goes back to 1 June 2023 and gives 202306.
    QDate inicio = dataFolha.addDays(-365);
    if (inicio < admissao) inicio = admissao;
    return AnoMesData(inicio);
}

std::vector<medias::Divisao> DivisoesMediaRescisao(bool porValor, TipoMediaRescisao tipo)
{
    if (porValor) return {{12, 2}};
    // The divisions apply one after the other: a window sum of 100 hours becomes 8.3333 and then
    // 0.694 for the notice's 13th, against 8.333 for the other kinds.
    if (tipo == TipoMediaRescisao::DecimoAviso) return {{12, 4}, {12, 3}};
    return {{12, 3}};
}

QString MensagemFimRescisao(FimRescisao fim)
{
    switch (fim) {
    case FimRescisao::TipoFolhaRecusado:
        return QString::fromUtf8("O tipo da folha da filial não é \"F\": nenhuma rescisão foi calculada.");
    case FimRescisao::FaixaVazia:
        return QString::fromUtf8("Nenhum funcionário com código na faixa informada: nenhuma rescisão foi calculada.");
    case FimRescisao::NinguemCalculado:
        return MensagemFimCalculo(0);
    // Only a general text; the reason for the refusal is in CalculoRescisao::recusa.
    case FimRescisao::FolhaFilialRecusada:
        return QString::fromUtf8("Nada foi calculado.");
    case FimRescisao::Concluido:
        break;
    }
    return QString::fromUtf8("Procedimento concluído!");
}

// ---- The run ----

namespace {

QString texto(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
qint64 inteiro(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asInteger(); }
// FLAG_AVISO, FLAG_13I, FLAG_13, FLAG_FERVC and FLAG_FERPR.
bool sim(plat::DataSet& t, const char* campo) { return schema::calculaAutomatico(texto(t, campo)); }
// An empty date field is no date.
std::optional<QDate> data(plat::DataSet& t, const char* campo)
{
    const plat::Field f = t.fieldByName(QLatin1String(campo));
    if (f.isNull()) return std::nullopt;
    return f.asDate();
}
// For dates that are only compared or turned into a month; where an empty field must change the
// course, data() is used instead.
QDate dataOuZero(plat::DataSet& t, const char* campo) { return data(t, campo).value_or(DataZero()); }

// The source roles of the averages in the order they are taken: hour items by their index,
// value items by theirs.
struct FonteMedia {
    const QString& papel;
    bool porValor;
    // Hours and amounts are numbered apart, and the number picks the role the average is written
    // under: AdicionalNoturno stands last in the list but is hour item 4.
    int indice;
};
const FonteMedia kFontes[] = {
    {papel::HoraExtra50, false, 0},     {papel::VariavelHoras602, false, 1}, {papel::VariavelHoras603, false, 2},
    {papel::HoraExtra100, false, 3},    {papel::VariavelValor701, true, 0},  {papel::VariavelValor702, true, 1},
    {papel::AdicionalNoturno, false, 4},
};

// One run over a code range. funcionario() sets the current employee's members before any section
// reads them, and the sections also read the flags from the current row of m_cadfun, so the cursor
// must not move while they run. The interaction and the engine function are held by reference and
// must outlive the object.
class Execucao {
public:
    Execucao(const QString& base, InteracaoCalculo& interacao, const std::function<void(const QString&)>& motor)
        : m_base(base), m_interacao(interacao), m_motor(motor), m_cadfun(base, QStringLiteral("CADFUN.db")),
          m_gravacao(base, medias::Resolucao::ItemNoCatalogo)
    {
        m_cadfun.open();
    }

    FimRescisao executa(const QString& codInicial, const QString& codFinal)
    {
        const medias::FolhaFilial filial = medias::LeFolhaFilial(m_base);
        if (filial.tipo != schema::TipoFolhaMensal) return FimRescisao::TipoFolhaRecusado;
        m_dataFolha = filial.data;
        m_anoMesFolha = AnoMesData(m_dataFolha);
        // Both ends always count: an empty one is code 0.
        const auto ponta = [](const QString& c) { return c.trimmed().isEmpty() ? QStringLiteral("0") : c; };
        m_faixa = schema::FaixaCodigos(schema::TipoCodigo::Funcionario, ponta(codInicial), ponta(codFinal));
        if (!temFuncionarioNaFaixa()) return FimRescisao::FaixaVazia;

        // The total is the whole table, not the range, and the loop advances once for every row,
        // including those funcionario() passes over, so the two stay in step.
        m_interacao.iniciaFuncionarios(m_cadfun.recordCount());
        try {
            for (m_cadfun.first(); !m_cadfun.eof(); m_cadfun.next()) {
                m_interacao.avancaFuncionario();
                funcionario();
            }
        } catch (...) {
            // Employees finished before the error stay calculated, so the progress is closed and
            // the database flushed on this path too before the error goes on to the caller.
            m_interacao.terminaFuncionarios();
            plat::Database(m_base).flush();
            throw;
        }
        m_interacao.terminaFuncionarios();
        plat::Database(m_base).flush();
        return m_calculados > 0 ? FimRescisao::Concluido : FimRescisao::NinguemCalculado;
    }

private:
    bool temFuncionarioNaFaixa()
    {
        // An inverted range is refused before the search for existing codes.
        return m_faixa.final() >= m_faixa.inicial() && !codfun::NaFaixa(m_base, m_faixa).isEmpty();
    }

    void funcionario()
    {
        m_codfun = texto(m_cadfun, "CODFUN");
        if (!m_faixa.contem(m_codfun)) return;
        // A dismissed employee with CALC_FLAG 1 gets no box; the next test passes him over in
        // silence.
        if (inteiro(m_cadfun, "CONDICAO") == 0 && inteiro(m_cadfun, "CALC_FLAG") != 1) {
            // No batch is open here.
            m_interacao.mensagem(QString::fromUtf8("Funcionário ") + m_codfun + QLatin1Char(' ') + texto(m_cadfun, "NOME") +
                                 QString::fromUtf8(" já demitido (Condição 0): rescisão não calculada"));
            return;
        }
        if (inteiro(m_cadfun, "CONDICAO") != 1 || inteiro(m_cadfun, "CALC_FLAG") == 1) return;
        const std::optional<QDate> afast = data(m_cadfun, "DT_AFAST");
        // Past this test the termination lies in the payroll month, which the day and twelfth
        // counts of the sections rely on.
        if (!afast || AnoMesData(*afast) != m_anoMesFolha) {
            m_interacao.mensagem(QStringLiteral("Data de afastamento errada: ") + m_codfun);
            return;
        }
        m_afast = *afast;
        m_horasSemana = MoedaCampo(m_cadfun.fieldByName(QStringLiteral("HR_SEMAN")));
        m_admissao = dataOuZero(m_cadfun, "DT_ADMIS");
        m_anoMesFinal = m_anoMesFolha;
        m_destino = {m_anoMesFolha, schema::TipoFolhaMensal, m_codfun, texto(m_cadfun, "CENTCUSTO")};
        // Sections 3 and 7 add to these sums, so a value left from the previous employee would be
        // deducted from this one.
        m_deducaoRefer = m_deducaoValor = Moeda();

        {
            // The order of the sections matters for the deduction: decimoProporcional adds the
            // advances of the earlier months, and adiantamento13DoMes completes the sum and writes
            // it. The inner scope ends the batch before any box is shown or the engine starts.
            plat::WriteBatch lote(m_base);
            saldoSalario();
            decimoAviso();
            decimoProporcional();
            aviso();
            feriasVencidas();
            feriasProporcionais();
            adiantamento13DoMes();
            lote.commit(false);
        }
        // The list is emptied as it is taken, so the next employee does not show these boxes
        // again.
        for (const QString& texto : std::exchange(m_caixas, {})) m_interacao.mensagem(texto);
        // The engine needs the committed rows, and the employee is counted only once it has
        // returned without an error.
        m_motor(m_codfun);
        ++m_calculados;
    }

    QString janeiro() const { return m_anoMesFolha.left(4) + QStringLiteral("01"); }

    // Section 1: salary balance.
    void saldoSalario()
    {
        const Moeda horas = HorasDias(m_horasSemana, DiasSaldoSalario(m_dataFolha, m_admissao, m_afast));
        // This flag has its own test, pagaSaldoSalario, not the one the other sections share, and
        // no averages follow this item.
        if (schema::pagaSaldoSalario(texto(m_cadfun, "FLAG_SALDO")) && horas > Moeda()) gravaItem(papel::SaldoSalario, horas);
    }

    // Section 2: 13th salary on the indemnified notice.
    void decimoAviso()
    {
        const Moeda horas = HorasAvos(m_horasSemana, 1);
        // Without hours the averages are skipped too, here and in section 3; sections 4 to 6 call
        // calculaMedias even when their own item was not written.
        if (!sim(m_cadfun, "FLAG_13I") || horas <= Moeda()) return;
        gravaItem(papel::DecimoSobreAviso, horas);
        calculaMedias(TipoMediaRescisao::DecimoAviso, janeiro(), horas);
    }

    // Section 3: proportional 13th salary and the advance paid in the months before.
    void decimoProporcional()
    {
        const int avos = AvosDecimoProporcional(m_dataFolha.year(), m_admissao, m_afast);
        const Moeda horas = HorasAvos(m_horasSemana, avos);
        if (!sim(m_cadfun, "FLAG_13") || horas <= Moeda()) return;
        gravaItem(papel::DecimoProporcional, horas);
        // The payroll month is left out of this window because adiantamento13DoMes adds it;
        // including it here would deduct its advances twice. In a January payroll the window is
        // empty.
        somaAdiantamento13({janeiro(), m_anoMesFinal, false});
        calculaMedias(TipoMediaRescisao::Decimo, janeiro(), horas);
    }

    // Section 4: indemnified notice.
    void aviso()
    {
        if (!sim(m_cadfun, "FLAG_AVISO")) return;
        const Moeda horas = HorasAvos(m_horasSemana, 12);
        if (horas > Moeda()) gravaItem(papel::AvisoIndenizado, horas);
        calculaMedias(TipoMediaRescisao::Aviso, AnoMesInicialAviso(m_dataFolha, m_admissao), horas);
    }

    // Section 5: vested vacation, averaged over the recorded vacation period.
    void feriasVencidas()
    {
        if (!sim(m_cadfun, "FLAG_FERVC")) return;
        const QString inicio = AnoMesData(dataOuZero(m_cadfun, "DT_INIFERI"));
        // calculaMedias takes the end of its window from this member, so it is moved for this
        // section and put back below. A period from January 2022 to January 2023 averages 202201
        // to 202212, since the end month is excluded.
        m_anoMesFinal = AnoMesData(dataOuZero(m_cadfun, "DT_FINFERI"));
        const Moeda horas = HorasAvos(m_horasSemana, 12);
        if (horas > Moeda()) gravaItem(papel::FeriasVencidas, horas);
        calculaMedias(TipoMediaRescisao::FeriasVencidas, inicio, horas);
        m_anoMesFinal = m_anoMesFolha;
    }

    // Section 6: proportional vacation since the end of the recorded vacation period.
    void feriasProporcionais()
    {
        if (!sim(m_cadfun, "FLAG_FERPR")) return;
        m_anoMesFinal = m_anoMesFolha;
        // The end of the recorded vacation period comes first; the admission serves only when that
        // date is empty.
        const std::optional<QDate> inicio = data(m_cadfun, "DT_FINFERI") ? data(m_cadfun, "DT_FINFERI")
                                                                          : data(m_cadfun, "DT_ADMIS");
        if (!inicio) {
            // Shown after the employee's batch: a box must not hold the folder's write lock.
            m_caixas << QString::fromUtf8("Funcionário sem data de admissão e sem período de férias: "
                                          "férias proporcionais não calculadas: ") + m_codfun;
            return;
        }
        const int avos = AvosFeriasProporcionais(*inicio, m_afast, sim(m_cadfun, "FLAG_13I"));
        const Moeda horas = HorasAvos(m_horasSemana, avos);
        if (horas > Moeda()) gravaItem(papel::FeriasProporcionais, horas);
        // The window starts in the month of the same date the twelfths are counted from and stops
        // before the payroll month.
        calculaMedias(TipoMediaRescisao::FeriasProporcionais, AnoMesData(*inicio), horas);
    }

    // Section 7: the advance paid in the payroll month and the 13th salary that the month's
    // 13th-salary payroll paid, and the deduction of both windows.
    void adiantamento13DoMes()
    {
        if (!sim(m_cadfun, "FLAG_13")) return;
        somaAdiantamento13({m_anoMesFolha, m_anoMesFolha, true});
        m_deducaoValor += decimoPagoNoMes();
        // Example: 300 advanced in earlier months, 200 in this month, and a "D" payroll with a
        // base of 1000 that deducted 500 of advances give 300 + 200 + 500 = 1000. The row depends
        // on the amount alone; a reference without an amount writes nothing.
        if (m_deducaoValor > Moeda())
            m_gravacao.gravaPapel(m_destino, papel::DescontoAdiantamento13, m_deducaoRefer, m_deducaoValor);
    }

    // The advance rows (role 059) in the window, whatever payroll paid them.
    void somaAdiantamento13(const medias::Janela& janela)
    {
        const std::optional<QString> item = m_gravacao.resolve(papel::Adiantamento13Pago);
        // Without an item for the role the sums stay as they are, and the rest of the deduction
        // still counts.
        if (!item) return;
        const medias::SomaRefValor s = medias::SomaAdiantamento13Pago(m_base, m_codfun, *item, janela);
        m_deducaoRefer += s.refer;
        m_deducaoValor += s.valor;
    }

    // What the payroll month's 13th-salary payroll "D" paid of the 13th beyond the advances it
    // deducted: its 13th INSS base (the 13th's earnings) less its own role 066. The termination
    // pays the year's 13th less that; the engine takes the INSS and income tax "D" withheld off
    // the termination's.
    Moeda decimoPagoNoMes()
    {
        const medias::Janela mes{m_anoMesFolha, m_anoMesFolha, true};
        // A role that resolves to no item counts as zero, so without an item for the deduction the
        // whole base is taken as paid.
        const auto soma = [&](const QString& p) {
            const std::optional<QString> item = m_gravacao.resolve(p);
            return item ? medias::SomaJanela(m_base, m_codfun, schema::TipoFolha13, *item, medias::Campo::Valor, mes)
                        : Moeda();
        };
        const Moeda pago = soma(papel::BaseInss13) - soma(papel::DescontoAdiantamento13);
        // A negative difference would reduce the advances already summed, so it counts as nothing.
        return pago > Moeda() ? pago : Moeda();
    }

    // CalculaMediasRescisao: the averages of the variable items over [inicio, AnoMesFinal).
    void calculaMedias(TipoMediaRescisao tipo, const QString& inicio, Moeda horasItem)
    {
        // The enum value is the section index of the target roles; renumbering TipoMediaRescisao
        // would write the averages under another section's items.
        const int secao = int(tipo);
        const medias::Janela janela{inicio, m_anoMesFinal, false};
        for (const FonteMedia& f : kFontes) {
            // Hour items are summed from REFER and value items from VALOR, and the same choice
            // selects the target role and the divisions, so the three must agree.
            const medias::RegraMedia regra{
                f.papel, f.porValor ? papel::mediaRescisaoValor(secao, f.indice) : papel::mediaRescisaoHoras(secao, f.indice),
                f.porValor ? medias::Campo::Valor : medias::Campo::Refer, DivisoesMediaRescisao(f.porValor, tipo)};
            m_gravacao.calcula(m_destino, schema::TipoFolhaMensal, janela, regra, horasItem);
        }
    }

    void gravaItem(const QString& p, Moeda horas) { m_gravacao.gravaPapel(m_destino, p, horas, Moeda()); }

    QString m_base;
    InteracaoCalculo& m_interacao;
    const std::function<void(const QString&)>& m_motor;
    plat::Table m_cadfun;
    medias::GravacaoMedias m_gravacao;   // the role lookups, window sums and row writes

    QDate m_dataFolha;
    QString m_anoMesFolha, m_anoMesFinal;
    schema::FaixaCodigos m_faixa{schema::TipoCodigo::Funcionario, QString(), QString()};
    // The current employee.
    QString m_codfun;
    medias::Destino m_destino;
    QDate m_afast, m_admissao;
    Moeda m_horasSemana;
    Moeda m_deducaoRefer, m_deducaoValor;   // the 13th advance of both windows
    QStringList m_caixas;                   // boxes asked for inside the employee's batch
    int m_calculados = 0;                   // employees handed to the engine
};

} // namespace

CalculoRescisao::CalculoRescisao(InteracaoCalculo* interacao, const QString& baseDados)
    : m_interacao(interacao ? interacao : &m_padrao), m_base(baseDados)
{
    // The function captures this and reads the interaction and the base when it is called, so it
    // is valid only while this object lives; the class cannot be copied, which keeps it from
    // pointing at another instance.
    motor = [this](const QString& codfun) {
        medias::InteracaoDirigida i(*m_interacao);
        CalculaFuncionarioExterno(codfun, 1, &i, m_base);
    };
}

FimRescisao CalculoRescisao::executa(const QString& codInicial, const QString& codFinal)
{
    // Before any write: without the payroll month every employee's date would look wrong.
    recusa = RecusaFolhaFilial(LeFolhaFilial(m_base));
    if (!recusa.isEmpty()) return FimRescisao::FolhaFilialRecusada;
    Execucao e(m_base, *m_interacao, motor);
    return e.executa(codInicial, codFinal);
}
