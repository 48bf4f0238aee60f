/*
 * Checks statutory lines column by column: the line's form is verified first, and only a
 * well-formed line has its slices decoded and compared.
 */
#include "fatias.h"

#include "platform/encoding.h"

bool FormaDeLinha(const QByteArray& linha)
{
    EXPECT_EQ(linha.size(), 362) << linha.constData();
    // Stops before linha[359] is read, which would be out of range on a short line.
    if (linha.size() != 362) return false;
    EXPECT_EQ(linha[359], '*');
    EXPECT_EQ(linha.right(2), QByteArray("\r\n"));
    return linha[359] == '*' && linha.endsWith("\r\n");
}

QString Colunas(const QByteArray& linha, int inicio, int fim)
{
    // Columns 1 to 3 become mid(0, 3).
    return plat::fromCp1252(linha.mid(inicio - 1, fim - inicio + 1));
}

void ConfereFatias(const QByteArray& linha, std::initializer_list<Fatia> fatias)
{
    if (!FormaDeLinha(linha)) return;
    for (const Fatia& f : fatias) {
        // Catches a mistyped expectation, whose width must equal its column range.
        EXPECT_EQ(f.esperado.size(), f.fim - f.inicio + 1) << "width of the expectation " << f.inicio << "-" << f.fim;
        EXPECT_EQ(Colunas(linha, f.inicio, f.fim), f.esperado) << "columns " << f.inicio << "-" << f.fim;
    }
}

QString aDireita(int largura, const QString& t) { return t.rightJustified(largura, QLatin1Char(' ')); }
QString aEsquerda(int largura, const QString& t) { return t.leftJustified(largura, QLatin1Char(' ')); }
QString rep(int largura, char c) { return QString(largura, QLatin1Char(c)); }
