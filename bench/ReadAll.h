#pragma once

#include "core/Db.h"

#include <QSqlRecord>

#include <benchmark/benchmark.h>

// Steps through a statement reading every column of every row: the bare cost a
// page's list is measured against. Returns the number of rows.
inline qint64 readAll(Connection& conn, const QString& sql, const Params& params = {})
{
    Query q(conn);
    q.exec(sql, params);
    const int cols = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c) {
            benchmark::DoNotOptimize(q.value(c));
        }
        ++rows;
    }
    return rows;
}

// The same through RowReader, the way record sets read their rows.
inline qint64 readAllDirect(Connection& conn, const QString& sql, const Params& params = {})
{
    RowReader q(conn, sql, params);
    qint64 rows = 0;
    while (q.next()) {
        for (int c = 0; c < q.columnCount(); ++c) {
            benchmark::DoNotOptimize(q.value(c));
        }
        ++rows;
    }
    return rows;
}

using BareRead = qint64 (*)(Connection&, const QString&, const Params&);
