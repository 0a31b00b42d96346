#pragma once

#include "DbError.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Values bound to named placeholders: {{":spno", code}, {":sl", qty}}.
using Params = std::vector<std::pair<QString, QVariant>>;

// Converts a value for binding: dates and date-times become stored text, so no
// caller can bind a QDate directly.
QVariant toBindValue(const QVariant& v);

class RowReader;
class Transaction;
class StatementCache;
struct sqlite3;
struct sqlite3_stmt;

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

    // Reads the reads left open between steps (RowReader::keepOpen) to their
    // end. Runs before a transaction begins, a statement writes, the handle is
    // handed out or the connection closes: an open read holds the file's state
    // of when it began, on which no write can be made and which a copy would
    // take for the newest. Every read is finished. A read that fails keeps its
    // failure to itself (its list says so when next used) and lets go of its
    // statement: it never stops the write, the copy or the close it stood
    // before, which have nothing to do with that list.
    void finishOpenReads();

    // Test seam: runs before every statement; throwing from it simulates a failure
    // at that point.
    using ExecHook = std::function<void(const QString& sql)>;
    void setExecHook(ExecHook hook) { m_hook = std::move(hook); }
    void runExecHook(const QString& sql) const;

    // The statements prepared on this connection, kept for their next use.
    const std::shared_ptr<StatementCache>& statementCache() const { return m_statements; }
    // How many statements were ever prepared, and how many are kept now.
    quint64 statementsPrepared() const;
    int statementsKept() const;

private:
    friend class Transaction;
    friend class RowReader;
    QString m_name;
    QString m_path;
    quint64 m_dev = 0;
    quint64 m_ino = 0;
    Transaction* m_tx = nullptr;
    ExecHook m_hook;
    std::shared_ptr<StatementCache> m_statements;
    std::vector<RowReader*> m_openReads;
};

struct StatementSlot;

// A prepared statement taken from its connection's cache for one user at a
// time: a statement that another user holds (a second cursor on the same text)
// is never handed out, a new one is prepared instead. Given back, it is reset
// and its values cleared, so no user sees another's values or position.
// Closing the connection finalises every statement, given back or not; a
// statement held meanwhile is gone (stmt() is null).
class StatementLease {
public:
    StatementLease() = default;
    ~StatementLease();
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;

    // Takes a statement of the text, preparing one when none is free; throws
    // DbError when the text does not prepare.
    void take(Connection& conn, const QString& sql);
    void giveBack();
    // Held, and finalised since because the connection closed.
    bool closed() const;
    sqlite3_stmt* stmt() const;
    sqlite3* db() const;
    // The 1-based index of a named placeholder; 0 when the statement has none of that name.
    int parameterIndex(const QString& name) const;

private:
    std::shared_ptr<StatementSlot> m_slot;
    std::weak_ptr<StatementCache> m_cache;
};

// A statement on the connection. Throws DbError (with the statement) on failure.
// Values come out as the Qt driver gives them, and bind as it binds them. The
// statement is taken prepared from the connection's cache where one is free.
class Query {
public:
    explicit Query(Connection& conn);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void prepare(const QString& sql);
    // Values stay bound from one exec() to the next until bound again; a name
    // the statement lacks is ignored, a placeholder never given a value is null.
    void bind(const QString& name, const QVariant& value);
    void bindAll(const Params& params);
    void exec();
    void exec(const QString& sql, const Params& params = {});

    bool next();
    bool isActive() const { return m_active; }
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    QString str(const QString& field) const;    // null reads as ""
    double num(const QString& field) const;     // null reads as 0
    qint64 integer(const QString& field) const; // null reads as 0
    QSqlRecord record() const;
    int rowsAffected() const;
    QVariant lastInsertId() const;
    void close();
    QString sql() const { return m_sql; }
    Connection& connection() const { return *m_conn; }

private:
    enum class At { BeforeFirst, FirstPending, Row, AfterLast };
    [[noreturn]] void fail(int rc, const QString& what) const;
    int fieldIndex(const QString& field) const;
    void takeAgainAfterReopen();
    void learnColumns() const;        // the names
    void learnColumnDetails() const;  // and their tables and record types

    Connection* m_conn;
    StatementLease m_st;
    QString m_sql;
    // Every value bound, by placeholder index, and those bound since the last exec().
    std::vector<QVariant> m_bound;
    std::vector<int> m_dirty;
    bool m_active = false;
    At m_at = At::BeforeFirst;
    // Of the current exec(): the first row's column types, the columns' names,
    // tables and record types (learnt when first asked for).
    std::vector<int> m_firstRowTypes;
    mutable bool m_columnsKnown = false;
    mutable QStringList m_names;
    mutable QStringList m_tables;
    mutable QList<QMetaType::Type> m_types;
};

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

    // Leaves the read open between steps, its rows read later on the one state
    // of the file it began on. Before anything the open read would stand in the
    // way of (Connection::finishOpenReads), the connection calls `finish` once,
    // which reads the rest and lets the reader go, also when the rest fails to
    // read: that failure is the reader's owner's to keep, the connection goes
    // on without it. A reader that goes first just leaves.
    void keepOpen(std::function<void()> finish);

private:
    friend class Connection;
    [[noreturn]] void fail(int rc) const;
    void leaveConnection();
    void learnTypes(bool haveRow);
    // The statement being stepped; DbError once the connection has closed.
    sqlite3_stmt* statement() const;

    sqlite3* m_db = nullptr;
    Connection* m_conn = nullptr;
    StatementLease m_lease;
    QString m_sql;
    std::function<void()> m_finish;  // set while kept open
    int m_columns = 0;
    QList<QMetaType::Type> m_types;
    bool m_done = false;
};

// The Chinese text of an SQLite result code (an extended code reads as its
// primary one): what the user is told when the engine fails, in the data layer
// and wherever else the program works on a database file (backup, restore).
QString engineCodeText(int code);

// The connection's SQLite handle; throws DbError when it is not open. Reads
// left open on the connection are finished first: whoever takes the handle may
// write or copy the file.
sqlite3* nativeHandle(Connection& conn);

// A handle opened on a file beside the connection (a backup's copy, a schema
// read in memory), closed when this goes.
struct EngineHandle {
    sqlite3* db = nullptr;
    EngineHandle() = default;
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;
    ~EngineHandle();
};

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
