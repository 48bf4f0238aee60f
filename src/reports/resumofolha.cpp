/*
 * Adds up payroll rows twice at once, for the current sheet and for the whole print, and lays both
 * summaries out on a page. Inicia fixes the options, branch values and employer rate; the
 * catalogue then creates the item entries, and AcumulaLinha feeds those entries and the
 * accumulators row by row. IniciaFolha empties only the sheet's half, so the general half keeps
 * growing until Inicia runs again. The printing methods change no totals: they derive the INSS,
 * FGTS and company amounts from whichever accumulators they are given.
 */
#include "resumofolha.h"

#include "formatos.h"
#include "paginafolha.h"

#include "schema/papeis.h"
#include "shell/globais.h"

namespace {

QString LinhaTotal(const char* rotulo) { return QString::fromLatin1(rotulo); }

// The text is compared as a number, so "1" and "01" are the same link. Empty or non-numeric text
// belongs to no list and gives false.
bool Vinculo(const QString& v, std::initializer_list<int> valores)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok) return false;
    for (int x : valores)
        if (n == x) return true;
    return false;
}

} // namespace

ColunaItem ColunaDoItem(int hprodesc)
{
    if (hprodesc == 1) return ColunaItem::Provento;
    if (hprodesc == 2) return ColunaItem::Base;
    return ColunaItem::Desconto;
}

Moeda TaxaEmpregador(const FilialResumo& f)
{
    // Without a positive FAP the branch percentage is used as it stands. Otherwise only the part
    // above or below 20 is scaled: 22 with a FAP of 1.5 gives 20 + 2 x 1.5 = 23, and with 0.5
    // gives 21.
    if (f.indiceFap.sinal() <= 0) return f.perGrps17;
    const Fracao taxa = Fracao(20) + (f.perGrps17 - Moeda(20)) * f.indiceFap;
    return Arredonda(taxa, 5);
}

qint64 QuantidadeInteira(Moeda q)
{
    const int64_t b = q.bruto();
    int64_t inteiro = b / Moeda::kEscala;
    // Division truncates toward zero, so the remainder decides whether to move one unit away from
    // zero. An exact half moves only when the whole part is odd: 2.5 stays 2, 3.5 becomes 4, -2.5
    // stays -2 and -3.5 becomes -4.
    const int64_t resto = b % Moeda::kEscala; // same sign as b
    const int64_t metade = Moeda::kEscala / 2;
    if (resto > metade || (resto == metade && (inteiro % 2 != 0))) ++inteiro;
    else if (resto < -metade || (resto == -metade && (inteiro % 2 != 0))) --inteiro;
    return inteiro;
}

void ResumoFolha::Inicia(const OpcoesResumo& opcoes, const FilialResumo& filial, const PapeisResumo& papeis)
{
    m_opcoes = opcoes;
    m_filial = filial;
    m_papeis = papeis;
    // The rate is worked out once here, and each INSS base row then reads it, so a change to the
    // branch values needs a new Inicia.
    m_taxa = TaxaEmpregador(filial);
    for (int k = 0; k < 3; ++k) {
        m_entradas[k].clear();
        m_indice[k].clear();
    }
    m_folha = {};
    m_geral = {};
    // The typed pro-labore enters the general totals only. A sheet starts from zero and gets its
    // pro-labore from the rows alone.
    m_geral.prolabore = opcoes.valorProlabore;
}

void ResumoFolha::CarregaCatalogo(const std::vector<ItemHistorico>& itens)
{
    for (const ItemHistorico& i : itens) {
        const int k = int(ColunaDoItem(i.tipo));
        // The first item with a code wins within its column, and a repeated one is dropped. The
        // same code under another kind still gets its own entry, because each column has its own
        // index.
        if (m_indice[k].contains(i.codigo)) continue;
        // The position is taken before the push, so it is the slot the new entry will fill.
        // Entries must not be reordered or removed later, or the index would point at others.
        m_indice[k].insert(i.codigo, int(m_entradas[k].size()));
        Entrada e;
        e.codigo = i.codigo;
        e.nome = Coluna(i.nome, 20);
        m_entradas[k].push_back(e);
    }
}

void ResumoFolha::IniciaFolha()
{
    // Entries are zeroed and not removed, which keeps the index valid and leaves the general
    // quantities and values alone.
    for (auto& lista : m_entradas)
        for (Entrada& e : lista) {
            e.qtdFolha = 0;
            e.valorFolha = Moeda();
        }
    m_folha = {};
}

void ResumoFolha::ContaFuncionario(const FuncionarioResumo& f)
{
    // Employees with other links still add their amounts through AcumulaLinha; they are just not
    // part of the head count.
    if (Vinculo(f.vinculo, {1, 3, 4})) {
        ++m_folha.funcionarios;
        ++m_geral.funcionarios;
    }
}

void ResumoFolha::AcumulaLinha(const FuncionarioResumo& f, const QString& codigo, ColunaItem tipo, Moeda refer, Moeda valor)
{
    namespace p = schema::papel;
    // Adds one amount to the same field of both accumulators, so that sheet and general totals
    // cannot drift apart.
    auto ambos = [&](Moeda Acumuladores::*campo, Moeda v) {
        m_folha.*campo += v;
        m_geral.*campo += v;
    };

    // This test stands apart from the chain below: a total-earnings row of link 14 counts as
    // pro-labore and again as earnings.
    if ((codigo == p::ItemTotalProventos && Vinculo(f.vinculo, {14})) ||
        (codigo == p::ItemContribuinte905 && Vinculo(f.vinculo, {5, 11, 13})))
        ambos(&Acumuladores::prolabore, valor);

    if (codigo == p::ItemLiquido) ambos(&Acumuladores::liquido, valor);
    else if (codigo == p::ItemTotalProventos) ambos(&Acumuladores::proventos, valor);
    else if (codigo == p::ItemTotalDescontos) ambos(&Acumuladores::descontos, valor);
    else {
        const int k = int(tipo);
        const auto it = m_indice[k].constFind(codigo);
        // A code that the catalogue lacks in this column adds nothing to the item table, but it
        // still goes through the role tests below.
        if (it != m_indice[k].constEnd()) {
            Entrada& e = m_entradas[k][std::size_t(*it)];
            e.valorFolha += valor;
            e.valorGeral += valor;
            if (tipo != ColunaItem::Base) {
                const qint64 q = QuantidadeInteira(refer);
                e.qtdFolha += q;
                e.qtdGeral += q;
            }
        }
    }

    const auto baseInss = [&] {
        ambos(&Acumuladores::baseInss, valor);
        // The position's percentage is added to the employer rate before it is applied, and each
        // row is rounded to cents on its own. With 6 and 20, a base of 1000.00 gives 260.00.
        // Rounding the sum instead could change the total by cents.
        ambos(&Acumuladores::inssEmpresa, Arredonda((Fracao(Moeda::deInteiro(f.percApose)) + Fracao(m_taxa)) * Fracao(valor) / Fracao(100), 2));
    };
    // Links 11 and 13 are kept out of the ordinary base only; the next test takes the
    // thirteenth-salary base for every link.
    if (!Vinculo(f.vinculo, {11, 13}) && E(codigo, m_papeis.baseInss)) baseInss();
    if (E(codigo, m_papeis.baseInss13)) baseInss();
    if (E(codigo, m_papeis.inss)) ambos(&Acumuladores::inssSegurados, valor);
    if (E(codigo, m_papeis.inss13)) ambos(&Acumuladores::inssSegurados, valor);
    if (E(codigo, m_papeis.fgts)) ambos(&Acumuladores::fgts, valor);
    if (E(codigo, m_papeis.baseFgts)) ambos(&Acumuladores::baseFgts, valor);
    if (E(codigo, m_papeis.salarioFamilia)) ambos(&Acumuladores::deducoes, valor);
    if (f.causResc.trimmed() == QLatin1String("Q1") && E(codigo, m_filial.histSalMat)) ambos(&Acumuladores::deducoes, valor);
    if (E(codigo, m_filial.histAuxNat)) ambos(&Acumuladores::deducoes, valor);
    // Moves the termination's net from deductions to net pay. With deductions of 1500.00 that
    // include a net of 1200.00, 300.00 remain as deductions and 1200.00 joins the net.
    if (E(codigo, m_papeis.liquidoRescisao)) {
        ambos(&Acumuladores::descontos, -valor);
        ambos(&Acumuladores::liquido, valor);
    }
}

Moeda ResumoFolha::Empresa(const Acumuladores& a) const
{
    return (Fracao(a.prolabore) * Fracao(m_opcoes.percProlabore) / Fracao(100) + Fracao(a.inssEmpresa)).fixa();
}

Moeda ResumoFolha::Entidades(const Acumuladores& a) const
{
    return Arredonda(Fracao(m_filial.perGrps18) * Fracao(a.baseInss) / Fracao(100), 2);
}

Moeda ResumoFolha::Inss(const Acumuladores& a) const
{
    // Works from the unrounded pro-labore share instead of calling Empresa, so that part is
    // rounded only once, at the end. For example, 90 insured + 260 company - 50 deductions + 20%
    // of 2000 pro-labore gives 700, before the other amount, entities and interest.
    Fracao t = Fracao(a.inssSegurados) + Fracao(a.inssEmpresa) - Fracao(a.deducoes) +
               Fracao(a.prolabore) * Fracao(m_opcoes.percProlabore) / Fracao(100);
    const QString op = m_opcoes.operOutro;
    // "S" adds the other amount and "N" leaves it out; any other value, an empty one included,
    // subtracts it.
    if (op == QLatin1String("S")) t = t + Fracao(m_opcoes.valorOutro);
    else if (op != QLatin1String("N")) t = t - Fracao(m_opcoes.valorOutro);
    t = t + Fracao(Entidades(a)) + Fracao(m_opcoes.valorJuros);
    return t.fixa();
}

Moeda ResumoFolha::Fgts(const Acumuladores& a) const
{
    // For these two codes the FGTS is 8% of the accumulated base, so a base of 1000.00 gives
    // 80.00, and the FGTS rows are ignored.
    if (m_filial.simples == QLatin1String("1") || m_filial.simples == QLatin1String("3"))
        return (Fracao(a.baseFgts) * Fracao(8) / Fracao(100)).fixa();
    return a.fgts;
}

void ResumoFolha::ImprimeItens(PaginaFolha& p, bool geral) const
{
    p.ForcaNovaPagina();
    // One cursor per column, starting before the first entry. Each pass moves every cursor to its
    // next non-zero value, so the columns close up independently: earnings of 100, 0, 50 beside
    // deductions of 0, 30 print 100 with 30, then 50 alone.
    int cursor[3] = {-1, -1, -1};
    auto valor = [geral](const Entrada& e) { return geral ? e.valorGeral : e.valorFolha; };
    auto algumAntesDoFim = [&] {
        for (int k = 0; k < 3; ++k)
            if (cursor[k] < int(m_entradas[k].size())) return true;
        return false;
    };
    do {
        bool achou = false;
        for (int k = 0; k < 3; ++k) {
            const int n = int(m_entradas[k].size());
            int c = cursor[k] + 1;
            while (c < n && valor(m_entradas[k][std::size_t(c)]).zero()) ++c;
            // A finished column would step one past its size on each pass; the cap holds it at the
            // end.
            cursor[k] = std::min(c, n);
            achou = achou || cursor[k] < n;
        }
        // After the last printed line one more pass finds nothing; it settles a pending break
        // without starting an empty line.
        if (achou) p.AvancaComQuebra();
        else p.QuebraPendente();
        // Per column: code, name, quantity and amount positions, in the order of ColunaItem. The 0
        // is never used, as bases print no quantity.
        const int colunas[3][4] = {{1, 5, 28, 37}, {48, 52, 76, 84}, {95, 99, 0, 123}};
        for (int k = 0; k < 3; ++k) {
            if (cursor[k] >= int(m_entradas[k].size())) continue;
            const Entrada& e = m_entradas[k][std::size_t(cursor[k])];
            const int* col = colunas[k];
            p.Escreve(col[0], e.codigo);
            p.Escreve(col[1], e.nome);
            if (k != int(ColunaItem::Base)) p.Escreve(col[2], QString::number(geral ? e.qtdGeral : e.qtdFolha));
            // As on every other page: thousands and two decimals, ending where nine
            // characters from the column end; a longer amount reaches further left.
            const QString v = FormataN(valor(e), 9);
            p.Escreve(col[3] + 9 - int(v.size()), v);
        }
    } while (algumAntesDoFim());
}

void ResumoFolha::ImprimeLinhaTotais(PaginaFolha& p, const Acumuladores& a) const
{
    // With amounts 13 characters wide the three texts fill columns 1-46, 48-93 and 95-132.
    p.Escreve(1, LinhaTotal("Total de Proventos.....          ") + FormataN(a.proventos, 13));
    p.Escreve(48, LinhaTotal("Total de Descontos.....          ") + FormataN(a.descontos, 13));
    p.Escreve(95, LinhaTotal("Total Liquido..........  ") + FormataN(a.liquido, 13));
}

void ResumoFolha::ImprimeResumoFolha(PaginaFolha& p) const
{
    if (m_folha.liquido.zero()) return;
    const Acumuladores& a = m_folha;
    p.DefineTitulo(QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO "));
    ImprimeItens(p, false);
    // The block takes ten line advances: totals, head count, seven amounts and the closing rule.
    // Change the number together with the rows.
    p.GaranteBloco(10);
    p.Avanca();
    ImprimeLinhaTotais(p, a);
    const std::pair<const char*, QString> linhas[] = {
        {"Subtotal de Segurados......", FormataValor(a.inssSegurados)},
        {"Subtotal da Empresa........", FormataValor(Empresa(a))},
        {"SubTotal de Entidades......", FormataValor(Entidades(a))},
        {"Subtotal de Deducoes.......", FormataValor(a.deducoes)},
        {"Outros valores..............", FormataValor(m_opcoes.valorOutro)},
        {"SubTotal de INSS...........", FormataValor(Inss(a))},
        {"SubTotal de FGTS a Recolher", FormataValor(Fgts(a))},
    };
    p.Avanca();
    p.Escreve(1, QStringLiteral("Total de funcionarios......"));
    p.Escreve(36, QString::number(a.funcionarios));
    for (const auto& [rotulo, valor] : linhas) {
        p.Avanca();
        p.Escreve(1, QString::fromLatin1(rotulo));
        p.Escreve(33, valor);
    }
    p.Avanca();
    p.Escreve(1, QString(132, QLatin1Char('-')));
}

void ResumoFolha::ImprimeResumoGeral(PaginaFolha& p) const
{
    const Acumuladores& a = m_geral;
    p.DefineTitulo(QStringLiteral("RESUMO GERAL DA FOLHA DE PAGAMENTO "));
    ImprimeItens(p, true);
    p.GaranteBloco(10);
    p.Avanca();
    ImprimeLinhaTotais(p, a);
    p.Avanca();
    p.Escreve(1, QStringLiteral("Total de funcionarios........  ") + AlinhaDireita(QString::number(a.funcionarios), 15));
    // The typed description labels its own amount, shown as typed even when Inss subtracts it.
    // These eight rows, with the totals and head count, make up the ten lines reserved above.
    const std::pair<QString, Moeda> linhas[] = {
        {QStringLiteral("Total de Segurados..........."), a.inssSegurados},
        {QStringLiteral("Total da Empresa ............"), Empresa(a)},
        {QStringLiteral("Total de Entidades..........."), Entidades(a)},
        {QStringLiteral("Total de Deducoes ..........."), a.deducoes},
        {QStringLiteral("Total de Juros .............."), m_opcoes.valorJuros},
        {m_opcoes.descrOutro, m_opcoes.valorOutro},
        {QStringLiteral("Total de INSS ..............."), Inss(a)},
        {QStringLiteral("Total de FGTS a Recolher....."), Fgts(a)},
    };
    for (const auto& [rotulo, valor] : linhas) {
        p.Avanca();
        p.Escreve(1, rotulo);
        p.Escreve(33, FormataN(valor, 14));
    }
}
