#pragma once

// The document store: ids, bill numbers, posting document lines to the stock
// balance (bala), stock on hand, voiding, red reversal and held bills.
//
// Procedures that write, or draw an id or number for a save, run inside the
// caller's transaction and take its guard. The guard starts with BEGIN
// IMMEDIATE, so two copies of the program saving at once draw one after the
// other and never get the same id or number. Errors propagate (DbError).
// VoidDj and RedReverseDj are the exception: they own their transaction and
// answer success or failure.

#include "Db.h"

#include <QString>

#include <array>

// Which bala column holds the movement total of a document type, and how that
// column counts in the stock on hand. Shared by posting and the stock rebuild;
// a type not listed here ("301", "501") posts nowhere.
struct BalaPosting {
    const char* djtype;
    const char* column;
    int sign;  // +1 adds to the stock on hand, -1 takes off
};

inline constexpr std::array<BalaPosting, 6> kBalaPostings{{
    {"101", "grsl", +1},  // purchase receipt
    {"102", "fgsl", +1},  // purchase return (negative quantities)
    {"201", "xssl", -1},  // wholesale sale
    {"202", "fxsl", -1},  // sales return (negative quantities)
    {"203", "lssl", -1},  // retail sale, returns as negative lines
    {"302", "pdsl", +1},  // stock count, each line a signed adjustment
}};

// The bala column of a document type (compared exactly); empty when the type
// posts nowhere. The result is one of the constants above, never user text.
QString BalaColumnOf(const QString& djtype);

// The next document id: one past the largest pid of djm and djm2 together, so
// a voided document's id is never given again; 1 for the first document.
// The guarded form is the one a save uses; the other only shows a provisional
// id, which the save draws again.
int NewPid(Transaction& tx);
int NewPid(Connection& conn);

// The next held-bill id: one past the largest pid of djm3 (independent of the
// document ids).
int NewHeldPid(Transaction& tx);

// The type's prefix + (maxno + 1) padded with zeros to len digits. Nothing is
// written: the saving form sets maxno once the document is saved. A type
// without a djparams row gives "1". Guarded for a save, unguarded to show.
QString GetNextBillNo(Transaction& tx, const QString& djtype);
QString GetNextBillNo(Connection& conn, const QString& djtype);

// Adds (mode 2) or subtracts (any other mode) the document's line quantities
// to or from the bala column of its type, creating missing bala rows. Lines
// without a goods code are skipped. A document of a type that posts nowhere
// raises DbError as soon as it has a line to post.
void PostBala(Transaction& tx, int pid, int mode);

// Stock on hand: qcsl + grsl + fgsl + pdsl - xssl - fxsl - lssl, empty columns
// as 0; 0 without a bala row.
double GetStockQty(Connection& conn, const QString& spno);

// Takes the document off the stock balance and moves its master and lines
// whole to djm2/djd2, in a transaction of its own. False, with nothing changed,
// when anything fails, when the document is not (or no longer) in djm, or when
// the connection is already inside a transaction.
bool VoidDj(Connection& conn, int pid);

// Writes a negated copy of document oldPid under newPid and newNo, dated today,
// sets the type's maxno to newNo's running number and posts the copy, in a
// transaction of its own. False, with nothing changed, when anything fails,
// when the document is not (or no longer) in djm, when newPid or newNo has
// been taken meanwhile, or when the connection is already inside a transaction.
bool RedReverseDj(Connection& conn, int oldPid, int newPid, const QString& newNo, const QString& djtype);

// Deletes a held bill's lines and master.
void DeleteHeldDj(Transaction& tx, int pid);

// Inserts a bala row for every goods code used in a line of a current document
// (djm/djd) that has none; empty codes are skipped.
void EnsureBalaRows(Transaction& tx);
