#pragma once

// Statements and parameters the cost methods share.

#include "core/DateTimeText.h"
#include "core/Db.h"
#include "core/RawStatement.h"
#include "KeptPosition.h"

#include <QDate>
#include <QString>

#include <vector>

// :sdt and :edt of a month: its first day 00:00:00 through its last day
// 23:59:59, so the whole last day belongs to the month.
inline Params costPeriodParams(const QDate& sdt, const QDate& edt)
{
    return {{QStringLiteral(":sdt"), DateTimeText::dayStart(sdt)},
            {QStringLiteral(":edt"), DateTimeText::dayEnd(edt)}};
}

// Sets goods.cbsl/cbje of every goods item to its position when the month
// starts (and goods.qcsl/qcje too, the opening layer, when asked), the month's
// own receipts ("101", "102") added when asked; every other goods row to 0.
// The position is the exact sum, rounded once, of the stock balance's opening,
// every earlier receipt ("101", "102", "501") at its amount and every earlier
// issue ("201", "202", "203") at its cost; "301" and "302" lines do not
// count, Null counts 0. It is read from the position kept at the month's first
// moment (made when missing); where none can be kept, the statement below sums
// every line, which gives the same.
inline void writeOpening(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt,
                         bool withMonthReceipts, bool layer)
{
    if (month.writeGoodsOpening(withMonthReceipts, layer)) {
        return;
    }
    Connection& conn = tx.connection();
    conn.exec(QStringLiteral("update goods set cbsl = 0, cbje = 0"));
    const QString cutoff = DateTimeText::dayStart(sdt);
    const KeptPosition from = keepPositionAt(tx, cutoff);
    Params params = costPeriodParams(sdt, edt);
    for (auto& v : linesBeforeParams(from, cutoff)) {
        params.push_back(std::move(v));
    }
    // Rows (spno, sl, ksl, je, kje, neg): line values, and kept sums taken
    // away where neg is true.
    QString rows =
        QStringLiteral(
            "select spno, coalesce(qcsl, 0) as sl, null as ksl, coalesce(qcje, 0) as je, null as kje, 0 as neg "
            "from bala union all "
            "select spno, "
            "case when djtype in ('101', '102', '501') then coalesce(sl, 0) else 0 - coalesce(sl, 0) end, ksl, "
            "case when djtype in ('101', '102', '501') then coalesce(je, 0) else 0 - coalesce(cbje, 0) end, "
            "case when djtype in ('101', '102', '501') then kje else kcbje end, "
            "djtype not in ('101', '102', '501') "
            "from (") +
        linesBeforeSql(from) + QStringLiteral(") where djtype in ('101', '102', '501', '201', '202', '203')");
    if (withMonthReceipts) {
        rows += QStringLiteral(
            " union all select d.spno, coalesce(d.sl, 0), null, coalesce(d.je, 0), null, 0 from djm m join djd d "
            "on d.pid = m.pid where m.djtype in ('101', '102') and m.djdate between :sdt and :edt");
    }
    conn.exec(QStringLiteral("update goods set cbsl = s.sl, cbje = s.je") +
                  (layer ? QStringLiteral(", qcsl = s.sl, qcje = s.je") : QString()) +
                  QStringLiteral(" from (select spno, exact_sum(sl, ksl, neg) as sl, exact_sum(je, kje, neg) as je "
                                 "from (") +
                  rows + QStringLiteral(") x group by spno) s where goods.spno = s.spno"),
              params);
}

// A value for one document line, and writing a column of such values with one
// prepared statement. The column is one of the fixed names below, never data.
struct LineValue {
    qint64 rowid;
    double value;
};

inline constexpr const char* kLineCost = "cbje";
inline constexpr const char* kLineConsumed = "outsl";

inline void writeLineValues(Connection& conn, const char* column, const std::vector<LineValue>& values)
{
    const QString sql = QStringLiteral("update djd set %1 = :v where rowid = :rowid");
    RawStatement upd(conn, sql.arg(QLatin1StringView(column)));
    for (const LineValue& l : values) {
        upd.bind(1, l.value).bind(2, l.rowid).run();
    }
}

// The methods on a month whose kept positions are shared with the month-end.
void calcWeightedAvg(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt);
void calcFifo(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt);
void calcByBatch(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt);

