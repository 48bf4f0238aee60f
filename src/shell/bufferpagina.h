#pragma once
// The in-memory text page of the reports: 5000 lines of 300 cells. A cell holds one
// character, an empty text, or a control sequence written as one text. Cells are kept
// as one 32-bit code each (a character, "empty", or an index into the page's list of
// control texts), so the page is one allocation and clearing it is a plain fill of the
// lines written since the last clearing.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class TBufferPagina {
public:
    static constexpr int Linhas = 5000;
    static constexpr int Colunas = 300;

    TBufferPagina();

    // Every cell := one blank.
    void Limpa();
    // Every cell := empty text.
    void Libera();
    // Moves lines linhas+1.. up to line 1 (a page of a long document written out) and blanks
    // the lines freed at the bottom; control texts move with their cells.
    void Desloca(int linhas);

    // Sets one cell (1-based) to the text: one character, an empty text or a longer
    // text kept whole. Positions outside the page are ignored.
    void DefineCelula(int linha, int coluna, const QString& texto);
    // The cell's text; empty outside the page.
    QString Celula(int linha, int coluna) const;

    // Cells 1..largura of the line joined, each character as its Windows-1252 byte,
    // stopping before the first cell holding exactly the character 26.
    QByteArray LinhaBruta(int linha, int largura) const;

private:
    static constexpr std::uint32_t kVazia = 0x10000;     // empty text
    static constexpr std::uint32_t kTextoLongo = 0x10001; // + index into m_textos
    std::uint32_t& at(int linha, int coluna) { return m_celulas[std::size_t(linha - 1) * Colunas + (coluna - 1)]; }
    std::uint32_t at(int linha, int coluna) const { return m_celulas[std::size_t(linha - 1) * Colunas + (coluna - 1)]; }
    static bool dentro(int linha, int coluna) { return linha >= 1 && linha <= Linhas && coluna >= 1 && coluna <= Colunas; }

    std::vector<std::uint32_t> m_celulas;
    std::vector<QString> m_textos; // control texts of the current page; reset by Limpa/Libera
    int m_linhasSujas = Linhas;    // lines 1..m_linhasSujas may hold something other than blanks
};
