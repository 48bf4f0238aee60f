#pragma once
// Dates as the payroll tables hold them: day zero of a blank date field, the period key of a
// date, its parts.
#include <QDate>
#include <QDateTime>
#include <QString>

// Day zero of the date fields: a blank date reads as 30/12/1899.
inline QDate DataZero() { return QDate(1899, 12, 30); }

// Year and month, "YYYYMM"; an invalid date counts as day zero.
QString AnoMesData(const QDate& data);

int DiaData(const QDate& data);
int MesData(const QDate& data);
int AnoData(const QDate& data);
inline int DiaData(const QDateTime& d) { return DiaData(d.date()); }
inline int MesData(const QDateTime& d) { return MesData(d.date()); }
inline int AnoData(const QDateTime& d) { return AnoData(d.date()); }
