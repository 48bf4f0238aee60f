/*
 * Reads the parts of a date, with invalid dates taken as day zero.
 */
#include "domain/datas.h"

QString AnoMesData(const QDate& data)
{
    const QDate d = data.isValid() ? data : DataZero();
    const QString s = d.toString(QStringLiteral("dd/MM/yyyy"));
    // 05/03/2024 gives "2024" from position 6 and "03" from position 3: "202403".
    return s.mid(6, 4) + s.mid(3, 2);
}

int DiaData(const QDate& d) { return (d.isValid() ? d : DataZero()).day(); }
int MesData(const QDate& d) { return (d.isValid() ? d : DataZero()).month(); }
int AnoData(const QDate& d) { return (d.isValid() ? d : DataZero()).year(); }
