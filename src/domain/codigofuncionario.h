#pragma once
// Employee codes as the register holds them.
//
// Every writer of CODFUN stores a code of digits filled with zeros to six characters
// (schema::CompletaCodigo). Companies converted with shorter codes ("7") keep them: a code
// typed to find an employee matches her whether she is stored as "000007" or as "7" (or
// "07", ...). A code that holds anything but digits matches only itself.
#include "schema/codigos.h"

#include <QString>
#include <QStringList>


namespace codfun {

// The CODFUN under which "CADFUN.db" of the folder (alias or Windows folder) holds the employee
// the code names: the six-digit form first, then a shorter stored form; empty when none does
// (or the folder has no employee table).
QString Gravado(const QString& baseDados, const QString& codigo);
// The form a code that names an employee is written in (an event's, a leave's CODFUN): the
// stored CODFUN when the folder holds her, else the code filled to six.
QString FormaGravada(const QString& baseDados, const QString& codigo);
// The stored CODFUN of every employee of the folder that the range holds (compared in their
// six-digit forms), in key order. Reads the key range of the filled ends and the codes stored
// short, not the whole register.
QStringList NaFaixa(const QString& baseDados, const schema::FaixaCodigos& faixa);

} // namespace codfun
