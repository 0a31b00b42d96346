#pragma once

// Members: the list with its filters, a member's sales and points adjustments,
// booking an adjustment, and the values a new member type starts with.

#include "core/Db.h"
#include "masterdata/ListEdit.h"
#include "masterdata/PickerQueries.h"

#include <QDateTime>
#include <QString>

class RecordSet;

// Members of a type (empty: any type) whose card number, name or phone contains
// the text as typed (empty: no condition), by card number.
ListQuery memberListQuery(const QString& typeno, const QString& text);

// A period of whole days, or none (the whole history).
struct Period {
    bool on = false;
    QDateTime sdt;
    QDateTime edt;
};

// The member's lines of stored retail bills, by bill date, bill and line.
ListQuery memberSalesQuery(const QString& membercode, const Period& period);
// The member's points adjustments by time.
ListQuery memberAdjustsQuery(const QString& membercode, const Period& period);

// Books an adjustment in one transaction: a memberadjust row (now, OperName,
// the note) and the member's hjscore raised by score (a missing value counts
// 0). A member that is gone fails the booking ("会员不存在"); a score outside
// the limits of points, a note too long (its control characters are dropped) or
// points that would end outside the limits are refused before anything stays
// stored; nothing is stored on any other failure either (the error goes on).
void AdjustPoints(Connection& conn, const QString& membercode, const QString& note, double score);

// Whether an adjustment is too small to book (|score| < 0.00001).
bool AdjustmentIsZero(double score);

// A new member type: discount 1.0, one point per 1.0, price rule "ZK", no points.
void MemberTypeNewRecord(RecordSet& rs);

// A member type's discount rate is required and from 0 to 1: the sale screen
// prices its members' lines with it.
RowCheck MemberTypeRateCheck();

// Price rules and points rules: the stored codes and what the user sees.
QStringList zkTypeCodes();
QStringList zkTypeCaptions();
QStringList jfTypeCodes();
QStringList jfTypeCaptions();
