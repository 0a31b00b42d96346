#pragma once

// The statements of the retail queries and summaries. Each function gives a
// record set its statement and bound values; the caller opens it. Every value is
// bound: a typed number or name matches exactly as typed (quotes, "%" and "_"
// included), and a category code matches itself and the codes below it.

#include "core/Db.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class RecordSet;

// The filters of a retail report page; an empty text is no filter.
struct RetailFilter {
    QDateTime sdt;  // period start, 00:00:00 of its first day
    QDateTime edt;  // period end, 23:59:59 of its last day
    QString djno;
    QString psn;         // the maker's name as stored on the bill
    QString memberCode;  // a member's card number
    QString skno;        // a payment kind
    QString typeNo;      // a goods category and everything below it
    QString brandNo;
    QString spNo;
};

// Retail bills of the period, in date and id order.
void setDjLsQry(RecordSet& rs, const RetailFilter& f);
// The lines of one bill with their goods' names, colour and size, in line order.
void setDjLsLines(RecordSet& rs, qint64 pid);
// The payments of one bill in payment order.
void setDjLsPayments(RecordSet& rs, qint64 pid);
// One row per payment line of the period's bills.
void setLsskQry(RecordSet& rs, const RetailFilter& f);
// Payments summed exactly per day, operator and payment kind name, with their count.
void setLsskSum(RecordSet& rs, const RetailFilter& f);
// One row per sold line with its goods' details (lines of missing goods left out).
void setLsspQry(RecordSet& rs, const RetailFilter& f);
// Quantity and amount per goods item: returns lower them, gifts add quantity.
void setLsspSum(RecordSet& rs, const RetailFilter& f);

// The payment kinds as (name, code) in code order.
QList<QPair<QString, QString>> skTypeItems(Connection& conn);
