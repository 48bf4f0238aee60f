#pragma once
// Employee codes as clerks type them and as the register holds them.
//
// The employee screen stores a code of digits filled with zeros on the left to six characters,
// as every other writer of CODFUN does. Companies converted with shorter codes ("7") keep them:
// a code typed to find an employee matches her whether she is stored as "000007" or as "7"
// (or "07", ...). A code that holds anything but digits matches only itself.
#include <QString>
#include <QStringList>

namespace codfun {

// A code of digits filled with zeros on the left to six; any other text as it is (trimmed).
QString Completo(const QString& codigo);
// Every text that names the same employee: for a code of digits the forms without and with
// leading zeros up to six ("7", "07", ..., "000007"); else the code itself.
QStringList Formas(const QString& codigo);
// The CODFUN under which "CADFUN.db" of the folder (alias or Windows folder) holds the employee
// the code names: the six-digit form first, then a shorter stored form; empty when none does
// (or the folder has no employee table).
QString Gravado(const QString& baseDados, const QString& codigo);

} // namespace codfun
