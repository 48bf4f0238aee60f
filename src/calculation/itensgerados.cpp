// Items of the payroll itself: away employee, contract salary, transport voucher,
// insalubrity, rest and commission reflexes, fixed items, periculosity, vacation thirds,
// advance discount and the employee's SAL_FAM item.
#include "calculation/itensfolha.h"

#include "schema/codigos.h"
#include "schema/papeis.h"

namespace calc {
namespace papel = schema::papel;

namespace {

QString codigoItem(int campo) { return QStringLiteral("%1").arg(campo, 3, 10, QLatin1Char('0')); }

Moeda r2(const Fracao& f) { return Arredonda(f, 2); }

} // namespace

void GeradorItens::itensAfastado()
{
    const DadosFuncionario& f = m_e.fun;
    if (f.calculo != 4) return;
    // The away value in the employee's pay unit (the salary rate stands for the hourly rate).
    Moeda a;
    if (f.tipoPag == 5)
        a = r2(Moeda(f.hrSeman * 5) * f.vlrSalar);
    else if (f.tipoPag == 1)
        a = f.vlrSalar;
    if (tipo("F")) escrevePapel(papel::BaseFgts, a, Moeda(), false);
    escrevePapel(papel::BaseInss, a, Moeda(), false);
    if (m_e.fil.simples == QLatin1String("2"))
        escrevePapel(papel::Fgts, r2(a * (f.vinculo == 7 ? 2 : 8) / 100), Moeda(), false);
}

void GeradorItens::salarioContratual()
{
    const DadosFuncionario& f = m_e.fun;
    m_res.salarioContratual = f.tipoPag == 5 ? r2(Moeda(f.hrSeman * 5) * f.vlrSalar) : f.vlrSalar;
    escrevePapel(papel::SalarioContratual, m_res.salarioContratual, Moeda(), false);
}

void GeradorItens::valeTransporte()
{
    if (!tipo("F")) return;
    const DadosFuncionario& f = m_e.fun;
    Moeda total;
    int passagens = 0;
    const struct { const QString& codigo; int qtd; } linhas[] = {
        {f.codLinha1, f.qtdLinha1}, {f.codLinha2, f.qtdLinha2}};
    for (const auto& l : linhas) {
        if (!(l.codigo > QLatin1String("000"))) continue;
        const std::optional<Moeda> tarifa = m_ctx.tarifaLinha(l.codigo);
        if (!tarifa) continue;   // unknown line: no amount for it
        total += r2(*tarifa * l.qtd);
        passagens += l.qtd;
    }
    if (total <= Moeda()) return;
    static const Moeda kParteDoSalario("0.06");
    const Moeda teto = r2(kParteDoSalario * m_res.salarioContratual);
    escrevePapel(papel::ValeTransporte, total <= teto ? total : teto, Moeda(passagens), true);
}

void GeradorItens::insalubridade()
{
    const DadosFuncionario& f = m_e.fun;
    if (f.insalubre <= 0) return;
    const Moeda taxa = (m_e.fil.vlrMinimo / 220).fixa();
    const int horasMes = f.hrSeman * 5;
    enum Ajuste { Escala, Soma220, Soma200 };
    // For a monthly-paid employee below 44 weekly hours; without weekly hours the hours stay
    // as they are (no division by zero).
    auto ajusta = [&](Moeda h, Ajuste a) -> Moeda {
        if (f.tipoPag != 1 || f.hrSeman >= 44 || f.hrSeman <= 0) return h;
        switch (a) {
        case Escala: return (h * 220 / horasMes).fixa();
        case Soma220: return h + Moeda(220 - horasMes);
        case Soma200: return h + Moeda(200 - horasMes);
        }
        return h;
    };
    auto valor = [&](Moeda h, Ajuste a, Moeda perc) {
        const Moeda v = r2(ajusta(h, a) * taxa);
        return f.cobertura > Moeda() ? r2(v * f.cobertura) : r2(perc * v);
    };
    auto bloco = [&](const QString& papelItem, Moeda h, Ajuste a) {
        if (h <= Moeda()) return;
        const std::optional<ItemPapel> item = m_ctx.localizaPapel(papelItem, AvisoPapel::Fixa);
        if (!item) return;
        escreveLocalizado(item->codigo, valor(h, a, item->perc), h, true);
    };

    bloco(papel::Insalubridade13, acc().HorasInsalubridade13, Escala);
    if (tipo("I")) bloco(papel::InsalubridadeFerias, acc().HorasInsalubridadeFerias, Escala);
    const Moeda h = acc().HorasInsalubridade;
    if (h > Moeda()) {
        const QString item = codigoItem(f.insalubre);
        if (const std::optional<Moeda> perc = m_ctx.percItem(item))
            escreveLocalizado(item, valor(h, Escala, *perc), h, true);
    }
    if (m_e.exe.modo == 1) {
        bloco(papel::InsalubridadeFeriasVencidas, acc().HorasInsalubridadeFeriasVencidas, Soma220);
        bloco(papel::InsalubridadeAviso, acc().HorasInsalubridadeAviso, Soma220);
        bloco(papel::InsalubridadeFeriasProporcionais, acc().HorasInsalubridadeFeriasProporcionais,
              Soma200);
    }
}

void GeradorItens::reflexosDescanso()
{
    const DadosFuncionario& f = m_e.fun;
    const Moeda uteis = m_e.fil.horasMes;
    if (uteis.zero()) return;   // no working hours: no reflex, no division
    struct Reflexo {
        Moeda horas;
        Moeda valor;
    };
    auto calcula = [&](Moeda h, Moeda perc) -> Reflexo {
        const Moeda hr = (h / uteis * m_e.fil.horasDesc).fixa();
        Moeda v = r2(perc * hr);
        if (f.tipoPag == 5)
            v = r2(v * f.vlrSalar);
        else if (f.tipoPag == 1)
            v = f.hrSeman > 0 ? r2(f.vlrSalar / (f.hrSeman * 5) * v) : Moeda();
        return {hr, v};
    };
    auto bloco = [&](const QString& papelItem, std::initializer_list<Moeda> horas) {
        bool algum = false;
        for (Moeda h : horas) algum = algum || h > Moeda();
        if (!algum) return;
        const std::optional<ItemPapel> item = m_ctx.localizaPapel(papelItem, AvisoPapel::Fixa);
        if (!item) return;
        // 70% and 50% share one role: one row with both amounts and hours.
        Reflexo soma;
        for (Moeda h : horas) {
            if (h <= Moeda()) continue;
            const Reflexo r = calcula(h, item->perc);
            soma.horas += r.horas;
            soma.valor += r.valor;
        }
        escreveLocalizado(item->codigo, soma.valor, soma.horas, true);
    };
    bloco(papel::DsrExtra100, {acc().HorasReflexo100});
    bloco(papel::DsrExtra70e50, {acc().HorasReflexo70, acc().HorasReflexo50});
    bloco(papel::DsrExtra60, {acc().HorasReflexo60});
    bloco(papel::DsrAdicional, {acc().HorasReflexoAdicional});
}

void GeradorItens::reflexoComissoes()
{
    const Moeda base = acc().BaseReflexoComissoes;
    const Moeda uteis = m_e.fil.horasMes;
    if (base <= Moeda() || uteis.zero()) return;
    const std::optional<ItemPapel> item079 = m_ctx.localizaPapel(papel::Comissao079, AvisoPapel::Fixa);
    const Moeda reflexo = r2(base / uteis * m_e.fil.horasDesc);
    if (!schema::calculaComissao(m_e.fil.tipoCom)) {
        if (item079) escreveLocalizado(item079->codigo, reflexo, Moeda(), true);
        return;
    }
    // Commission handling on: the employee's own commission row of the period less the reflex.
    // A commission row the user typed is not taken over (the item write refuses a typed row and
    // logs the amount), so it keeps its value in the pay, in a re-run and after the undo; the
    // reduced amount only replaces a row that a calculation wrote.
    const std::optional<ItemPapel> item080 = m_ctx.localizaPapel(papel::Comissao080, AvisoPapel::Fixa);
    if (!item080) return;
    const std::optional<Moeda> comissao =
        m_ctx.valorLancado(m_e.exe.anoMes, m_e.exe.tipo, item080->codigo);
    if (!comissao) return;
    escreveLocalizado(item080->codigo, *comissao - reflexo, Moeda(), false);
}

// The whole month's amount, also in a month with its vacation brought in: the vacation
// payroll's own HISTO and SAL_FAM rows are handed back by the vacation net (057), so the month
// charges the month once.
Moeda GeradorItens::valorFixo(Moeda fator, Moeda base) const { return r2(fator * base); }

void GeradorItens::itensFixos()
{
    const Moeda salario = m_res.salarioContratual;
    if (tipo("F")) {
        if (const std::optional<ItemPapel> item = m_ctx.localizaPapel(papel::Associacao, AvisoPapel::Fixa);
            item && item->codigo != QLatin1String("000")) {
            const Moeda v = schema::associacaoValorFixo(m_e.fil.tipoAss) ? m_e.fil.vAssociac : r2(item->perc * salario);
            escreveLocalizado(item->codigo, v, Moeda(), true);
        }
    }
    if (const std::optional<ItemPapel> item = m_ctx.localizaPapel(papel::ContribuicaoSindical, AvisoPapel::Fixa);
        item && item->codigo != QLatin1String("000") && schema::aplicaDissidio(m_e.fil.tipoDis))
        escreveLocalizado(item->codigo, r2(item->perc * salario), Moeda(), true);

    const DadosFuncionario& f = m_e.fun;
    if (f.codDissid != 0) {
        const QString item = codigoItem(f.codDissid);
        if (const std::optional<Moeda> perc = m_ctx.percItem(item))
            escreveLocalizado(item, r2(*perc * salario), Moeda(), true);
    }
    // Two HISTO fields naming one item make one row with both amounts.
    std::vector<std::pair<QString, Moeda>> histos;
    for (int campo : f.histo) {
        if (campo == 0) continue;
        const QString item = codigoItem(campo);
        const std::optional<Moeda> perc = m_ctx.percItem(item);
        if (!perc) continue;
        const Moeda v = valorFixo(*perc, salario);
        auto it = std::find_if(histos.begin(), histos.end(), [&](const auto& h) { return h.first == item; });
        if (it == histos.end())
            histos.emplace_back(item, v);
        else
            it->second += v;
    }
    for (const auto& [item, v] : histos) escreveLocalizado(item, v, Moeda(), true);
}

void GeradorItens::periculosidade()
{
    if (m_e.fun.periculos <= 0) return;
    auto bloco = [&](const QString& papelItem, Moeda base) {
        if (base <= Moeda()) return;
        if (const std::optional<ItemPapel> item = m_ctx.localizaPapel(papelItem, AvisoPapel::Fixa))
            escreveLocalizado(item->codigo, r2(item->perc * base), Moeda(), true);
    };
    bloco(papel::Periculosidade, acc().BasePericulosidade);
    bloco(papel::Periculosidade13, acc().BasePericulosidade13);
    if (!tipo("F")) bloco(papel::PericulosidadeFerias, acc().BasePericulosidadeFerias);
    bloco(papel::PericulosidadeFeriasVencidas, acc().BasePericulosidadeFeriasVencidas);
    bloco(papel::PericulosidadeFeriasProporcionais, acc().BasePericulosidadeFeriasProporcionais);
    bloco(papel::PericulosidadeAviso, acc().BasePericulosidadeAviso);
}

void GeradorItens::tercoFerias()
{
    auto bloco = [&](const QString& papelItem, Moeda base) {
        if (base > Moeda()) escrevePapel(papelItem, r2(base / 3), Moeda(), true);
    };
    bloco(papel::TercoFeriasVencidas, acc().BaseFeriasVencidas);
    bloco(papel::TercoFeriasProporcionais, acc().BaseFeriasProporcionais);
    if (!tipo("F")) bloco(papel::TercoFerias, acc().BaseFeriasNormal);
    if (tipo("I")) bloco(papel::Terco13N, acc().Base13Normal);
}

void GeradorItens::descontoAdiantamento()
{
    if (!tipo("F")) return;
    const std::optional<Moeda> adiantamento =
        valorDoPapel(papel::Adiantamento, m_e.exe.anoMes, QStringLiteral("A"));
    if (adiantamento && m_e.fun.calculo == 1)
        escrevePapel(papel::DescontoAdiantamento, *adiantamento, Moeda(), true);
}

void GeradorItens::itemSalarioFamilia()
{
    if (m_e.fun.salFam == 0) return;
    const QString item = codigoItem(m_e.fun.salFam);
    const std::optional<Moeda> perc = m_ctx.percItem(item);
    if (!perc) return;
    escreveLocalizado(item, valorFixo(*perc, acc().BaseInss - m_res.valorInss), Moeda(), true);
}

} // namespace calc
