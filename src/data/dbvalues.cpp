// Value conversion: what a value given for a field is stored as, refused where it does not fit.
#include "data/dbconn_p.h"

#include <cmath>
#include <limits>

namespace plat {

namespace {
// The digits of a number's text from its first non-zero digit to its last non-zero one after
// the point ("0012.3400" has four); an exponent is no digit of the number.
int significantDigits(const QString& s)
{
    QString m = s;
    if (const qsizetype e = m.indexOf(u'e', 0, Qt::CaseInsensitive); e >= 0) m.truncate(e);
    QString digits;
    qsizetype whole = -1;             // digits before the point
    for (QChar c : m) {
        if (c == u'.') whole = digits.size();
        if (c.isDigit()) digits += c;
    }
    if (whole < 0) whole = digits.size();
    qsizetype lead = 0, end = digits.size();
    while (lead < end && digits[lead] == u'0') ++lead;
    // Zeros at the end after the point change nothing; those of the whole part count.
    while (end > std::max(lead, whole) && digits[end - 1] == u'0') --end;
    return int(end - lead);
}
} // namespace

QVariant storageValue(const FieldDef& f, const QVariant& v, TextOverflow overflow)
{
    if (v.isNull() || !v.isValid()) return QVariant();
    auto rangeCheck = [&](qint64 x, qint64 lo, qint64 hi) {
        if (x < lo || x > hi)
            throw OutOfRange(QStringLiteral("Valor %1 fora dos limites do campo %2").arg(x).arg(f.name));
        return QVariant(x);
    };
    auto toInt = [&]() -> qint64 {
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return 0;
            const qint64 x = s.toLongLong(&ok);
            if (!ok) throw DbError(QStringLiteral("'%1' não é um número inteiro válido (campo %2)").arg(s, f.name));
            return x;
        }
        if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v.toLongLong();
    };
    switch (f.type) {
    case FieldType::Alpha: {
        // A text that fits is its own storage form.
        if (v.typeId() == QMetaType::QString) {
            const QString& t = *static_cast<const QString*>(v.constData());
            if (t.isEmpty()) return QVariant();
            if (f.size <= 0 || t.size() <= f.size) return v;
        }
        QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
        if (s.isEmpty()) return QVariant();
        if (f.size > 0 && s.size() > f.size) {
            if (overflow == TextOverflow::Refuse)
                throw DbError(QStringLiteral("Texto de %1 caracteres não cabe no campo %2 (%3)")
                                  .arg(s.size()).arg(f.name).arg(f.size));
            s.truncate(f.size);
        }
        return s;
    }
    case FieldType::Number: {
        // A number field holds a double: 15 significant digits are kept exactly. A text is what
        // a person typed, a money value (four decimals in 64 bits): it stops below
        // 922337203685477.5808. A number the program gives (a converted table's) may be larger.
        constexpr double kMostTyped = 922337203685477.5807;
        const auto inRange = [&](double d, double most, const QString& shown) {
            if (!std::isfinite(d) || std::fabs(d) > most)
                throw OutOfRange(QStringLiteral("Valor %1 fora dos limites do campo %2").arg(shown, f.name));
            return QVariant(d);
        };
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            if (s.contains(u',')) { s.remove(u'.'); s.replace(u',', u'.'); }
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok || significantDigits(s) > 15)
                throw DbError(QStringLiteral("'%1' não é um número válido (campo %2)").arg(v.toString(), f.name));
            return inRange(d, kMostTyped, v.toString().trimmed());
        }
        const double d = v.toDouble();
        return inRange(d, std::numeric_limits<double>::max(), QString::number(d, 'g', 17));
    }
    case FieldType::Short:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        return rangeCheck(toInt(), -32768, 32767);
    case FieldType::Long:
    case FieldType::AutoInc:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        return rangeCheck(toInt(), -2147483648LL, 2147483647LL);
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate) d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
        else {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid()) throw DbError(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(s, f.name));
        }
        if (!d.isValid()) return QVariant();
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case FieldType::Time: {
        QTime t;
        if (v.typeId() == QMetaType::QTime) t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime) t = v.toDateTime().time();
        else {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
            if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
            if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm"));
            if (!t.isValid()) throw DbError(QStringLiteral("'%1' não é uma hora válida (campo %2)").arg(s, f.name));
        }
        if (!t.isValid()) return QVariant();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Logical: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty()) return QVariant();
            return qint64(s == u"TRUE" || s == u"T" || s == u"1" || s == u"S" || s == u"SIM");
        }
        return qint64(v.toBool());
    }
    }
    return v;
}

} // namespace plat
