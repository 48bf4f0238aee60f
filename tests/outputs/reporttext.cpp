/*
 * Builds the expected bytes of a paged report, with a header on each page, and writes them under
 * the test prefix.
 */
#include "reporttext.h"

#include "platform/encoding.h"
#include "platform/winpath.h"
#include "support/testprefix.h"

namespace {
QString at(QString line, int col, const QString& text)
{
    // Columns count from 1 and text overwrites: "X" at column 5 of "AB" gives "AB  X".
    if (line.size() < col - 1 + text.size()) line = line.leftJustified(col - 1 + text.size(), QLatin1Char(' '));
    line.replace(col - 1, text.size(), text);
    return line;
}
} // namespace

QByteArray ReportText::bytes() const
{
    QByteArray out;
    // The right-hand header fields are 16 characters wide, so at width 80 they fill columns 65 to
    // 80.
    const int dir = largura - 15;
    for (size_t p = 0; p < paginas.size(); ++p) {
        QStringList l;
        l << at(at({}, 1, sistema + ":" + filial), dir, "DATA.:15/03/2026");
        l << at(at({}, 1, "SISTEMA: TOVIAN INFORMATICA LTDA"), dir, "HORA.:  10:20:30");
        l << at(at({}, 1, titulo), dir, QString("PAG..:%1").arg(p + 1, 10, 10, QLatin1Char('0')));
        l << QString(largura, QLatin1Char('-'));
        l << titulos;
        l << QString();
        l << paginas[p];
        // The literal is split because the hex escape would otherwise take in the 2.
        out += QByteArray("\x0F\x1B" "2");
        // Short pages are filled with blank lines; lines beyond linhasPorPagina are dropped.
        for (int i = 0; i < linhasPorPagina; ++i) {
            const QString t = (i < l.size() ? l[i] : QString()).leftJustified(largura, QLatin1Char(' '));
            out += plat::toCp1252(t) + "\r\n";
        }
    }
    return out;
}

void gravaRelatorio(const QString& arquivoWin, const QByteArray& bytes)
{
    writeHostFile(plat::hostPath(arquivoWin), bytes);
}
