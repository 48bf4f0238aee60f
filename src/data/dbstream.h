#pragma once
// A query result read row by row, for results too large to hold (a year's payroll rows of a
// large company): each row goes to the caller as it is read and is not kept.
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace plat {

// Runs the query (local SQL as Query takes it, parameters ":name" bound) on the database and
// hands `fn` each row's columns in order as stored values: text as QString, numbers as double
// or qint64, NULL as a null QVariant. An exception of `fn` ends the read and propagates; DbError
// as Query::open() would throw.
void forEachQueryRow(const QString& databaseName, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params,
                     const std::function<void(const std::vector<QVariant>& row)>& fn);

} // namespace plat
