// How stored values read as text: a field's text and display forms, and the number and date
// formats of the fields' display masks.
#include "data/dbconn_p.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

QString numText(double d)
{
    if (std::isnan(d) || std::isinf(d)) return QString::number(d);
    // A double holds 15 significant digits: decimals past them are the binary rest of the
    // stored value (9999999999999.99 would read ...,990234375).
    const double a = std::fabs(d);
    // Counted on the text: a logarithm would find 14 digits in 9999999999999.99.
    const int inteiros = a < 1 ? 0 : int(QString::number(std::floor(a), 'f', 0).size());
    QString s = QString::number(d, 'f', std::clamp(15 - inteiros, 0, 10));
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s == u"-0") s = QStringLiteral("0");
    return s.replace(u'.', u',');
}

// Numeric display formats: '0' a digit always shown, '#' a digit when significant,
// ',' groups thousands, '.' the decimal point; text around the placeholders is kept.
// Output uses the Brazilian separators (decimal comma, thousands point).
QString formatNumber(double value, const QString& format)
{
    const QString fmt = format.section(u';', 0, 0);
    int first = -1, lastPh = -1;
    for (int i = 0; i < fmt.size(); ++i)
        if (fmt[i] == u'0' || fmt[i] == u'#') { if (first < 0) first = i; lastPh = i; }
    if (first < 0) return fmt;
    const QString prefix = fmt.left(first), suffix = fmt.mid(lastPh + 1);
    const QString body = fmt.mid(first, lastPh - first + 1);
    const int dot = body.indexOf(u'.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString decPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int minInt = int(intPart.count(u'0'));
    const bool group = intPart.contains(u',');
    const int minDec = int(decPart.count(u'0'));
    const int maxDec = minDec + int(decPart.count(u'#'));
    const bool neg = value < 0;
    QString s = QString::number(std::fabs(value), 'f', maxDec);
    QString ip = s.section(u'.', 0, 0), dp = s.section(u'.', 1);
    while (dp.size() > minDec && dp.endsWith(u'0')) dp.chop(1);
    if (ip == u"0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    if (group)
        for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, u'.');
    QString out = ip;
    if (!dp.isEmpty()) out += u',' + dp;
    if (out.isEmpty()) out = QStringLiteral("0");
    const bool allZero = !out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefix + ((neg && !allZero) ? QStringLiteral("-") : QString()) + out + suffix;
}

QDate dayZero() { return QDate(1899, 12, 30); }

// The digits of t[from, from + n), or -1.
int digitsAt(QStringView t, int from, int n)
{
    int r = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        r = r * 10 + (c - u'0');
    }
    return r;
}

// dd/MM/yyyy, as QDate::toString gives it, without its formatter.
QString dateText(const QDate& d)
{
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999) return d.toString(QStringLiteral("dd/MM/yyyy"));
    char16_t b[10];
    const auto put = [&](int at, int value, int n) {
        for (int i = at + n - 1; i >= at; --i, value /= 10) b[i] = char16_t(u'0' + value % 10);
    };
    put(0, d.day(), 2);
    b[2] = u'/';
    put(3, d.month(), 2);
    b[5] = u'/';
    put(6, d.year(), 4);
    return QString(reinterpret_cast<const QChar*>(b), 10);
}

} // namespace

QDate storedDate(const QVariant& v)
{
    if (v.isNull()) return dayZero();
    // Stored dates are "yyyy-MM-dd": read by hand, as the general parser costs far more than
    // the rest of a row's read. Anything else goes to the parser.
    if (v.typeId() == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
            const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
            if (y > 0 && m >= 0 && d >= 0) return QDate(y, m, d);
        }
    }
    return QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
}

QTime storedTime(const QVariant& v)
{
    if (v.isNull()) return QTime(0, 0);
    const QString s = v.toString();
    QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
    return t.isValid() ? t : QTime::fromString(s, QStringLiteral("HH:mm:ss"));
}

QString asStringOf(const FieldDef& f, const QVariant& v)
{
    // A stored text (a code, a key part) is shared as it is.
    if (f.type == FieldType::Alpha && v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    if (v.isNull()) return QString();
    switch (f.type) {
    case FieldType::Number: return numText(v.toDouble());
    case FieldType::Date: return dateText(storedDate(v));
    case FieldType::Time: return storedTime(v).toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Logical: return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.typeId() == QMetaType::Double ? numText(v.toDouble()) : v.toString();
    }
}

// Field names compare ignoring case; names of another length differ at once.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}


QString formatFieldValue(const FieldDef& f, const QVariant& v)
{
    if (v.isNull()) return QString();
    const bool numeric = f.type == FieldType::Number || f.type == FieldType::Short ||
                         f.type == FieldType::Long || f.type == FieldType::AutoInc;
    if (numeric && !f.displayFormat.isEmpty()) return formatNumber(v.toDouble(), f.displayFormat);
    if (f.type == FieldType::Date && !f.displayFormat.isEmpty()) {
        QString qf = f.displayFormat;
        qf.replace(QStringLiteral("mm"), QStringLiteral("MM")).replace(QStringLiteral("m"), QStringLiteral("M"));
        qf.replace(QStringLiteral("MMMM"), QStringLiteral("MM"));
        return storedDate(v).toString(qf);
    }
    return asStringOf(f, v);
}

} // namespace plat
