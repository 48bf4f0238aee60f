#pragma once
// The data layer's errors: each carries the layer's own text.
#include <QString>
#include <stdexcept>

namespace plat {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
private:
    QString m_text;
};
// A row with the same primary key (or unique index key) exists; nothing was stored.
class KeyViolation : public DbError { using DbError::DbError; };
// Another cursor (in this or another process) holds the record.
class LockConflict : public DbError { using DbError::DbError; };
// The table is held exclusively elsewhere, or an exclusive open found it in use.
class TableInUse : public DbError { using DbError::DbError; };
// The data set is not open (never opened, closed, or closed because its alias was re-pointed).
class ClosedDataSet : public DbError { using DbError::DbError; };
// A value of the field's form beyond what the field holds; nothing was stored.
class OutOfRange : public DbError { using DbError::DbError; };

} // namespace plat
