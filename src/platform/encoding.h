#pragma once
// Windows-1252, the code page of every file and text output of the system:
// one character is one byte; a character the code page lacks becomes '?'.
#include <QByteArray>
#include <QString>

namespace plat {

QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// The byte of one character, '?' when the code page lacks it.
char cp1252Byte(QChar c);
QChar cp1252Char(unsigned char b);

// The code pages of older DOS and Windows data files: 437, 850, 860 (DOS) and 1252. Bytes
// below 0x80 are ASCII in all of them.
bool knownCodePage(int codePage);
// Decodes with the given code page (1252 when it is not a known one).
QString fromCodePage(const QByteArray& bytes, int codePage);
// Encodes with the given code page (1252 when unknown); a character it lacks becomes '?'.
QByteArray toCodePage(const QString& text, int codePage);

// The text with each accented letter of the code page replaced by its plain letter
// ("JOSÉ" -> "JOSE", "ação" -> "acao"), letter case kept; searches compare through it.
QString withoutAccents(const QString& text);
// The two equally long lists behind it: the accented letters and their plain letters (the
// server folds a text with the same pairs).
const QString& accentedLetters();
const QString& plainLetters();

} // namespace plat
