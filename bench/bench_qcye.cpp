// The opening balances page on the generated database: from opening the page
// until its grid holds every bala row with the goods columns, against the bare
// joined statement stepped through Query reading every column.
#include "Generator.h"
#include "ReadAll.h"

#include "core/MainDM.h"
#include "stock/ui/TfrmQcye.h"
#include "widgets/DbGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void BM_Qcye_OpenPage(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(Generator::ensureDatabase());
    int rows = 0;
    for (auto _ : state) {
        auto page = std::make_unique<TfrmQcye>();
        benchmark::DoNotOptimize(page->grid->cellText(0, 1));
        rows = page->book.qry.recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Qcye_OpenPage)->Unit(benchmark::kMillisecond);

void BM_Qcye_BareStatement(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    qint64 rows = 0;
    for (auto _ : state) {
        rows = readAll(conn,
                       u"select b.spno, b.qcsl, b.qcje, b.pccode, g.spname, g.spmodal, g.spdw, g.barcode "
                       "from bala b left join goods g on b.spno = g.spno order by b.spno"_s,
                       {});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Qcye_BareStatement)->Unit(benchmark::kMillisecond);

}  // namespace
