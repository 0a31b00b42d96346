// The retail bill query and the stock query on the generated database: from
// "查询" until the page's grid holds the rows with their footer totals (and, on
// the bill query, the first bill's lines and payments), against the bare
// statement stepped through Query reading every column.
#include "Generator.h"
#include "ReadAll.h"
#include "ReadAll.h"

#include "core/MainDM.h"
#include "reports/ui/TfrmDjLsQry.h"
#include "stock/ui/TfrmKcQry.h"
#include "widgets/DbGrid.h"

#include <QDate>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The last full month before today, the newest the generator fills completely.
QPair<QDateTime, QDateTime> lastFullMonth()
{
    // Going back one month and then to day 1 gives the first of the previous month; in January
    // addMonths takes it to December of the year before.
    const QDate first = QDate::currentDate().addMonths(-1);
    const QDate start(first.year(), first.month(), 1);
    // The end is the last day of that month at 23:59:59, found as one month after the start less a
    // day, so a 30-day month ends on day 30 and February on its 28th or 29th.
    return {QDateTime(start, QTime(0, 0, 0)), QDateTime(start.addMonths(1).addDays(-1), QTime(23, 59, 59))};
}

void BM_DjLsQry_Page(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(Generator::ensureDatabase());
    TfrmDjLsQry page;
    const auto [sdt, edt] = lastFullMonth();
    // The dates are set once; each iteration only presses the query button again over the same
    // range.
    page.edtSDT->setDate(sdt.date());
    page.edtEDT->setDate(edt.date());
    for (auto _ : state) {
        page.btnQueryClick();
        // Reading the footer and both detail grids keeps the work that fills them inside the timed
        // loop.
        benchmark::DoNotOptimize(page.grid->footerText(2));
        benchmark::DoNotOptimize(page.gridD->dataSet()->recordCount());
        benchmark::DoNotOptimize(page.gridSk->dataSet()->recordCount());
    }
    // The bills the last query found, for comparison with the bare statement's row count.
    state.counters["bills"] = page.qryM->recordCount();
}
BENCHMARK(BM_DjLsQry_Page)->Unit(benchmark::kMillisecond);

void BM_DjLsQry_BareStatement(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const auto [sdt, edt] = lastFullMonth();
    qint64 rows = 0;
    for (auto _ : state) {
        // The same date bounds as the page, bound as parameters, with every column of the master
        // table read.
        rows = readAll(conn,
                       u"select * from djm m where djdate between :sdt and :edt and djtype ='203' "
                       "order by djdate,pid"_s,
                       {{u":sdt"_s, sdt}, {u":edt"_s, edt}});
    }
    state.counters["bills"] = static_cast<double>(rows);
}
BENCHMARK(BM_DjLsQry_BareStatement)->Unit(benchmark::kMillisecond);

void BM_KcQry_Page(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(Generator::ensureDatabase());
    TfrmKcQry page;
    for (auto _ : state) {
        page.btnQueryClick();
        // Reading a cell of the first row makes the iteration depend on the grid being filled.
        benchmark::DoNotOptimize(page.grid->cellText(0, 11));
    }
    state.counters["rows"] = page.qryM->recordCount();
}
BENCHMARK(BM_KcQry_Page)->Unit(benchmark::kMillisecond);

void BM_KcQry_BareStatement(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    qint64 rows = 0;
    for (auto _ : state) {
        // The closing quantity adds the opening, purchase and stocktake quantities and takes away
        // retail sales, with an empty value counted as 0; for example 5, empty, 0 and 2 give 3.
        rows = readAll(conn,
                       u"select g.typeno,t.typename,b.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,"
                       "b.qcsl,b.grsl,b.pdsl,b.lssl,"
                       "coalesce(b.qcsl,0)+coalesce(b.grsl,0)+coalesce(b.pdsl,0)-coalesce(b.lssl,0) as qmsl"
                       " from (((bala b inner join goods g on b.spno=g.spno)"
                       " left join goodstype t on g.typeno=t.typeno)"
                       " left join colors c on g.colorno=c.colorno)"
                       " left join sizes s on g.sizeno=s.sizeno where 1=1 order by g.typeno,b.spno"_s,
                       {});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_KcQry_BareStatement)->Unit(benchmark::kMillisecond);

}  // namespace
