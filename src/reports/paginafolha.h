#pragma once
// The pages of the payroll sheet and of its summaries: the page start ImpCab320 (standard
// header with the title and the period, the three column-header lines) and the break rule.
//
// Break rule: "advance with break" adds one line and, past the break line, starts a new page
// and adds one more (line 8). The break line is 59, or TamanhoPagina - 2 on shorter pages.
// A block written without break tests (an employee's totals and dash, a summary's totals)
// first starts a new page when its last line would pass TamanhoPagina, so no line falls off
// the page. Below 17 lines per page the sheet refuses to print (MinimoLinhasFolha).
#include <QString>

class MotorImpressao;

constexpr int MinimoLinhasFolha = 17;

class PaginaFolha {
public:
    PaginaFolha(MotorImpressao& motor, const QString& periodo);

    // The title of the next page starts ("FOLHA DE PAGAMENTO "); the period follows it.
    void DefineTitulo(const QString& titulo) { m_titulo = titulo; }
    QString titulo() const { return m_titulo + m_periodo; }

    // Starts a page; LinhaAtual ends on line 7.
    void ImpCab320();
    void AvancaComQuebra();
    void Avanca();
    // The page start that an advance with break would make, without the advance.
    void QuebraPendente();
    // Starts a new page when `linhas` more lines (each after an advance) would pass the page.
    void GaranteBloco(int linhas);
    // Forces the next advance with break to start a page.
    void ForcaNovaPagina();
    void Escreve(int coluna, const QString& texto);
    int linhaQuebra() const;

private:
    MotorImpressao& m_motor;
    QString m_titulo;
    QString m_periodo;
};
