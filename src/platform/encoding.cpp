/*
 * Converts text to and from Windows-1252 one character at a time. Only 0x80 to 0x9F need the
 * table, read by index when decoding and searched when encoding; elsewhere byte and code point are
 * the same number.
 */
#include "encoding.h"

namespace plat {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes.
static const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QChar cp1252Char(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t u = kHigh[b - 0x80];
        // An undefined byte such as 0x81 becomes the control character of the same number, U+0081.
        return u ? QChar(u) : QChar(b);
    }
    return QChar(b);
}

char cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // The position in the table gives the byte: U+2122 is entry 25, so it becomes 0x99.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character the code page lacks.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(cp1252Byte(c));
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(cp1252Char(static_cast<unsigned char>(b)));
    return out;
}

} // namespace plat
