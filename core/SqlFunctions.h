#pragma once

// Functions the program adds to SQL on every connection it opens:
//   exact_sum, exact_acc, exact_neg  order-independent exact sums (ExactSum.h)
//   roundfloat(x, digits)            RoundFloat (MyFun.h); null stays null
//   goods_line_sums(sdt, edt, djtype)  a period's lines summed per goods code (PeriodSums.h)
//   row_value, has_row_value         values for many rows bound to one statement (RowValues.h)

#include "ExactSum.h"

struct sqlite3;
struct sqlite3_value;

void registerSqlFunctions(sqlite3* db);

// A value as exact_sum and sum() take it: numbers as they are, texts read as
// numbers, null as none.
SumInput sumInputOf(sqlite3_value* v);
