#pragma once

#include "DbError.h"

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
