#include "CostCalc.h"

#include "CostSql.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/DjStore.h"
#include "core/MyFun.h"

#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- periods

CostPeriod CostPeriodOf(const QDate& d)
{
    const QDate first(d.year(), d.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

CostPeriod NextCostPeriod(Connection& conn)
{
    QDate d = Clock::today();
    Query q(conn);
    q.exec(u"select edate from kjq order by pid desc limit 1"_s);
    if (q.next()) {
        const QDate last = DateTimeText::toDate(q.value(0));
        q.close();
        if (last.isValid()) {
            d = last.addDays(1);
        }
    } else {
        q.close();
        const QDate first = DateTimeText::toDate(conn.scalar(u"select min(djdate) as dt from djm"_s));
        if (first.isValid()) {
            d = first;
        }
    }
    return CostPeriodOf(d);
}

// ---------------------------------------------------------------- the month's run

namespace {

void recordMonth(Connection& conn, const QDate& sdt, const QDate& edt)
{
    conn.exec(u"insert into kjq (xyear, xmonth, sdate, edate, cbflag) values (:y, :m, :sdt, :edt, :flag)"_s,
              {{u":y"_s, sdt.year()},
               {u":m"_s, sdt.month()},
               {u":sdt"_s, DateTimeText::fromDate(sdt)},
               {u":edt"_s, DateTimeText::fromDate(edt)},
               {u":flag"_s, u"已计算"_s}});
}

}  // namespace

CostCalcOutcome RunCostCalc(Connection& conn, const QDate& sdt, const QDate& edt)
{
    try {
        Transaction tx(conn);
        // Checked under the write lock: two workstations costing the same month
        // would otherwise both record it.
        const CostPeriod next = NextCostPeriod(conn);
        if (next != CostPeriod{sdt, edt}) {
            throw Refused(
                u"%1年%2月不是下一个要计算的月份，请重新打开成本计算"_s.arg(sdt.year()).arg(sdt.month()));
        }
        CalcCostMonth(tx, GetParam(conn, u"CBTYPE"_s), sdt, edt);
        recordMonth(conn, sdt, edt);
        tx.commit();
        return {true, QString()};
    } catch (const std::exception& e) {
        return {false, errorText(e)};
    }
}

void CalcCostMonth(Transaction& tx, const QString& method, const QDate& sdt, const QDate& edt)
{
    if (method == u"0"_s) {
        CalcCostWeightedAvg(tx, sdt, edt);
    } else if (method == u"1"_s) {
        CalcCostFifo(tx, sdt, edt);
    } else if (method == u"2"_s) {
        CalcCostByBatch(tx, sdt, edt);
    } else {
        // A month recorded without costs would never be costed again.
        throw Refused(u"成本计算方法[%1]无效"_s.arg(method));
    }
    // The next month, and the stock cost report of the months after this one,
    // start from here.
    keepPositionAt(tx, DateTimeText::dayStart(edt.addDays(1)));
    pruneKeptPositions(tx);
}

void DeleteLatestCostPeriod(Connection& conn, int pid)
{
    conn.exec(u"delete from kjq where pid = :pid and pid = (select max(pid) from kjq)"_s, {{u":pid"_s, pid}});
}

// ---------------------------------------------------------------- weighted average

void CalcCostWeightedAvg(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    const Params period = costPeriodParams(sdt, edt);

    // Opening balance + earlier movements + the month's receipts per goods item,
    // summed exactly in one pass and written in one statement.
    const CostOpening opening = costOpening(tx, sdt, edt);
    conn.exec(u"update goods set cbsl = 0, cbje = 0"_s);
    conn.exec(
        u"update goods set cbsl = s.sl, cbje = s.je from (select spno, exact_sum(sl, ksl) as sl, "
        "exact_sum(je, kje) as je from ("_s +
            opening.rowsSql +
            u" union all "
            "select d.spno, coalesce(d.sl, 0), null, coalesce(d.je, 0), null from djm m join djd d on d.pid = m.pid "
            "where m.djtype in ('101', '102') and m.djdate between :sdt and :edt"
            ") x group by spno) s where goods.spno = s.spno"_s,
        opening.params);

    // Every issue of the month is read before any is written.
    std::vector<LineValue> issues;
    {
        Query q(conn);
        q.exec(
            u"select d.pid, d.xh, d.sl, g.cbsl, g.cbje "
            "from djm m join djd d on d.pid = m.pid join goods g on g.spno = d.spno "
            "where m.djtype in ('201', '202', '203', '301') and m.djdate between :sdt and :edt"_s,
            period);
        while (q.next()) {
            const double cbsl = q.num(u"cbsl"_s);
            const double cost =
                qAbs(cbsl) < 0.00001 ? 0.0 : RoundFloat(q.num(u"sl"_s) * q.num(u"cbje"_s) / cbsl, 2);
            issues.push_back({q.integer(u"pid"_s), q.integer(u"xh"_s), cost});
        }
        q.close();
    }
    writeLineValues(conn, kLineCost, issues);
}

// ---------------------------------------------------------------- stock balance rebuild

void RebuildBalaMovements(Transaction& tx)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);

    // One sum per posting column; the column names come from the posting table,
    // the types are bound.
    QStringList resets;
    QStringList sums;
    QStringList sets;
    Params types;
    for (const BalaPosting& p : kBalaPostings) {
        const QString column = BalaColumnOf(QString::fromLatin1(p.djtype));
        const QString key = u":t"_s + QString::fromLatin1(p.djtype);
        resets << column + u" = 0"_s;
        sums << u"sum(case when m.djtype = "_s + key + u" then coalesce(d.sl, 0) else 0 end) as "_s + column;
        sets << column + u" = s."_s + column;
        types.push_back({key, QString::fromLatin1(p.djtype)});
    }
    conn.exec(u"update bala set "_s + resets.join(u", "_s));
    conn.exec(u"update bala set "_s + sets.join(u", "_s) + u" from (select d.spno, "_s + sums.join(u", "_s) +
                  u" from djm m join djd d on d.pid = m.pid group by d.spno) s where bala.spno = s.spno"_s,
              types);
}

void TidyStockBalance(Connection& conn)
{
    Transaction tx(conn);
    EnsureBalaRows(tx);
    RebuildBalaMovements(tx);
    tx.commit();
}
