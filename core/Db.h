#pragma once

#include "DbError.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

// Values bound to named placeholders: {{":spno", code}, {":sl", qty}}.
using Params = std::vector<std::pair<QString, QVariant>>;

// Converts a value for binding: dates and date-times become stored text, so no
// caller can bind a QDate directly.
QVariant toBindValue(const QVariant& v);

class Transaction;

// The one connection to the shop's database file.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file read-write. Never creates a file: a missing
    // or unreadable file, or one that is not a database, throws DbError.
    void open(const QString& path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    // Whether the file now at path() is still the one opened (not deleted or
    // replaced meanwhile).
    bool isSameFile() const;
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // One statement with bound values; returns the number of rows changed.
    int exec(const QString& sql, const Params& params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});

    bool inTransaction() const { return m_tx != nullptr; }
    Transaction* currentTransaction() const { return m_tx; }

    // Test seam: runs before every statement; throwing from it simulates a failure
    // at that point.
    using ExecHook = std::function<void(const QString& sql)>;
    void setExecHook(ExecHook hook) { m_hook = std::move(hook); }
    void runExecHook(const QString& sql) const;

private:
    friend class Transaction;
    QString m_name;
    QString m_path;
    quint64 m_dev = 0;
    quint64 m_ino = 0;
    Transaction* m_tx = nullptr;
    ExecHook m_hook;
};

// A statement on the connection. Throws DbError (with the statement) on failure.
class Query {
public:
    explicit Query(Connection& conn);

    void prepare(const QString& sql);
    void bind(const QString& name, const QVariant& value);
    void bindAll(const Params& params);
    void exec();
    void exec(const QString& sql, const Params& params = {});

    bool next();
    bool isActive() const { return m_q.isActive(); }
    QVariant value(const QString& field) const;
    QVariant value(int index) const { return m_q.value(index); }
    QString str(const QString& field) const;    // null reads as ""
    double num(const QString& field) const;     // null reads as 0
    qint64 integer(const QString& field) const; // null reads as 0
    QSqlRecord record() const { return m_q.record(); }
    int rowsAffected() const { return m_q.numRowsAffected(); }
    QVariant lastInsertId() const { return m_q.lastInsertId(); }
    void close();
    QString sql() const { return m_sql; }
    Connection& connection() const { return *m_conn; }

private:
    Connection* m_conn;
    QSqlQuery m_q;
    QString m_sql;
};

struct sqlite3;
struct sqlite3_stmt;

// Steps through a reading statement with SQLite's own interface on the
// connection's handle. Each value comes out as the Qt driver gives it (whole
// numbers as qlonglong, reals as double, texts as QString, blobs as QByteArray,
// null as a null QString), without the driver's converted and cached copy of
// every value; lists that hold every row read this way. Parameters bind as
// Query binds them. A row that cannot be read throws DbError instead of ending
// the rows early.
class RowReader {
public:
    RowReader(Connection& conn, const QString& sql, const Params& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    int columnCount() const { return m_columns; }
    QString columnName(int i) const;
    // The column's type as the driver's record reports it: from its declared
    // type, else from the first row's value (unknown for a null or no row).
    // Known once next() was called.
    QMetaType::Type columnType(int i) const { return m_types.value(i, QMetaType::UnknownType); }
    bool next();
    QVariant value(int i) const;
    // The column as SQLite holds it, for loops over many rows that need no Qt
    // value: its text's UTF-8 bytes (empty for null; valid until next()), and
    // whether it is null.
    QByteArrayView utf8(int i) const;
    bool isNull(int i) const;

private:
    [[noreturn]] void fail(int rc) const;
    void learnTypes(bool haveRow);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    int m_columns = 0;
    QList<QMetaType::Type> m_types;
    bool m_done = false;
};

// The Chinese text of an SQLite result code (an extended code reads as its
// primary one): what the user is told when the engine fails, in the data layer
// and wherever else the program works on a database file (backup, restore).
QString engineCodeText(int code);

// The connection's SQLite handle; throws DbError when it is not open.
sqlite3* nativeHandle(Connection& conn);

// The error of a statement run through the handle (result code rc), in the
// words the user is shown.
DbError engineError(sqlite3* db, int rc, const QString& sql);

// Reads that must see one state of the file, such as a document's header and
// its lines while other workstations save or void: a read transaction held
// until the guard goes. It takes no lock that stops writers. Where a
// transaction is already open it does nothing, as that one holds a state.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& conn);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    sqlite3* m_db = nullptr;  // null when nothing was begun
};

// Roll back unless committed. Writers begin with BEGIN IMMEDIATE so two copies of
// the program can never draw the same id or number. No nesting: a second guard on
// the same connection throws.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }
    Connection& connection() const { return *m_conn; }

    // Work to do only once the changes are durable (e.g. a record set forgetting
    // its applied changes). Runs after COMMIT succeeds; discarded on roll back.
    void onCommit(std::function<void()> fn) { m_onCommit.push_back(std::move(fn)); }

private:
    Connection* m_conn;
    bool m_active = false;
    std::vector<std::function<void()>> m_onCommit;
};

// Throws unless the connection is inside a transaction guard (for procedures that
// must run inside the caller's transaction).
void requireTransaction(const Transaction& tx, const Connection& conn);
