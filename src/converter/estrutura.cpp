/*
 * Plans a target table for one dBASE file and turns the file's raw records into values for it. The
 * plan is built first, as vectors that share the target field's index; the record converter then
 * walks them for each record and picks a conversion by the source field's type letter. A
 * conversion yields null, a typed value or, for a text target, a string, and strings then pass one
 * length check. Refusals leave as exceptions, while tolerated losses are gathered in the notices.
 */
#include "converter/estrutura.h"

#include "platform/encoding.h"
#include "schema/codigos.h"
#include "schema/tabelas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace conv {

using plat::FieldDef;
using plat::FieldType;

namespace {

// The tables whose text fields hold the employee record's code lists.
bool tabelaComListas(const QString& tabela)
{
    return tabela.compare(QLatin1String("CADFUN"), Qt::CaseInsensitive) == 0
        || tabela.compare(QLatin1String("AFASTFUN"), Qt::CaseInsensitive) == 0;
}

bool temBrancoFinal(const schema::ListaCodigos& l)
{
    if (l.numerico) return false;
    for (const schema::ItemCodigo& i : l.itens)
        if (i.valor.toString().endsWith(u' ')) return true;
    return false;
}

QString restaura(const QString& valor, const FieldDef& f)
{
    const schema::ListaCodigos* l = schema::listaCodigos(f.name);
    if (!l) return valor;
    for (const schema::ItemCodigo& i : l->itens) {
        const QString codigo = i.valor.toString();
        // The code must be the value plus exactly one closing blank: "J" becomes "J ", but a code
        // with two closing blanks does not match it. The first match in list order wins.
        if (codigo.size() == valor.size() + 1 && codigo.endsWith(u' ') && codigo.startsWith(valor)) return codigo;
    }
    return valor;
}

// The value without the blanks dBASE pads it with.
QByteArrayView semBrancos(QByteArrayView v)
{
    // NUL bytes count as blanks, and both ends are trimmed. A blank inside stays, so "1 2" fails
    // the number check later. The result points into the record's bytes and must not outlive them.
    qsizetype i = 0, n = v.size();
    while (i < n && (v[i] == ' ' || v[i] == '\0')) ++i;
    while (n > i && (v[n - 1] == ' ' || v[n - 1] == '\0')) --n;
    return v.sliced(i, n - i);
}

QString latin1(QByteArrayView v) { return QString::fromLatin1(v.data(), v.size()); }

// A dBASE number: optional sign, digits with an optional point, optional exponent (F fields).
bool numeroValido(QByteArrayView t, bool* inteiro)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
    int digitos = 0;
    bool ponto = false, expoente = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') { ++digitos; continue; }
        if (c == '.' && !ponto && !expoente) { ponto = true; continue; }
        // An exponent needs a digit before it and something after it, past an optional sign:
        // "1.5E+3" passes, "1E" and "1E+" do not. The sign is skipped here because the loop would
        // refuse it.
        if ((c == 'e' || c == 'E') && digitos && !expoente) {
            expoente = true;
            if (i + 1 < n && (t[i + 1] == '-' || t[i + 1] == '+')) ++i;
            if (i + 1 >= n) return false;
            continue;
        }
        return false;
    }
    *inteiro = !ponto && !expoente;
    return digitos > 0;
}

// The digits of a number without its leading and trailing zeros: what a double must hold.
int algarismosSignificativos(QByteArrayView t)
{
    QByteArray d;
    // The sign, the point and the exponent are not counted. "-0.0450" collects "450", loses its
    // closing zero and counts 2; "1200" counts 2 as well.
    for (char ch : t) {
        if (ch == 'e' || ch == 'E') break;
        if (ch >= '0' && ch <= '9' && (ch != '0' || !d.isEmpty())) d += ch;
    }
    qsizetype n = d.size();
    while (n > 0 && d[n - 1] == '0') --n;
    return int(n);
}

// A double keeps every number of up to 15 significant digits exactly as written.
constexpr int MaxAlgarismos = 15;

bool inteiro(FieldType t) { return t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc; }

template <class T>
std::errc leNumero(QByteArrayView t, T& v)
{
    const char* p = t.data();
    const char* fim = p + t.size();
    // std::from_chars accepts a leading minus but no plus. It also stops quietly at the first
    // character it cannot use, so "12.5" read as an integer gives 12: callers must check the
    // text's form first.
    if (p < fim && *p == '+') ++p;
    return std::from_chars(p, fim, v).ec;
}

template <class T>
T converteNumero(QByteArrayView t)
{
    T v{};
    leNumero(t, v);
    return v;
}

// A number beyond the type's range ("1e400" for a double) is refused: the library leaves it 0.
template <class T>
T numeroNaFaixa(QByteArrayView t, const CampoDbf& c, const QString& tabela)
{
    T v{};
    if (leNumero(t, v) == std::errc::result_out_of_range)
        throw Erro(QStringLiteral("o valor '%1' está fora da faixa dos números (tabela %2, campo %3)").arg(latin1(t), tabela, c.nome));
    return v;
}

// A number into a text field of the catalogue (CGC, CPF, PIS, CEP, codes): a number field
// without decimals drops the leading zeros of the value it holds, which the text gets back up
// to the number field's width, as far as the text field has room. A number the text field
// cannot hold whole fails its record rather than lose digits; one with a sign or decimals is
// written as it stands.
QVariant textoDeNumero(const CampoDbf& c, QByteArrayView t, const FieldDef& alvo)
{
    const QString s = latin1(t);
    const bool digitos = c.decimais == 0 && std::all_of(s.begin(), s.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    if (!digitos) return s;
    if (s.size() > alvo.size)
        throw Erro(QStringLiteral("o número %1 do campo %2 tem %3 algarismos e o campo de texto aceita %4")
                       .arg(s, c.nome).arg(s.size()).arg(alvo.size));
    // The smaller of the two widths is filled: from a number field 14 wide, 1234567000195 becomes
    // "01234567000195" in a text field of 14, and 123 becomes "00123" in a text field of 5.
    return s.rightJustified(std::min(c.largura, alvo.size), u'0');
}

QVariant numero(const CampoDbf& c, QByteArrayView bruto, const FieldDef& alvo, const QString& tabela)
{
    const QByteArrayView t = semBrancos(bruto);
    if (t.isEmpty()) return QVariant();
    bool semFracao = false;
    if (!numeroValido(t, &semFracao))
        throw Erro(QStringLiteral("valor numérico inválido '%1' no campo %2").arg(latin1(t), c.nome));
    if (inteiro(alvo.type)) {
        // An integer under 18 characters cannot overflow 64 bits and is read directly. Other text
        // goes through a double: "12.00" gives 12 and "12.50" is refused. The limit of 9.0e15
        // stays below 2^53 (about 9.007e15), past which a double no longer holds every integer.
        if (semFracao && t.size() < 18) return QVariant(numeroNaFaixa<qint64>(t, c, tabela));
        const double d = numeroNaFaixa<double>(t, c, tabela);
        if (d != std::floor(d) || std::fabs(d) > 9.0e15)
            throw Erro(QStringLiteral("'%1' não é um número inteiro (campo %2)").arg(latin1(t), c.nome));
        return QVariant(qint64(d));
    }
    // Text targets leave before the check on significant digits: they take the digits as
    // characters, so a code of more than 15 digits loses nothing.
    if (alvo.type == FieldType::Alpha) return textoDeNumero(c, t, alvo);
    if (algarismosSignificativos(t) > MaxAlgarismos)
        throw Erro(QStringLiteral("o valor '%1' tem mais de %2 algarismos significativos e não cabe exatamente no campo %3")
                       .arg(latin1(t)).arg(MaxAlgarismos).arg(c.nome));
    return QVariant(numeroNaFaixa<double>(t, c, tabela));
}

QVariant data(const CampoDbf& c, QByteArrayView bruto, const FieldDef& alvo)
{
    const QByteArrayView t = semBrancos(bruto);
    // Starts true, so an empty field counts as zeros too: a blank date and "00000000" both become
    // null instead of an error.
    bool zeros = true;
    for (char ch : t) zeros = zeros && ch == '0';
    if (zeros) return QVariant();
    // Only eight plain digits are split into year, month and day; other text leaves the date
    // invalid. QDate applies the calendar, so "20230229" is refused and "20240229" passes.
    bool digitos = t.size() == 8;
    for (char ch : t) digitos = digitos && ch >= '0' && ch <= '9';
    const QDate d = digitos ? QDate(converteNumero<int>(t.first(4)), converteNumero<int>(t.sliced(4, 2)), converteNumero<int>(t.sliced(6, 2)))
                            : QDate();
    if (!d.isValid()) throw Erro(QStringLiteral("data inválida '%1' no campo %2").arg(latin1(t), c.nome));
    // The dates the payroll works with; anything else is a typing slip in the old data.
    if (d < QDate(1900, 1, 1) || d > QDate(2099, 12, 31))
        throw Erro(QStringLiteral("data %1 fora do intervalo de 01/01/1900 a 31/12/2099 no campo %2")
                       .arg(d.toString(QStringLiteral("dd/MM/yyyy")), c.nome));
    if (alvo.type == FieldType::Alpha) return d.toString(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QVariant logico(const CampoDbf& c, QByteArrayView bruto, const FieldDef& alvo)
{
    const char v = bruto.isEmpty() ? ' ' : bruto[0];
    bool b;
    if (v == 'T' || v == 't' || v == 'Y' || v == 'y' || v == 'S' || v == 's') b = true;
    else if (v == 'F' || v == 'f' || v == 'N' || v == 'n') b = false;
    else if (v == ' ' || v == '?' || v == '\0') return QVariant();
    else throw Erro(QStringLiteral("valor lógico inválido '%1' no campo %2").arg(QString::fromLatin1(&v, 1), c.nome));
    if (alvo.type == FieldType::Alpha) return b ? QStringLiteral("T") : QStringLiteral("F");
    if (inteiro(alvo.type) || alvo.type == FieldType::Number) return QVariant(qint64(b));
    return b;
}

bool temControleC1(const QString& s)
{
    for (QChar ch : s)
        if (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F) return true;
    return false;
}

// C text: trailing blanks dropped, leading kept; ASCII needs no table.
QString texto(QByteArrayView bruto, int pagina)
{
    qsizetype fim = bruto.size();
    while (fim > 0 && (bruto[fim - 1] == ' ' || bruto[fim - 1] == '\0')) --fim;
    const QByteArrayView v = bruto.first(fim);
    bool ascii = true;
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass as ASCII.
    for (char ch : v) ascii = ascii && uchar(ch) < 0x80;
    if (ascii) return latin1(v);
    return plat::fromCodePage(v.toByteArray(), pagina);
}

} // namespace

FieldDef campoGenerico(const CampoDbf& c)
{
    FieldDef f;
    f.name = c.nome;
    switch (c.tipo) {
    case 'C': f.type = FieldType::Alpha; f.size = c.largura; break;
    // Four characters reach 9999 at most, within a 16-bit integer; five could reach 99999, past
    // its 32767, so wider fields become floating-point numbers.
    case 'N': f.type = c.decimais == 0 && c.largura <= 4 ? FieldType::Short : FieldType::Number; break;
    case 'F': f.type = FieldType::Number; break;
    case 'D': f.type = FieldType::Date; break;
    case 'L': f.type = FieldType::Logical; break;
    case 'M': f.type = FieldType::Alpha; f.size = 255; break;
    }
    return f;
}

Estrutura estruturaAlvo(const QString& nomeTabela, const std::vector<CampoDbf>& campos)
{
    Estrutura e;
    e.catalogo = schema::findTable(nomeTabela, schema::Pasta::Empresa);
    if (e.catalogo) {
        e.alvo.name = e.catalogo->name;
        e.alvo.fields = e.catalogo->fields;
    } else {
        e.alvo.name = nomeTabela;
    }
    // Catalogue fields keep their order, and one the file lacks gets -1 and stays null in each
    // record. If a file repeats a name, its first field wins. An unknown table has no fields yet,
    // so the next loop supplies them.
    for (const FieldDef& f : e.alvo.fields) {
        int o = -1;
        for (size_t i = 0; i < campos.size() && o < 0; ++i)
            if (campos[i].nome.compare(f.name, Qt::CaseInsensitive) == 0) o = int(i);
        e.origem.push_back(o);
    }
    for (size_t i = 0; i < campos.size(); ++i) {
        if (schema::findField(e.alvo, campos[i].nome)) continue;
        e.alvo.fields.push_back(campoGenerico(campos[i]));
        e.origem.push_back(int(i));
    }
    const bool listas = tabelaComListas(e.alvo.name);
    // Runs once the field list is final, so both flag vectors get one entry per field, appended
    // ones included. Without a catalogue entry no field counts as a key.
    for (const FieldDef& f : e.alvo.fields) {
        const schema::ListaCodigos* l = listas && f.type == FieldType::Alpha ? schema::listaCodigos(f.name) : nullptr;
        e.restauraCodigo.push_back(l && temBrancoFinal(*l));
        e.chave.push_back(e.catalogo && e.catalogo->primaryKey.contains(f.name, Qt::CaseInsensitive));
    }
    return e;
}

// Both objects are held by reference and must outlive the converter. The structure must come from
// this same file's field list, because its source indexes are applied directly to the file's
// fields.
ConversorRegistro::ConversorRegistro(const Estrutura& e, const ArquivoDbf& arquivo, int paginaCodigo)
    : m_e(e), m_arquivo(arquivo), m_pagina(paginaCodigo)
{
}

// A throw leaves the vector partly filled and the notices of earlier fields in place, so the
// values of a failed record must not be used. With null notices the values come out the same.
void ConversorRegistro::converte(const char* registro, std::vector<QVariant>& out, Avisos* avisos) const
{
    out.resize(m_e.alvo.fields.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const int o = m_e.origem[i];
        // The vector is reused between records, so without this a blank value would keep the
        // previous record's content.
        out[i].clear();
        if (o < 0) continue;
        const CampoDbf& c = m_arquivo.campos()[size_t(o)];
        const FieldDef& alvo = m_e.alvo.fields[i];
        const QByteArrayView bruto = m_arquivo.bruto(registro, o);
        switch (c.tipo) {
        case 'C': {
            QString t = texto(bruto, m_pagina);
            if (t.isEmpty()) break;
            if (avisos && avisos->controle.isEmpty() && temControleC1(t)) avisos->controle = c.nome;
            if (alvo.type == FieldType::Alpha && m_e.restauraCodigo[i]) t = restaura(t, alvo);
            out[i] = t;
            break;
        }
        case 'N':
        case 'F': out[i] = numero(c, bruto, alvo, m_e.alvo.name); break;
        case 'D': out[i] = data(c, bruto, alvo); break;
        case 'L': out[i] = logico(c, bruto, alvo); break;
        case 'M': {
            // A block number (or a binary pointer) that is not blank or zero: the value is lost.
            const QByteArrayView p = semBrancos(bruto);
            if (avisos && std::any_of(p.begin(), p.end(), [](char ch) { return ch != '0'; })) avisos->memos << c.nome;
            break;
        }
        }
        // Strings made from numbers and dates are measured too: "31/12/2024" has 10 characters and
        // is cut in a text field of 8, or refused if that field is in the key.
        if (alvo.type == FieldType::Alpha && out[i].typeId() == QMetaType::QString) cabe(i, out[i], avisos);
    }
}

// A text longer than its field: cut, or in a key field refused.
void ConversorRegistro::cabe(size_t i, QVariant& valor, Avisos* avisos) const
{
    const FieldDef& alvo = m_e.alvo.fields[i];
    QString t = valor.toString();
    if (t.size() <= alvo.size) return;
    if (m_e.chave[i])
        throw Erro(QStringLiteral("o valor '%1' do campo %2 tem %3 caracteres e o campo, da chave da tabela, aceita %4")
                       .arg(t, alvo.name).arg(t.size()).arg(alvo.size));
    t.truncate(alvo.size);
    valor = t;
    if (avisos) avisos->cortes << alvo.name;
}

} // namespace conv
