#pragma once

// The monthly cost of goods sold and the rebuild of the stock balance.
//
// Months are costed one at a time and in sequence: the month after the last one
// recorded in kjq (the month of the earliest document while kjq is empty).
// RunCostCalc costs a month by the method the shop parameter CBTYPE chooses and
// records it, all in one transaction. A month runs from its first day 00:00:00
// through its last day 23:59:59, so bills rung up on the last evening belong to
// it; kjq keeps both days at 00:00.
//
// The methods and RebuildBalaMovements run inside the caller's transaction and
// take its guard; every error propagates. Null quantities, amounts and costs
// count as 0, so no goods cost column is ever left Null.

#include "core/Db.h"

#include <QDate>
#include <QString>

// First and last day of a cost month.
struct CostPeriod {
    QDate sdt;
    QDate edt;
    bool operator==(const CostPeriod&) const = default;
};

// The calendar month that holds d.
CostPeriod CostPeriodOf(const QDate& d);

// The month to calculate next: the month after the latest kjq record (the
// highest pid); with no record, the month of the earliest document, or of today
// when there is none.
CostPeriod NextCostPeriod(Connection& conn);

struct CostCalcOutcome {
    bool ok = false;
    QString error;  // what went wrong, when not ok
};

// Costs the month by CBTYPE ("0" weighted average, "1" first in first out, "2"
// by batch) and records it in kjq, in one transaction. The month must still be
// the next one when the transaction starts (another workstation may have
// costed it meanwhile); any other CBTYPE, or none, fails. A failure leaves
// nothing written and tells why.
CostCalcOutcome RunCostCalc(Connection& conn, const QDate& sdt, const QDate& edt);

// The month's whole calculation inside the caller's transaction: the method
// ("0", "1", "2" as CBTYPE; any other is refused) and the position kept for the
// month after it.
void CalcCostMonth(Transaction& tx, const QString& method, const QDate& sdt, const QDate& edt);

// Periodic weighted average: every issue of the month ("201", "202", "203",
// "301") costs sl x (opening value + the month's "101"/"102" amounts) /
// (opening quantity + those quantities), rounded to 2 decimals; 0 when that
// quantity is 0. goods.cbsl/cbje end at that position. The opening is the
// stock balance's opening plus every earlier receipt ("101", "102", "501") at
// its amount and issue ("201", "202", "203") at its cost.
void CalcCostWeightedAvg(Transaction& tx, const QDate& sdt, const QDate& edt);

// First in first out: the position when the month starts is one layer at its
// average price, the month's "101"/"102" lines are further layers at their
// inprice, consumed by the issues ("201", "202", "203") in document and line
// order. An issue the layers do not cover takes the rest at the item's last
// known price (the last receipt line consumed, else the opening average).
// Returns cost the month's latest receipt price less its discount, else the
// opening average, and consume nothing. goods.cbsl/cbje end at the month's
// closing position, goods.qcsl/qcje at what is left of the opening layer.
void CalcCostFifo(Transaction& tx, const QDate& sdt, const QDate& edt);

// By batch: each line that takes goods out is costed at the unit price of the
// batch its pccode names: "000..." an opening batch in bala, "101..."/"102..."
// the first receipt line of that type and code, "302..." a count line's
// inprice; anything else 0. Receipt lines ("101") of 0 or more cost their
// amount. goods.cbsl/cbje end at the stock balance's opening.
void CalcCostByBatch(Transaction& tx, const QDate& sdt, const QDate& edt);

// Sets every bala movement column from the sums of all current document lines
// by type (voided and held documents do not count). Goods without a bala row
// are not written; call EnsureBalaRows first to have them.
void RebuildBalaMovements(Transaction& tx);

// The stock tidy-up: adds the missing bala rows and rebuilds the movement
// columns, in one transaction of its own. Throws on failure, nothing changed.
void TidyStockBalance(Connection& conn);
// The same inside the caller's transaction.
void TidyStockBalance(Transaction& tx);

// Deletes the kjq record of the latest month, when pid still is the latest.
// The costs written for that month stay until it is calculated again.
void DeleteLatestCostPeriod(Connection& conn, int pid);
