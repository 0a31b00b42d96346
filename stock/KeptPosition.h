#pragma once

// Kept positions: the sums of every current document line dated before a
// cutoff (the first moment of a month), per goods code and document type, kept
// in kjqyem/kjqyed so that the month-end and the stock cost report start from
// them instead of adding up years of lines each time.
//
// The sums are exact (exact_acc/exact_sum), so a position kept at one cutoff
// plus the lines up to the next gives, to the bit, what summing every line
// before the next cutoff gives. A cutoff whose row exists is current: the
// triggers of the schema delete every cutoff after the date of any line or
// document master that is written, before it is written. When the tables or
// triggers are missing or not as the schema makes them, nothing is kept and
// every sum starts from the first line, as it always may.

#include "core/Db.h"

#include <QString>

// A cutoff and its rows in kjqyed; kid 0 is the empty position before the
// first line.
struct KeptPosition {
    qint64 kid = 0;
    QString keepdate;
    bool isEmpty() const { return kid == 0; }
};

// The current position at cutoff ("yyyy-MM-dd 00:00:00"), made when missing
// from the newest current one before it and the lines between, or from every
// line before the cutoff; kept unless kept positions are unavailable (then an
// empty position is returned and the caller sums from the first line).
// Inside the caller's transaction.
KeptPosition keepPositionAt(Transaction& tx, const QString& cutoff);

// The newest current position at or before `at`, or an empty one. Reads only.
KeptPosition keptPositionAtOrBefore(Connection& conn, const QString& at);

// Rows (spno, djtype, sl, ksl, je, kje, cbje, kcbje) whose exact sums per goods
// code and document type (ksl, kje and kcbje are kept sums, the others line
// values; either may be null) are those of every current line dated before
// :cutoff: the rows kept at `from`, then the lines dated from its cutoff (with
// an empty `from`, every line). `join` and `where` add to both parts, with the
// goods table as g; %1 in `join` stands for the code column, `where` starts
// with " and ". Parameters: linesBeforeParams.
QString linesBeforeSql(const KeptPosition& from, const QString& join = QString(), const QString& where = QString());
Params linesBeforeParams(const KeptPosition& from, const QString& cutoff);

// Throws the cutoffs beyond the newest few away, and rows no cutoff owns.
void pruneKeptPositions(Transaction& tx);
