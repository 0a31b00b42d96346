#pragma once

// Values for many rows of a table, each row named by its rowid, written by one
// statement that reads them in SQL instead of one statement run per row:
//   row_value(values, rowid, k)   the row's k-th value (null when it has none)
//   has_row_value(values, rowid)  1 when the row has values, else 0
// `values` is a RowValues bound to the statement by bindRowValues; without
// one both functions fail the statement. The functions are added to every
// connection the program opens (registerSqlFunctions).

#include "ExactSum.h"

#include <QtGlobal>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class RowValues {
public:
    explicit RowValues(int columns) : m_columns(columns) {}

    // A row and its values (as many as the columns); each row once.
    void add(qint64 rowid, std::initializer_list<SumInput> values);
    // Puts the rows in rowid order; call once every row is added.
    void sort();

    bool empty() const { return m_rowids.empty(); }
    size_t size() const { return m_rowids.size(); }
    int columns() const { return m_columns; }
    // In rowid order once sorted.
    const std::vector<qint64>& rowids() const { return m_rowids; }
    // The values of a row, or null; once sorted. Rows asked for in rowid
    // order, as a statement over the rowids reads them, are found at once.
    const SumInput* find(qint64 rowid) const;

private:
    int m_columns;
    mutable size_t m_last = 0;  // the row found last
    std::vector<qint64> m_rowids;
    std::vector<SumInput> m_values;  // m_columns a row
};

void bindRowValues(sqlite3_stmt* st, int i, const RowValues& values);
void registerRowValues(sqlite3* db);
