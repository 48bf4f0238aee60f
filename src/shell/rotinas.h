#pragma once
// Rounding, date parts and the two text helpers of the print destination dialog.
#include <QDate>
#include <QDateTime>
#include <QString>

double Arredonda(double valor, int decimais);

int DiaData(const QDate& data);
int MesData(const QDate& data);
int AnoData(const QDate& data);
inline int DiaData(const QDateTime& d) { return DiaData(d.date()); }
inline int MesData(const QDateTime& d) { return MesData(d.date()); }
inline int AnoData(const QDateTime& d) { return AnoData(d.date()); }

QString RetiraCaracter(const QString& texto, QChar caracter);
int PosicaoTexto(const QString& texto, const QString& parte);
