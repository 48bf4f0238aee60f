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

} // namespace plat
