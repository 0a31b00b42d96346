#pragma once

// sum() of SQLite, value by value in the order the rows come: whole numbers
// exactly and as doubles, the result a whole number while no value was a real,
// none (null) without a value. Summing rows in the order a grouping statement
// hands them to sum() gives its result to the bit.

#include <QtGlobal>

#include <sqlite3.h>

struct SqlSum {
    double real = 0;
    qint64 whole = 0;
    bool approx = false;
    bool any = false;

    void add(sqlite3_value* v)
    {
        switch (sqlite3_value_numeric_type(v)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER: {
            any = true;
            const qint64 i = sqlite3_value_int64(v);
            real += static_cast<double>(i);
            if (!approx && __builtin_add_overflow(whole, i, &whole)) {
                approx = true;
            }
            return;
        }
        default:
            any = true;
            real += sqlite3_value_double(v);
            approx = true;
        }
    }
    // The sum as a number; none counts 0.
    double value() const { return approx ? real : static_cast<double>(whole); }
};
