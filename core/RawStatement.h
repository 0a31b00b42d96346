#pragma once

// A statement run through SQLite itself, for passes over hundreds of thousands
// of rows (the month-end, the stock tidy-up): values bound by position and
// read as SQLite holds them, without a Qt value for each. Errors throw DbError
// in the words the user is shown; the test seam of the connection is told of
// every run.

#include "Db.h"
#include "ExactSum.h"

#include <QByteArray>
#include <QString>

#include <string_view>

class RowValues;

class RawStatement {
public:
    // A column's value as SQLite holds it.
    enum class Type { Null, Integer, Real, Text, Blob };

    RawStatement(Connection& conn, const QString& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    RawStatement& bind(int i, qint64 v);
    RawStatement& bind(int i, double v);
    // A null text binds as null.
    RawStatement& bind(int i, const QString& v);
    RawStatement& bindText(int i, const QByteArray& utf8);
    RawStatement& bindNull(int i);
    // Bound without a copy: the bytes must stay as they are until the
    // statement has run or is bound again.
    RawStatement& bindTextInPlace(int i, std::string_view utf8);
    RawStatement& bindBlobInPlace(int i, std::string_view bytes);
    // Values for row_value/has_row_value (RowValues.h).
    RawStatement& bind(int i, const RowValues& values);

    // The next row of a reading statement; false at its end. The seam is told
    // once, at the first step.
    bool next();
    // Runs a writing statement once with the values bound, ready for the next.
    void run();

    // The current row's columns, from 0.
    Type type(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    // A text's UTF-8 bytes or a blob's bytes, as stored (empty for null; a
    // number as its text); valid until the next step.
    std::string_view bytes(int col) const;
    // The value as sum() and exact_sum() take it: numbers as they are, a text
    // read as a number, null as none. Reading a text so may turn it into a
    // number in place, so read it otherwise first where both are needed.
    SumInput sumInput(int col) const;
    // The value as the program reads values through Qt: null as 0, numbers as
    // they are, a text or blob as its text reads as a number (0 when none).
    double number(int col) const;
    // A text as the program reads it through Qt: null as a null text.
    QString text(int col) const;

private:
    Connection& m_conn;
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    bool m_started = false;
};

// Runs `update`, an "update <table> set ..." whose values read
// row_value(?1, rowid, k), on every row of `values` (sorted here): as one
// statement over the rows' rowid range when they fill at least half of it,
// which takes a fraction of running a statement per row, else once per row.
void updateRows(Connection& conn, const QString& update, RowValues& values);
