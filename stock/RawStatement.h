#pragma once

// A statement run through SQLite itself, for the month-end's passes over
// hundreds of thousands of rows: values bound by position and read as SQLite
// holds them, without a Qt value for each. Errors throw DbError in the words
// the user is shown; the test seam of the connection is told of every run.

#include "core/Db.h"
#include "core/RowValues.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// A text bound to a statement of the engine's own; a null text as null.
inline void bindText(sqlite3_stmt* st, int i, const QString& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
    } else {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(st, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
}

class RawStatement {
public:
    RawStatement(Connection& conn, const QString& sql) : m_conn(conn), m_db(nativeHandle(conn)), m_sql(sql)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_st, nullptr);
        if (rc != SQLITE_OK) {
            throw engineError(m_db, rc, sql);
        }
    }
    ~RawStatement() { sqlite3_finalize(m_st); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* handle() const { return m_st; }

    RawStatement& bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    RawStatement& bind(int i, double v)
    {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    // A null text binds as null.
    RawStatement& bind(int i, const QString& v)
    {
        ::bindText(m_st, i, v);
        return *this;
    }
    RawStatement& bindText(int i, const QByteArray& utf8)
    {
        sqlite3_bind_text(m_st, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // The next row of a reading statement; false at its end. The seam is told
    // once, at the first step.
    bool next()
    {
        if (!m_started) {
            m_conn.runExecHook(m_sql);
            m_started = true;
        }
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throw engineError(m_db, rc, m_sql);
        }
        return false;
    }

    // Runs a writing statement once with the values bound, ready for the next.
    void run()
    {
        m_conn.runExecHook(m_sql);
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            throw engineError(m_db, rc, m_sql);
        }
    }

private:
    Connection& m_conn;
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    bool m_started = false;
};

// A column read as a number the way the program reads values through Qt: null
// as 0, whole and real numbers as they are, a text or blob as its text reads
// as a number (0 when it is none).
inline double columnNumber(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, col);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col))
            .toDouble();
    default:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col))
            .toDouble();
    }
}

// A text column as the program reads it through Qt: null as a null text.
inline QString columnText(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL) {
        return QString();
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

// Runs `update`, an "update <table> set ..." whose values read
// row_value(?1, rowid, k), on every row of `values` (sorted here): as one
// statement over the rows' rowid range when they fill at least half of it,
// which takes a fraction of running a statement per row, else once per row.
inline void updateRows(Connection& conn, const QString& update, RowValues& values)
{
    values.sort();
    if (values.empty()) {
        return;
    }
    const qint64 first = values.rowids().front();
    const qint64 last = values.rowids().back();
    if (static_cast<quint64>(last) - static_cast<quint64>(first) < 2 * static_cast<quint64>(values.size())) {
        RawStatement st(conn, update + QStringLiteral(" where rowid between ?2 and ?3 and has_row_value(?1, rowid)"));
        bindRowValues(st.handle(), 1, values);
        st.bind(2, first).bind(3, last).run();
        return;
    }
    RawStatement st(conn, update + QStringLiteral(" where rowid = ?2"));
    bindRowValues(st.handle(), 1, values);
    for (const qint64 rowid : values.rowids()) {
        st.bind(2, rowid).run();
    }
}
