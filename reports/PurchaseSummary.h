#pragma once

#include <QDateTime>
#include <QString>

class RecordSet;

// Quantity and amount received per goods item on the purchase receipts of a
// period (a red reversal cancels its receipt; voided receipts are gone), for one
// supplier when sellerNo is not empty. Opens the record set. The lines are
// summed exactly (exact_sum), so their order never changes a figure; each goods
// item's amount is then rounded to 2 decimals as RoundFloat rounds. The rows come in the
// order the database groups them.
void openCgSpSum(RecordSet& rs, const QDateTime& sdt, const QDateTime& edt, const QString& sellerNo);
