#pragma once

// Statements and parameters the cost methods share.

#include "core/DateTimeText.h"
#include "core/Db.h"
#include "KeptPosition.h"
#include "RawStatement.h"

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

// Where a month's opening comes from: rows (spno, sl, ksl, je, kje, neg) whose
// exact sums per goods item (sl and je line values, ksl and kje kept sums, taken
// away where neg is true) are its position when the month starts: the stock
// balance's opening, every earlier receipt ("101", "102", "501") at its amount
// and every earlier issue ("201", "202", "203") at its cost; "301" and "302"
// lines do not count. The rows start from the position kept at the month's
// first moment, made when missing. The parameters include the month's :sdt
// and :edt.
struct CostOpening {
    QString rowsSql;
    Params params;
};

inline CostOpening costOpening(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    const QString cutoff = DateTimeText::dayStart(sdt);
    const KeptPosition from = keepPositionAt(tx, cutoff);
    CostOpening o;
    o.rowsSql =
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
    o.params = costPeriodParams(sdt, edt);
    for (auto& v : linesBeforeParams(from, cutoff)) {
        o.params.push_back(std::move(v));
    }
    return o;
}

// A value for one document line, and writing a column of such values with one
// prepared statement. The column is one of the fixed names below, never data.
struct LineValue {
    qint64 pid;
    qint64 xh;
    double value;
};

inline constexpr const char* kLineCost = "cbje";
inline constexpr const char* kLineConsumed = "outsl";

inline void writeLineValues(Connection& conn, const char* column, const std::vector<LineValue>& values)
{
    RawStatement upd(conn, QStringLiteral("update djd set %1 = :v where pid = :pid and xh = :xh")
                               .arg(QLatin1StringView(column)));
    for (const LineValue& l : values) {
        upd.bind(1, l.value).bind(2, l.pid).bind(3, l.xh).run();
    }
}

// The methods on a month whose kept positions are shared with the month-end.
void calcWeightedAvg(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt);
void calcFifo(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt);

// Writes each position into its goods row's cost columns (cbsl, cbje), and
// into the opening layer (qcsl, qcje) too when asked.
inline void writeGoodsPositions(Connection& conn, const std::vector<GoodsPosition>& positions, bool layer)
{
    RawStatement upd(conn, layer ? QStringLiteral("update goods set cbsl = ?1, cbje = ?2, qcsl = ?1, qcje = ?2 "
                                                  "where spno = ?3")
                                 : QStringLiteral("update goods set cbsl = ?1, cbje = ?2 where spno = ?3"));
    for (const GoodsPosition& p : positions) {
        upd.bind(1, p.sl).bind(2, p.je).bind(3, p.spno).run();
    }
}
