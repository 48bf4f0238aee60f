#pragma once
// Checks of one statutory line: 360 columns, "*" at 360, CR LF, and a table of column slices.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct Fatia {
    int inicio, fim;          // columns, 1-based, inclusive
    QString esperado;         // compared after decoding the line from Windows-1252
};

// Adds a failure for each rule the line breaks; returns true when it has the line's form.
bool FormaDeLinha(const QByteArray& linha);
void ConfereFatias(const QByteArray& linha, std::initializer_list<Fatia> fatias);
// The columns of the line as text (Windows-1252 decoded).
QString Colunas(const QByteArray& linha, int inicio, int fim);

// Expected fields: text right-aligned (blanks on the left), left-aligned, a run of one character.
QString aDireita(int largura, const QString& t);
QString aEsquerda(int largura, const QString& t);
QString rep(int largura, char c);
