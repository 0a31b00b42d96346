/*
 * Wraps one prepared SQLite statement that it owns from construction to destruction. Binds are
 * chainable, and a statement is stepped through next() for reading or run() for writing. Column
 * readers go straight to sqlite3_column_* without building Qt values. Prepare and step failures
 * become engineError throws that carry the SQL. updateRows builds on it to apply a RowValues set,
 * either as one statement over a rowid range or as one statement per rowid.
 */
#include "RawStatement.h"

#include "RowValues.h"
#include "SqlFunctions.h"

#include <sqlite3.h>

RawStatement::RawStatement(Connection& conn, const QString& sql)
    : m_conn(conn), m_db(nativeHandle(conn)), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    // The text is passed with its byte length, so it needs no terminating zero.
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws never reaches the destructor, so no statement is left to
        // finalize.
        throw engineError(m_db, rc, sql);
    }
}

RawStatement::~RawStatement()
{
    // sqlite3_finalize accepts a null statement and does nothing.
    sqlite3_finalize(m_st);
}

RawStatement& RawStatement::bind(int i, qint64 v)
{
    sqlite3_bind_int64(m_st, i, v);
    return *this;
}

RawStatement& RawStatement::bind(int i, double v)
{
    sqlite3_bind_double(m_st, i, v);
    return *this;
}

RawStatement& RawStatement::bind(int i, const QString& v)
{
    // A null QString binds SQL NULL, while an empty but non-null one binds an empty text.
    if (v.isNull()) {
        return bindNull(i);
    }
    return bindText(i, v.toUtf8());
}

RawStatement& RawStatement::bindText(int i, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT copies the bytes, so the temporary that bind(QString) makes with toUtf8()
    // may be freed right after.
    sqlite3_bind_text(m_st, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

RawStatement& RawStatement::bindNull(int i)
{
    sqlite3_bind_null(m_st, i);
    return *this;
}

RawStatement& RawStatement::bindTextInPlace(int i, std::string_view utf8)
{
    // SQLITE_STATIC makes SQLite read the caller's bytes in place until the next bind or run.
    sqlite3_bind_text(m_st, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    return *this;
}

RawStatement& RawStatement::bindBlobInPlace(int i, std::string_view bytes)
{
    sqlite3_bind_blob(m_st, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return *this;
}

RawStatement& RawStatement::bind(int i, const RowValues& values)
{
    bindRowValues(m_st, i, values);
    return *this;
}

bool RawStatement::next()
{
    // m_started is never reset, so the hook hears this statement once however many rows are read.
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

void RawStatement::run()
{
    // Unlike next(), run() tells the hook on every call, once for each execution.
    m_conn.runExecHook(m_sql);
    const int rc = sqlite3_step(m_st);
    // The reset comes before the error check so the statement is ready for the next run either
    // way; the bindings survive a reset.
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw engineError(m_db, rc, m_sql);
    }
}

RawStatement::Type RawStatement::type(int col) const
{
    switch (sqlite3_column_type(m_st, col)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 RawStatement::int64(int col) const
{
    return sqlite3_column_int64(m_st, col);
}

double RawStatement::real(int col) const
{
    return sqlite3_column_double(m_st, col);
}

std::string_view RawStatement::bytes(int col) const
{
    // A blob's bytes as they are, a text's without conversion; both then
    // count their bytes.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, col));
    // A null column, or a zero-length blob, gives a null pointer; both become an empty view.
    if (p == nullptr) {
        return std::string_view("", 0);
    }
    return {p, static_cast<size_t>(sqlite3_column_bytes(m_st, col))};
}

SumInput RawStatement::sumInput(int col) const
{
    return sumInputOf(sqlite3_column_value(m_st, col));
}

double RawStatement::number(int col) const
{
    switch (sqlite3_column_type(m_st, col)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(m_st, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_st, col);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, col)),
                                 sqlite3_column_bytes(m_st, col))
            .toDouble();
    default:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, col)),
                          sqlite3_column_bytes(m_st, col))
            .toDouble();
    }
}

QString RawStatement::text(int col) const
{
    if (sqlite3_column_type(m_st, col) == SQLITE_NULL) {
        return QString();
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, col)),
                             sqlite3_column_bytes(m_st, col));
}

// Sorting first makes front() and back() the smallest and largest rowid. With 100 rowids spread
// over 1..150, 149 < 200, so one statement covers rowids 1 to 150 and has_row_value skips the 50
// not in the set. With rowids 1 and 1000, 999 ≥ 4, so each rowid runs separately. The unsigned
// subtraction keeps the distance between far-apart signed rowids from overflowing.
void updateRows(Connection& conn, const QString& update, RowValues& values)
{
    values.sort();
    if (values.empty()) {
        return;
    }
    const qint64 first = values.rowids().front();
    const qint64 last = values.rowids().back();
    if (static_cast<quint64>(last) - static_cast<quint64>(first) < 2 * static_cast<quint64>(values.size())) {
        RawStatement st(
            conn, update + QStringLiteral(" where rowid between ?2 and ?3 and has_row_value(?1, rowid)"));
        st.bind(1, values).bind(2, first).bind(3, last).run();
        return;
    }
    RawStatement st(conn, update + QStringLiteral(" where rowid = ?2"));
    st.bind(1, values);
    // ?1 was bound once, and run() keeps the bindings across its reset, so each pass rebinds only
    // ?2.
    for (const qint64 rowid : values.rowids()) {
        st.bind(2, rowid).run();
    }
}
