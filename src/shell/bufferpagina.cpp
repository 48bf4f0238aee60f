/*
 * Holds a page as one flat array of 32-bit codes, line after line, with multi-character texts set
 * aside in a list that the codes index. Writes raise a mark of the last touched line, which lets
 * the blank fill skip the rest. A step that empties the list must also overwrite every code
 * pointing into it.
 */
#include "bufferpagina.h"

#include "platform/encoding.h"

#include <algorithm>

// Cells start empty, not blank, so m_linhasSujas starts at 5000 and the first Limpa fills every
// line.
TBufferPagina::TBufferPagina() : m_celulas(std::size_t(Linhas) * Colunas, kVazia) {}

void TBufferPagina::Limpa()
{
    // Lines past m_linhasSujas hold blanks already.
    std::fill(m_celulas.begin(), m_celulas.begin() + std::ptrdiff_t(m_linhasSujas) * Colunas, std::uint32_t(u' '));
    m_linhasSujas = 0;
    m_textos.clear();
}

void TBufferPagina::Libera()
{
    std::fill(m_celulas.begin(), m_celulas.end(), kVazia);
    m_linhasSujas = Linhas;
    m_textos.clear();
}

void TBufferPagina::Desloca(int linhas)
{
    if (linhas <= 0) return;
    if (linhas >= Linhas) {
        std::fill(m_celulas.begin(), m_celulas.end(), std::uint32_t(u' '));
        m_linhasSujas = 0;
        m_textos.clear();
        return;
    }
    const std::ptrdiff_t n = std::ptrdiff_t(linhas) * Colunas;
    // The list itself is untouched, so the indexes that move with the cells stay right.
    std::move(m_celulas.begin() + n, m_celulas.end(), m_celulas.begin());
    std::fill(m_celulas.end() - n, m_celulas.end(), std::uint32_t(u' '));
    // With 120 dirty lines, a shift of 66 leaves 54; with 40 the negative difference becomes 0.
    m_linhasSujas = std::max(0, m_linhasSujas - linhas);
}

void TBufferPagina::DefineCelula(int linha, int coluna, const QString& texto)
{
    if (!dentro(linha, coluna)) return;
    m_linhasSujas = std::max(m_linhasSujas, linha);
    if (texto.isEmpty()) {
        at(linha, coluna) = kVazia;
    } else if (texto.size() == 1) {
        at(linha, coluna) = texto.at(0).unicode();
    } else {
        // The index is the size before the push: the first text gets 0x10001 + 0.
        at(linha, coluna) = kTextoLongo + std::uint32_t(m_textos.size());
        m_textos.push_back(texto);
    }
}

QString TBufferPagina::Celula(int linha, int coluna) const
{
    if (!dentro(linha, coluna)) return {};
    const std::uint32_t c = at(linha, coluna);
    if (c < kVazia) return QString(QChar(char16_t(c)));
    if (c == kVazia) return {};
    return m_textos[c - kTextoLongo];
}

QByteArray TBufferPagina::LinhaBruta(int linha, int largura) const
{
    QByteArray r;
    if (linha < 1 || linha > Linhas) return r;
    largura = std::clamp(largura, 0, int(Colunas));
    r.reserve(largura);
    for (int col = 1; col <= largura; ++col) {
        const std::uint32_t c = at(linha, col);
        if (c < kVazia) {
            // Tested on single-character cells only; a 26 within a longer text does not stop the
            // line.
            if (c == 26) break;
            r.append(plat::cp1252Byte(QChar(char16_t(c))));
        } else if (c > kVazia) {
            r.append(plat::toCp1252(m_textos[c - kTextoLongo]));
        }
    }
    return r;
}
