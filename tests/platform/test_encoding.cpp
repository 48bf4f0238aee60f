/*
 * Checks Windows-1252 conversion both ways; a surrogate pair such as 0xD83D 0xDE00 is one
 * character and gives one question mark, not two.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Cp1252, OneCharacterIsOneByteAndUnknownBecomesQuestionMark)
{
    const QString s = QString::fromUtf8("Ação €–“x” 中") + QChar(0xD83D) + QChar(0xDE00);
    const QByteArray b = toCp1252(s);
    EXPECT_EQ(b, QByteArray("A\xe7\xe3o \x80\x96\x93x\x94 ??"));
    EXPECT_EQ(fromCp1252(QByteArray("A\xe7\xe3o \x80")), QString::fromUtf8("Ação €"));
    EXPECT_EQ(toCp1252(QString(QChar(15))), QByteArray("\x0f"));
}
