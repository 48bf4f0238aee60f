/*
 * Builds one fixed-width record line, field by field, in single-byte cells, and turns texts,
 * numbers and dates into what fits them. Every field method ends in poe, which takes 1-based
 * columns and lets each be written once, in whatever order. bytes then demands that no column was
 * left out. A misplaced field throws std::logic_error, while a number, code or amount too wide for
 * its field throws ValorNaoCabe.
 */
#include "linhafixa.h"

#include "data/db.h"
#include "platform/encoding.h"
#include "domain/datas.h"
#include "domain/textos.h"

#include <cmath>

namespace {

// Accepts ASCII digits only, since QChar::isDigit would also pass digits of other scripts; an
// empty text gives false.
bool soDigitos(const QString& t)
{
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool controle(char32_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

// The byte of a letter in the file's code page: the letter itself, or the letter without its
// accent where the code page lacks it ("Ł" as "L", "ő" as "o"); 0 where neither is there.
char byteDaLetra(char32_t u)
{
    if (u > 0xFFFF) return 0;
    const QChar c{char16_t(u)};
    // cp1252Byte answers '?' for a character it lacks, so a real question mark has to be told
    // apart here.
    if (const char b = plat::cp1252Byte(c); b != '?' || c == u'?') return b;
    // Letters with a stroke have no decomposition.
    static const std::pair<char16_t, char> semDecomposicao[] = {
        {u'Ł', 'L'}, {u'ł', 'l'}, {u'Đ', 'D'}, {u'đ', 'd'}, {u'Ħ', 'H'}, {u'ħ', 'h'}, {u'ı', 'i'}};
    for (const auto& [letra, base] : semDecomposicao)
        if (c == letra) return base;
    // Decomposition puts the base letter first: "ő" becomes "o" plus a combining accent, and the
    // "o" is kept.
    const QString d = QString(c).normalized(QString::NormalizationForm_D);
    if (d.size() > 1 && d.at(0).unicode() < 0x80 && d.at(0).isLetter()) return char(d.at(0).unicode());
    return 0;
}

} // namespace

// Drops the sign and the fraction; NaN and infinity give an empty text. Below 9e14 the value
// scaled by 10,000 stays under 9e18, within 64 bits.
QString DigitosInteiros(double valor)
{
    if (!std::isfinite(valor)) return QString();
    valor = std::fabs(valor);
    // Read the way amounts are (nearest ten-thousandth), so that 5.9999999999 of a converted
    // table is 6; values beyond the money range are cut directly.
    if (valor < 9e14) return QString::number(Moeda::deDouble(valor).parteInteira());
    return QString::number(std::trunc(valor), 'f', 0);
}

// Numeric fields go through their value, not their text, where the digits of 12.5 would read as
// 125. A null field gives an empty text.
QString DigitosCampo(const plat::Field& campo)
{
    if (campo.isNull()) return QString();
    switch (campo.type()) {
    case plat::FieldType::Number:
        return DigitosInteiros(campo.asFloat());
    case plat::FieldType::Short:
    case plat::FieldType::Long:
    case plat::FieldType::AutoInc:
        return QString::number(std::llabs(campo.asInteger()));
    default:
        return SoNumeros(campo.asString());
    }
}

QByteArray CelulasTexto(const QString& texto)
{
    QByteArray r;
    // Composing first makes a letter and its separate accent one cell; going by code point makes a
    // surrogate pair one "?" and not two.
    const QString nfc = texto.normalized(QString::NormalizationForm_C);
    r.reserve(nfc.size());
    for (char32_t u : nfc.toUcs4()) {
        if (controle(u)) r.append(' ');
        else if (const char b = byteDaLetra(u)) r.append(b);
        else r.append('?');
    }
    return r;
}

// Gathers the characters CelulasTexto would write as "?", so both must keep the same tests.
// Control characters are left out because they become spaces.
QString ForaDaPaginaDeCodigo(const QString& texto)
{
    QString r;
    for (char32_t u : texto.normalized(QString::NormalizationForm_C).toUcs4())
        if (!controle(u) && !byteDaLetra(u)) r += QString::fromUcs4(&u, 1);
    return r;
}

bool DataVazia(const QDate& dia) { return !dia.isValid() || dia == DataZero(); }

QString DataDDMMAAAA(const QDate& dia)
{
    return DataVazia(dia) ? QString() : dia.toString(QStringLiteral("ddMMyyyy"));
}

LinhaFixa::LinhaFixa(QString dono)
    : m_dono(std::move(dono)), m_celulas(kLargura, ' '), m_usada(kLargura, false)
{
}

// The cells must already have the field's exact width: padding and cutting are the callers' work.
// With inicio 3, the first cell goes to index 2.
void LinhaFixa::poe(int inicio, int largura, const QByteArray& celulas)
{
    if (inicio < 1 || largura < 1 || inicio + largura - 1 > kLargura || celulas.size() != largura)
        throw std::logic_error("field " + std::to_string(inicio) + "+" + std::to_string(largura) +
                               " outside the line");
    for (int i = inicio - 1; i < inicio - 1 + largura; ++i) {
        if (m_usada[i])
            throw std::logic_error("column " + std::to_string(i + 1) + " written twice");
        m_usada[i] = true;
        m_celulas[i] = celulas[i - inicio + 1];
    }
}

void LinhaFixa::naoCabe(const QString& campo, const QString& valor, int largura) const
{
    QString t = QStringLiteral("O valor %1 do campo %2 não cabe em %3 posições").arg(valor, campo).arg(largura);
    if (!m_dono.isEmpty()) t += QStringLiteral(" (%1)").arg(m_dono);
    throw ValorNaoCabe(t + QLatin1Char('.'));
}

LinhaFixa& LinhaFixa::literal(int inicio, const QString& texto)
{
    poe(inicio, int(texto.size()), CelulasTexto(texto));
    return *this;
}

LinhaFixa& LinhaFixa::brancos(int inicio, int largura) { return repete(inicio, largura, ' '); }

LinhaFixa& LinhaFixa::zeros(int inicio, int largura) { return repete(inicio, largura, '0'); }

LinhaFixa& LinhaFixa::repete(int inicio, int largura, char caracter)
{
    poe(inicio, largura, QByteArray(largura, caracter));
    return *this;
}

// Width is checked on the digits alone, leading zeros included. A source without digits fills the
// field with zeros.
LinhaFixa& LinhaFixa::numero(int inicio, int largura, const QString& fonte, const QString& campo)
{
    const QString d = SoNumeros(fonte);
    if (d.size() > largura) naoCabe(campo, d, largura);
    poe(inicio, largura, CompletaEsquerda(d, largura, QLatin1Char('0')).toLatin1());
    return *this;
}

LinhaFixa& LinhaFixa::textoADireita(int inicio, int largura, const QString& texto)
{
    // A text too long is cut silently, keeping its start, unlike numero and codigo, which throw.
    const QByteArray c = CelulasTexto(texto).left(largura);
    poe(inicio, largura, QByteArray(largura - c.size(), ' ') + c);
    return *this;
}

LinhaFixa& LinhaFixa::textoAEsquerda(int inicio, int largura, const QString& texto)
{
    const QByteArray c = CelulasTexto(texto).left(largura);
    poe(inicio, largura, c + QByteArray(largura - c.size(), ' '));
    return *this;
}

// In four columns "12" becomes "0012", but "A1" becomes "A1" and two spaces. An empty value counts
// as text and leaves blanks.
LinhaFixa& LinhaFixa::codigo(int inicio, int largura, const QString& valor, const QString& campo)
{
    const QByteArray c = CelulasTexto(valor);
    if (c.size() > largura) naoCabe(campo, QLatin1Char('"') + valor + QLatin1Char('"'), largura);
    const QByteArray enche(largura - c.size(), soDigitos(valor) ? '0' : ' ');
    poe(inicio, largura, soDigitos(valor) ? enche + c : c + enche);
    return *this;
}

LinhaFixa& LinhaFixa::data(int inicio, const QDate& dia, bool zeroSeVazia)
{
    const QString t = DataDDMMAAAA(dia);
    if (t.isEmpty()) return repete(inicio, 8, zeroSeVazia ? '0' : ' ');
    poe(inicio, 8, t.toLatin1());
    return *this;
}

// Writes the amount in cents without a separator: 12.345 rounds to 12.35 and goes out as 1235
// after zeros. The sign is tested after rounding, so -0.004 is plain zero. A negative amount does
// not throw: the field gets zeros, and its name and value are kept in m_negativos.
LinhaFixa& LinhaFixa::valor(int inicio, Moeda quantia, const QString& campo, int largura)
{
    const int64_t centavos = quantia.arredondaMeioAcima(2).bruto() / (Moeda::kEscala / 100);
    if (centavos < 0) {
        m_negativos.append(campo + QStringLiteral(": ") + quantia.texto(2, QLatin1Char(',')));
        return zeros(inicio, largura);
    }
    const QString d = QString::number(centavos);
    if (d.size() > largura) naoCabe(campo, quantia.texto(2, QLatin1Char(',')), largura);
    return numero(inicio, largura, d, campo);
}

// Two decimals are implied, so 2.5 is written 00250.
LinhaFixa& LinhaFixa::percentual(int inicio, Moeda taxa, const QString& campo)
{
    return valor(inicio, taxa, campo, 5);
}

// Blank columns also have to be written, through brancos or a padded field; that is how a
// forgotten field is told from an empty one.
QByteArray LinhaFixa::bytes() const
{
    for (int i = 0; i < kLargura; ++i)
        if (!m_usada[i]) throw std::logic_error("column " + std::to_string(i + 1) + " left unwritten");
    if (m_celulas.back() != '*') throw std::logic_error("column 360 is not \"*\"");
    return m_celulas + "\r\n";
}
