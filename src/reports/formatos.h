#pragma once
// Printed numbers and dates of the reports, always with the Brazilian separators (point
// for thousands, comma for decimals) whatever the machine's locale says.
//
// Amounts come as `Moeda` (four decimals); a format with two decimals rounds half away from
// zero from the four-decimal value (1234.565 -> "1.234,57"). Widths pad on the left; a longer
// text keeps all its characters, never cut.
//
//   "%w.2n"        FormataN(v, w)          FormataN(Moeda("1234.5"), 10) == "  1.234,50"
//   "%w.wd"        FormataD(n, w)          FormataD(5, 3) == "005"
//   "#,##0.00"     FormataValor(v)         "1.234,50"
//   "R$ #,##0.00"  FormataReais(v)         "R$ 1.234,50", "-R$ 0,50"
//   shortest       DecimalCurto(v)         "1234,5", "7", "-0,25" (no thousands, no trailing zeros)
//   long date      DataPorExtenso(d)       "05 de março de 2026"
//   period         PeriodoFolha(d)         "MARÇO/2026"
#include "domain/moeda.h"

#include <QDate>
#include <QString>

// Thousands separators and `decimais` decimals (0..4), right-aligned in `largura`.
QString FormataN(Moeda valor, int largura, int decimais = 2);
// At least `digitos` digits, zero-filled on the left ("%3.3d"); a sign goes in front.
QString FormataD(qint64 valor, int digitos);
QString FormataValor(Moeda valor);
QString FormataReais(Moeda valor);
QString DecimalCurto(Moeda valor);

// The text padded with blanks on the left / right to `largura`; a longer text is kept whole.
QString AlinhaDireita(const QString& texto, int largura);
QString AlinhaEsquerda(const QString& texto, int largura);
// The first `largura` characters of the text, filled with blanks to `largura`.
QString Coluna(const QString& texto, int largura);

// "janeiro" .. "dezembro"; empty outside 1..12.
QString NomeMes(int mes);
// "dd de mmmm de yyyy" with the pt-BR month name; empty for an invalid date.
QString DataPorExtenso(const QDate& data);
// The month name in capitals + "/" + the year: "MARÇO/2026".
QString PeriodoFolha(const QDate& data);
