// The stock cost analysis for the last full month and the margin report for
// the year on the generated database, built into the record set the page shows,
// against their bare statements read into memory through Query.
#include "Generator.h"
#include "ReadAll.h"

#include "core/Db.h"
#include "core/RecordSet.h"
#include "stock/MarginReport.h"
#include "stock/StockCostReport.h"

#include <QDate>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Runs from the first day of the previous month at 00:00:00 to that month's last day at 23:59:59,
// found as a month after the start less one day. For a previous month of 30 days, that is day 1 to
// day 30; the two trailing members stay empty.
CostReportFilter lastFullMonth()
{
    const QDate first = QDate::currentDate().addMonths(-1);
    const QDate start(first.year(), first.month(), 1);
    return {QDateTime(start, QTime(0, 0, 0)), QDateTime(start.addMonths(1).addDays(-1), QTime(23, 59, 59)), {}, {}};
}

// Covers this day one year back at 00:00:00 through the end of today, so it spans a year and a day
// of dates.
CostReportFilter lastYear()
{
    const QDate today = QDate::currentDate();
    return {QDateTime(today.addYears(-1), QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)), {}, {}};
}


// %1 takes the date condition. Lines are summed per goods item and document type for quantity,
// cost amount and amount, and come out ordered by those two keys.
const QString kMovements = u"select d.spno,m.djtype,sum(d.sl) as sl,sum(d.cbje) as cbje,sum(d.je) as je"
                           " from (djd d left join djm m on d.pid=m.pid) left join goods g on d.spno=g.spno"
                           " where %1 group by d.spno,m.djtype order by d.spno,m.djtype"_s;

void BM_KcSumCb_Build(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    RecordSet tmp;
    const CostReportFilter f = lastFullMonth();
    // The same record set is rebuilt each iteration. The progress callback only feeds its
    // arguments to DoNotOptimize, so reporting progress stays in the timing.
    for (auto _ : state) {
        buildKcSumCb(conn, tmp, f, [](int pos, int max) { benchmark::DoNotOptimize(pos + max); });
    }
    // Holds the size of the set from the last build.
    state.counters["rows"] = tmp.recordCount();
}
BENCHMARK(BM_KcSumCb_Build)->Unit(benchmark::kMillisecond);

void BM_KcSumCb_BareStatements(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const CostReportFilter f = lastFullMonth();
    qint64 rows = 0;
    // Reads the four result sets the build draws on: opening balances per goods item from bala,
    // movements before the period, movements inside it, and each goods item's description with its
    // type, colour and size.
    for (auto _ : state) {
        // The first read assigns and the rest add, so the counter ends as the total of the last
        // iteration alone.
        rows = readAll(conn,
                       u"select b.spno,sum(b.qcsl) as sl,sum(b.qcje) as je from bala b"
                       " left join goods g on b.spno=g.spno where 1=1 group by b.spno order by b.spno"_s,
                       {});
        rows += readAll(conn, kMovements.arg(u"m.djdate<:sdt"_s), {{u":sdt"_s, f.sdt}});
        // Both ends are inclusive here, while the earlier read takes only dates strictly before
        // the start, so no document is counted twice.
        rows += readAll(conn, kMovements.arg(u"m.djdate>=:sdt and m.djdate<=:edt"_s),
                        {{u":sdt"_s, f.sdt}, {u":edt"_s, f.edt}});
        rows += readAll(conn,
                        u"select g.spno,g.spname,g.spmodal,g.spdw,t.typename,colorname,sizename"
                        " from ((goods g inner join goodstype t on g.typeno=t.typeno)"
                        " left join colors c on g.colorno=c.colorno)"
                        " left join sizes s on g.sizeno=s.sizeno where 1=1"_s,
                        {});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_KcSumCb_BareStatements)->Unit(benchmark::kMillisecond);

void BM_SpMlb_Build(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    RecordSet tmp;
    const CostReportFilter f = lastYear();
    for (auto _ : state) {
        buildSpMlb(conn, tmp, f);
    }
    state.counters["rows"] = tmp.recordCount();
}
BENCHMARK(BM_SpMlb_Build)->Unit(benchmark::kMillisecond);

void BM_SpMlb_BareStatement(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const CostReportFilter f = lastYear();
    qint64 rows = 0;
    for (auto _ : state) {
        // Takes only document types 201, 202 and 203 between the inclusive bounds, grouped per
        // goods item with its description.
        rows = readAll(conn,
                       u"select d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,"
                       "sum(d.sl) as sl,sum(d.je) as xsje,sum(d.cbje) as cbje"
                       " from (((djm m inner join djd d on m.pid=d.pid)"
                       " inner join goods g on d.spno=g.spno)"
                       " left join colors c on g.colorno=c.colorno)"
                       " left join sizes s on g.sizeno=s.sizeno"
                       " where m.djdate between :sdt and :edt and m.djtype in ('201','202','203')"
                       " group by d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename"_s,
                       {{u":sdt"_s, f.sdt}, {u":edt"_s, f.edt}});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SpMlb_BareStatement)->Unit(benchmark::kMillisecond);

}  // namespace
