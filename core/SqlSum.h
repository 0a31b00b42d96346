#pragma once

// sum() of SQLite, value by value in the order the rows come: whole numbers
// exactly and as doubles, the result a whole number while no value was a real,
// none (null) without a value. Summing rows in the order a grouping statement
// hands them to sum() gives its result to the bit.

#include "ExactSum.h"

#include <QtGlobal>

struct SqlSum {
    double real = 0;
    qint64 whole = 0;
    bool approx = false;
    bool any = false;

    void add(const SumInput& v)
    {
        switch (v.kind) {
        case SumInput::None:
            return;
        case SumInput::Whole:
            any = true;
            real += static_cast<double>(v.whole);
            if (!approx && __builtin_add_overflow(whole, v.whole, &whole)) {
                approx = true;
            }
            return;
        case SumInput::Real:
            any = true;
            real += v.real;
            approx = true;
        }
    }
    // The sum as a number; none counts 0.
    double value() const { return approx ? real : static_cast<double>(whole); }
};
