#pragma once

// A period's document lines summed per goods code in one pass, for the
// summaries that show one row per goods item.
//
// Grouping a year of lines in a statement sorts every line by its code before
// summing; here each line is added to its code's sums as it is read, which
// takes a fraction of that. The sums are exact and rounded once (ExactSum), as
// exact_sum() gives them in SQL, so the order the lines are read in does not
// matter.
//
// Besides the function, a table of the same sums can be read in SQL; it is
// added to every connection the program opens (registerSqlFunctions):
//   goods_line_sums(sdt, edt, djtype)  one row (spno, sl, je, cbje) per code
//                                      of the lines of documents of that type
//                                      dated from sdt through edt

#include "ExactSum.h"

#include <QByteArray>

#include <vector>

class Connection;
class QString;
struct sqlite3;

struct CodeLineSums {
    QByteArray spno;  // UTF-8, spelt as the code's first line
    ExactSum sl;
    ExactSum je;
    ExactSum cbje;
};

// The lines of the documents dated from sdt through edt (texts
// "yyyy-MM-dd HH:mm:ss") whose type is one of `types`, summed per goods code
// without ASCII letter case, documents read through their type and date, each
// one's lines in line order. A code that is no text is left out: it matches no
// goods row. Codes in the order they are first met. Throws DbError on failure.
std::vector<CodeLineSums> sumPeriodLinesPerCode(Connection& conn, const QString& sdt, const QString& edt,
                                                const std::vector<QByteArray>& types);

// Adds goods_line_sums to a connection.
void registerPeriodSums(sqlite3* db);
