#pragma once
// Local SQL and the SQL a user typed.
#include "data/dbdataset.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

// What a statement text holds, found by preparing it without running it.
class DbStmt;
class UserSql;

struct StatementInfo {
    bool returnsRows = false;       // the first statement is a query that open() accepts
    bool moreStatements = false;    // another statement follows the first
};

// Local SQL. Table names may be "X.db" in double quotes, X.db or X; parameters ":name" are
// bound, never spliced. UPPER, LOWER and LIKE (case-insensitive) know accented letters;
// UNACCENT(text) replaces each accented letter by its plain one (plat::withoutAccents).
class Query : public DataSet {
public:
    Query();
    explicit Query(const QString& databaseName);
    ~Query() override;

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);   // name without ':'
    void clearParams();

    // Restricted text (typed by a user) reaches the rows of its own folder's tables only:
    // attaching or detaching files, pragmas, transaction commands, schema changes, loading
    // extensions and the layer's own catalogue tables are refused with DbError while it is
    // prepared and run.
    void setRestricted(bool on) { m_restricted = on; }
    bool restricted() const { return m_restricted; }
    // Prepares the text without running it (restrictions apply); throws DbError as open would.
    // A text holding a NUL character is refused by every call.
    StatementInfo describe();

    // Limits for text typed by a user (0: none). A statement still running after the time
    // limit is interrupted with DbError (a change it made is undone); open() keeps the first
    // rowLimit rows and sets truncated().
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    int timeLimit() const { return m_timeLimitMs; }
    void setRowLimit(int rows) { m_rowLimit = rows; }
    bool truncated() const { return m_truncated; }

    void open() override;                       // read-only cursor over the result
    int execSQL();                              // statements; returns rows changed

    // Prepares the statements of the text once, so that execSQL runs them again with the
    // current parameters without resolving the folder or reading the text anew (a statement
    // run per employee of a calculation). A new text, another database name or unprepare()
    // drop them; a lost connection prepares them anew. Restricted or time-limited text is prepared on each run all the same: its limits
    // hold for one run.
    void prepare();
    void unprepare();
    bool prepared() const { return !m_prepared.empty(); }
    void close() override;

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    int recordCount() override;
    std::vector<Row> snapshot() override;

private:
    void go(int i);
    QString m_sql;
    std::vector<std::pair<QString, QVariant>> m_params;
    std::vector<Row> m_rows;
    int m_pos = -1;
    bool m_restricted = false;
    int m_timeLimitMs = 0;
    int m_rowLimit = 0;
    bool m_truncated = false;
    std::shared_ptr<Database::Conn> m_conn;
    std::shared_ptr<Database::Conn> m_preparedConn;
    std::shared_ptr<UserSql> m_preparedUser;    // its statements refer to it
    std::vector<std::shared_ptr<DbStmt>> m_prepared;
    QString m_preparedIn;                       // the database name they were prepared for
};

// The text a grid shows for a stored value of the field (see Field::displayText).
QString formatFieldValue(const FieldDef& f, const QVariant& storage);

// Local SQL text with its table names mapped to the layer's names (exposed for tests).
QString rewriteTableNames(const QString& sql);

} // namespace plat
