#pragma once

// Held retail bills (djm3/djd3), the receipt look-up of saved retail bills and
// the whole-bill return, over the open bill of the sale screen.
//
// A held bill keeps the lines, the member, the total and the name of the
// operator who held it; it has no bill number and no payments, and it never
// reaches djm, djd or the stock balance.

#include "documents/Ticket.h"

#include <QDateTime>
#include <QString>

class Connection;
class RecordSet;
class RetailBill;

// Stores the open bill as a held bill and starts a new bill. Everything is
// written in one transaction: a failure leaves no part of the held bill and
// the open bill as it was (the error propagates). A failure to start the new
// bill after the held one is stored still takes the lines off the bill and
// propagates. Returns the held bill's id,
// or 0 when the bill has no lines (nothing happens then). Lines a save would
// refuse (see RetailBill::linesWithinLimits) are refused before anything is
// written (Refused).
int HoldDj(RetailBill& bill);

// A held bill as a list showed it. Held ids are drawn as the largest plus one,
// so once the newest held bill is recalled or deleted its id comes again; the
// time, operator and total tell the listed bill from a later one with its id.
struct HeldBillRef {
    int pid = 0;
    QString djdate;
    QString psn_dj;
    double hjje = 0;
};

// The held bill that is current in a list opened by OpenHeldBills.
HeldBillRef HeldBillRefOf(const RecordSet& qryM);

// Loads the listed held bill into the open bill and deletes it from the held
// tables. Reading and deleting happen in one transaction, so two counters can
// never both take the same held bill: a held bill that is gone meanwhile, or
// whose id now belongs to another held bill, raises Refused (kHeldBillGone)
// and nothing is loaded. The lines keep their held
// prices and amounts; the bill keeps its own number and operator, and its total
// is recomputed from the lines. The held member becomes the bill's member
// through LoadMemberByCode; a held bill without a member leaves the bill
// without one. Returns false, doing nothing, when the open bill has lines.
bool RecallDj(RetailBill& bill, const HeldBillRef& ref);

// Deletes the listed held bill in one transaction; Refused (kHeldBillGone) when
// it is gone or its id now belongs to another held bill.
void DeleteListedHeldDj(Connection& conn, const HeldBillRef& ref);

// Refusal text of a held bill that another counter recalled or deleted first.
inline const QString kHeldBillGone = QStringLiteral("该挂单已被提取或删除");

// Makes the member with that card number the bill's member with its type's
// rules, without repricing the lines. A code that no longer names a member
// clears the bill's member (its stored code included) and loads no rules.
// True when the member was found.
bool LoadMemberByCode(RetailBill& bill, const QString& code);

// Copies the lines of saved retail bill pid into the empty open bill with the
// quantities negated (amounts = quantity x price, rounded to 2 decimals; prices,
// discount and line kind as stored). The saved bill is not changed and its
// member, payments and number are not taken over. Refused (kClearLinesFirst)
// when the open bill has lines. Returns the number of lines copied.
int ReturnWholeDj(RetailBill& bill, int pid);

inline const QString kClearLinesFirst = QStringLiteral("请先清空商品");

// ---- the lists of the two dialogs (each sets the record set's statement and opens it)

// Held masters, newest first.
void OpenHeldBills(RecordSet& qryM);
// Lines of a held bill with the goods name, style, unit, colour and size.
void OpenHeldLines(RecordSet& qryD, int pid);
// Saved retail bills started between sdt and edt (both included), newest first.
void OpenSavedBills(RecordSet& qryM, const QDateTime& sdt, const QDateTime& edt);
// Lines of a saved bill, the goods name, style and unit as _spname, _spmodal, _spdw.
void OpenSavedLines(RecordSet& qryD, int pid);
// Payments of a saved bill.
void OpenSavedPayments(RecordSet& qrySk, int pid);

// The look-up's day range: the start date at 00:00:00, the end date at 23:59:59.
QDateTime DayStart(const QDate& d);
QDateTime DayEnd(const QDate& d);

// The receipt of the saved bill that is current in qryM, with the lines in qryD
// and the payments read from djsk; the total quantity as plain text and the
// total amount with two decimals.
TicketBill SavedBillTicket(Connection& conn, const RecordSet& qryM, const RecordSet& qryD);
