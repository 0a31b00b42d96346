#pragma once

// Statements and parameters the cost methods share.

#include "core/DateTimeText.h"
#include "core/Db.h"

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

// Rows (spno, sl, je) whose sums per goods item are its position when the month
// starts: the stock balance's opening, every earlier receipt ("101", "102",
// "501") at its amount and every earlier issue ("201", "202", "203") at its
// cost. "301" and "302" lines do not count. Needs :sdt.
inline QString costOpeningRowsSql()
{
    return QStringLiteral(
        "select spno, coalesce(qcsl, 0) as sl, coalesce(qcje, 0) as je from bala "
        "union all "
        "select d.spno, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.sl, 0) else 0 - coalesce(d.sl, 0) end, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.je, 0) else 0 - coalesce(d.cbje, 0) end "
        "from djm m join djd d on d.pid = m.pid "
        "where m.djtype in ('101', '102', '501', '201', '202', '203') and m.djdate < :sdt");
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
    Query upd(conn);
    upd.prepare(QStringLiteral("update djd set %1 = :v where pid = :pid and xh = :xh")
                    .arg(QLatin1StringView(column)));
    for (const LineValue& l : values) {
        upd.bind(QStringLiteral(":v"), l.value);
        upd.bind(QStringLiteral(":pid"), l.pid);
        upd.bind(QStringLiteral(":xh"), l.xh);
        upd.exec();
    }
}
