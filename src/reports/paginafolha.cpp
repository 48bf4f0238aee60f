/*
 * Lays out payroll pages by moving the shared line counter G().LinhaAtual and writing through the
 * print engine. Callers set the title, advance with or without a break test, and then write at the
 * current line. Each page start leaves the counter on the dash line, so an advance must come
 * before the next text.
 */
#include "paginafolha.h"

#include "shell/globais.h"
#include "shell/relatoriopadrao.h"

#include <algorithm>
#include <span>

PaginaFolha::PaginaFolha(MotorImpressao& motor, const QString& periodo) : m_motor(motor), m_periodo(periodo) {}

// A page of 66 lines breaks after 59, one of 50 after 48; the fixed limit takes over from 61 lines
// up.
int PaginaFolha::linhaQuebra() const { return std::min(59, G().TamanhoPagina - 2); }

namespace {
struct TextoCabecalho { int coluna; const char* texto; };
// Lines 5 and 6 of every page.
const TextoCabecalho kLinha5[] = {{1, "CODIGO"}, {8, "NOME DO FUNCIONARIO"}, {51, "CENTRO CUSTO"}, {66, "DESCRICAO"},
                                  {100, "SALARIO"}, {109, "FUNCAO"}, {127, "% APOS"}};
// The earnings, deductions and bases groups start 47 columns apart, at 1, 48 and 95; the bases
// have no reference column.
const TextoCabecalho kLinha6[] = {{1, "OCO"},       {5, "DESCR. PROVENTOS"}, {29, "REFERENC"},     {42, "VALOR"},
                                  {48, "OCO"},      {52, "DESCR. DESCONTOS"}, {76, "REFERENC"},    {89, "VALOR"},
                                  {95, "OCO"},      {99, "DESCR. BASES"},     {128, "VALOR"}};
} // namespace

void PaginaFolha::ImpCab320()
{
    Globais& g = G();
    m_motor.CabecalhoPadrao(titulo(), QString());
    // Spans give the two arrays, of 7 and 11 titles, one common type so that a single loop can
    // take both.
    for (const auto& linha : {std::span<const TextoCabecalho>(kLinha5), std::span<const TextoCabecalho>(kLinha6)}) {
        g.LinhaAtual = g.LinhaAtual + 1;
        for (const TextoCabecalho& t : linha) m_motor.EscreveTexto(g.LinhaAtual, t.coluna, QString::fromLatin1(t.texto));
    }
    g.LinhaAtual = g.LinhaAtual + 1;
    m_motor.EscreveTexto(g.LinhaAtual, 1, QString(132, QLatin1Char('-')));
}

void PaginaFolha::AvancaComQuebra()
{
    Globais& g = G();
    g.LinhaAtual = g.LinhaAtual + 1;
    if (g.LinhaAtual > linhaQuebra()) {
        ImpCab320();
        g.LinhaAtual = g.LinhaAtual + 1;
    }
}

void PaginaFolha::Avanca() { G().LinhaAtual = G().LinhaAtual + 1; }

void PaginaFolha::QuebraPendente()
{
    Globais& g = G();
    if (g.LinhaAtual > linhaQuebra()) {
        ImpCab320();
        g.LinhaAtual = g.LinhaAtual + 1;
    }
}

void PaginaFolha::GaranteBloco(int linhas)
{
    if (G().LinhaAtual + linhas > G().TamanhoPagina) ImpCab320();
}

// 99 lies past any break line, which is at most 59. A plain Avanca makes no test and would just
// move on to 100.
void PaginaFolha::ForcaNovaPagina() { G().LinhaAtual = 99; }

void PaginaFolha::Escreve(int coluna, const QString& texto) { m_motor.EscreveTexto(G().LinhaAtual, coluna, texto); }
