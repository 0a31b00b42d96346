#pragma once

#include <QString>

class RecordSet;

// The stock query: every goods item with a stock balance row (and an existing
// goods row), with its opening quantity, the quantities of purchase receipts,
// stock counts and retail sales as stored, and the stock on hand `qmsl`
// (opening + receipts + counts - sales, an empty column counting 0), in
// category and code order. Filters apply when not empty: a category takes the
// codes below it too; brand and goods item match exactly. Gives the record set
// its statement and bound values; the caller opens it.
void setKcQry(RecordSet& rs, const QString& typeNo, const QString& brandNo, const QString& spNo);
