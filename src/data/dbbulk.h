#pragma once
// Bulk appends: rows appended to one table through one prepared insert.
#include "data/dbdatabase.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace plat {

enum class TextOverflow { Refuse, Cut };

// Appends rows to one table through one prepared insert: no cursor, no record locks, values
// in the table's field order, converted as Field::setValue converts them. Meant to run
// inside a WriteBatch (outside one, each row commits on its own).
// On a server, rows appended inside a batch are held and sent in groups: when a group is
// full, at flush(), before a statement that names the table (every read and write of it sees
// the rows in order), before a savepoint or commit or rollback statement (so a savepoint
// undone keeps the rows appended before it and takes back those after it) and when the object
// goes; a rollback of the batch drops them. Rows that statements naming the table follow one
// by one go on their own, as on SQLite.
// A row that does not convert still fails at its own append(); a key violation of a held
// row is found when its group is sent: the rows appended before it are stored, it and the
// rows appended after it are not, and the append stops (later calls throw DbError). The
// KeyViolation, naming the row by its number among the appends, comes from the append() or
// flush() that sent the group, and the batch can go on; a group sent otherwise (another
// statement, the batch's commit, the destructor) dooms the batch instead, and the next
// append() or flush() throws it. Call flush() before other work when a key violation is to
// be handled. SQLite stores each row at its own append().
class BulkAppend {
public:
    BulkAppend(const QString& databaseName, const QString& tableName);
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;
    const std::vector<FieldDef>& fields() const;
    void setTextOverflow(TextOverflow t) { m_overflow = t; }
    // One row; a value that does not convert or a key violation throws DbError and stores
    // nothing of the row. Missing trailing values are blank.
    void append(const std::vector<QVariant>& values);
    void flush();                  // sends the rows held (a no-op on SQLite)
    qint64 count() const { return m_count; }   // rows appended and not refused
private:
    struct Impl;
    std::unique_ptr<Impl> d;
    TextOverflow m_overflow = TextOverflow::Refuse;
    qint64 m_count = 0;
};

} // namespace plat
