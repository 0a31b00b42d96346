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
// document master that is written, before it is written. A cutoff records what
// it holds (the number of its rows and the exact sums of their quantities,
// amounts and costs); one whose rows do not give that record (rows a database
// tool deleted or changed, or lost with their table) is not used, and the
// month-end drops it with every later one and sums it afresh. When the tables
// or triggers are missing or not as the schema makes them, nothing is kept and
// every sum starts from the first line, as it always may.

#include "core/Db.h"

#include <QDate>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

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

// The newest current position at or before `at` whose rows give its record,
// or an empty one. Reads only.
KeptPosition keptPositionAtOrBefore(Connection& conn, const QString& at);

// A line's place by document and line as one number (of djd d), which orders
// as the lines were entered: a group of lines is spelt as the one it gives
// least.
QString lineKeySql();

// Rows (spno, djtype, fkey, sl, ksl, je, kje, cbje, kcbje) whose exact sums per
// goods code and document type (ksl, kje and kcbje are kept sums, the others
// line values; either may be null) are those of every current line dated
// before :cutoff: the rows kept at `from`, then the lines dated from its cutoff
// (with an empty `from`, every line). fkey places a line by document and line
// (a kept row by its group's first line): the group is spelt as the row with
// the least fkey (select spno, djtype, min(fkey) ... group by ...). `join` and `where` add to both parts, with the
// goods table as g; %1 in `join` and `where` stands for the code column,
// `where` starts with " and ". Parameters: linesBeforeParams.
// The lines are read through their documents by date, except where `where`
// filters the goods and `through` leaves the plan to the planner, which then
// starts from the goods the filter names and reads every line they ever had.
enum class LinesThrough { Planner, Dates };
QString linesBeforeSql(const KeptPosition& from, const QString& join = QString(),
                       const QString& where = QString(), LinesThrough through = LinesThrough::Planner);
Params linesBeforeParams(const KeptPosition& from, const QString& cutoff);

// Throws the cutoffs beyond the newest few away, and rows no cutoff owns.
void pruneKeptPositions(Transaction& tx);

// The kept positions of one month's calculation: the month's opening read from
// the position kept at its first moment, and the position kept at the next
// month's first moment made from the same rows, which are read once. Inside
// the caller's transaction.
class KeptMonth {
public:
    KeptMonth(Transaction& tx, const QDate& sdt, const QDate& edt);
    ~KeptMonth();
    KeptMonth(const KeptMonth&) = delete;
    KeptMonth& operator=(const KeptMonth&) = delete;

    // Keeps the position at the month's first moment (made when missing) and
    // reads its rows, so that the position after the month is made from them
    // and the month's lines. False when no position can be kept.
    bool keepStart();

    // Sets every goods row's cbsl/cbje to its position when the month starts,
    // with the month's own receipts ("101", "102") added when asked, and, when
    // `layer`, qcsl/qcje too (the opening layer); rows without a position get
    // 0 and keep their layer. The position is the exact sum, rounded once, of
    // the stock balance's opening (Null as 0), every earlier receipt ("101",
    // "102", "501") at its amount and every earlier issue ("201", "202",
    // "203") at its cost, Null as 0, of the lines whose code is the row's
    // without letter case. False, with nothing written, when no position can
    // be kept; the caller then sums with the statements (writeOpening), which
    // give the same.
    bool writeGoodsOpening(bool withMonthReceipts, bool layer);

    // The weighted average's cost of every issue line of the month ("201",
    // "202", "203", "301" dated from its first moment through its last second)
    // whose code is a goods row's, from what writeGoodsOpening wrote:
    //   case when abs(cbsl) < 0.00001 then 0
    //   else roundfloat(coalesce(sl, 0) * cbje / cbsl, 2) end
    // to the bit as the statement gives it, the month's lines read once for
    // this and for keepNext. False, with nothing written, when the opening was
    // not written from a kept position or the lines hold what only the
    // statement handles; the caller then runs the statement.
    bool costIssuesAtAverage();

    // Reads the month's lines (every line dated from its first moment up to
    // the next month's) once, for a method to cost and for keepNext to add up
    // without reading them again. False when they hold what only the
    // statements handle; the method then reads its lines itself.
    bool readMonthLines();
    // A line read, as the program reads values elsewhere: texts as texts
    // (null as a null text), numbers with null as 0; whether it is dated
    // through the month's last second.
    struct LineFacts {
        QString djtype;
        QString pccode;
        double sl = 0;
        double je = 0;
        bool inMonth = false;
    };
    size_t monthLineCount() const;
    LineFacts monthLine(size_t i) const;
    // Writes each cost (cbje) to its line, by its place among the lines read,
    // and keeps the lines so for keepNext.
    void writeMonthLineCosts(const std::vector<std::pair<size_t, double>>& costs);

    // The position at the next month's first moment, kept; call once the
    // month's costs are written.
    void keepNext();

private:
    struct Rows;
    Transaction& m_tx;
    QDate m_sdt;
    QDate m_edt;
    std::unique_ptr<Rows> m_rows;  // what is read of the month, once read
};
