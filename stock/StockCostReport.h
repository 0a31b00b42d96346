#pragma once

// The stock movement and cost summary: per goods item, the opening stock of a
// period with its cost value, the period's movements by document type, and the
// closing quantity, value and unit cost.

#include "core/Db.h"

#include <QDateTime>
#include <QString>

#include <functional>

class RecordSet;

// The period and the filters of the stock cost and margin reports. A category
// or brand filter applies when not empty and matches the goods' own code
// exactly (a parent category does not take in its sub-categories).
struct CostReportFilter {
    QDateTime sdt;
    QDateTime edt;
    QString typeNo;
    QString brandNo;
};

// Reports the progress of a pass: the position and the pass's end.
using ReportProgress = std::function<void(int position, int maximum)>;

// Gives the result record set its fields: spno, spname, spmodal, spdw, typename,
// colorname, sizename (texts), then qcsl, qcje, grsl, grje, fgsl, fgje, pdsl,
// pdje, xssl, xsje, fxsl, fxje, lssl, lsje, qmsl, qmje, qmprice (numbers).
void defineKcSumCbFields(RecordSet& tmp);

// Builds the rows into tmp (fields as above), one per goods code: the opening
// balances in code order, then codes met first in the documents. Opening =
// stock balance + documents before the period (receipts "101", "102" and count
// lines "302" add quantity and amount; issues "201", "202", "203" take quantity
// and cost); the period's documents go into the columns of their type; any
// other type only lists the goods. Lines are summed exactly, so their order
// never changes a figure, and a code written in several letter cases is spelt
// as its first line by document and line. A cell no movement touched stays
// empty and counts 0. Names come from the goods with an existing category. The closing
// quantity and value are rounded to 2 decimals; the unit cost is the unrounded
// value over the unrounded quantity, 0 while the quantity is within 0.00001 of 0.
// Progress moves a few hundred times per pass at most. When a statement fails,
// tmp holds the rows built so far and the error is thrown on.
void buildKcSumCb(Connection& conn, RecordSet& tmp, const CostReportFilter& f,
                  const ReportProgress& progress = {});
