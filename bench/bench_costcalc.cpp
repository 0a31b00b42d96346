// The month-end cost calculation and the stock tidy-up on the generated
// database, each against a set-based lower bound measured the same way: every
// iteration runs inside a transaction that is rolled back, so the files stay as
// they were.
//
// The weighted average and the tidy-up run on the generated file. First in
// first out and by batch run on a copy where receipt lines carry their inprice
// and batch code as a saved purchase receipt does, bala rows their opening
// batch code, and each sale line the batch of a receipt line of its goods, so
// the look-ups really run.
#include "CostBounds.h"
#include "Generator.h"

#include "core/Db.h"
#include "core/DjStore.h"
#include "stock/CostCalc.h"

#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The last full month before today (the generator's documents end yesterday).
CostPeriod lastFullMonth()
{
    return CostPeriodOf(QDate::currentDate().addMonths(-1));
}

Params monthParams(const CostPeriod& p)
{
    return {{u":sdt"_s, p.sdt.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s},
            {u":edt"_s, p.edt.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s}};
}

QString costedCopy()
{
    static QString path;
    if (!path.isEmpty()) {
        return path;
    }
    const QString source = Generator::ensureDatabase();
    const QString target = QString(source).replace(u".mdb"_s, u"_costed.mdb"_s);
    if (!QFile::exists(target)) {
        const QString building = target + u".new"_s;
        QFile::remove(building);
        QFile::copy(source, building);
        {
            Connection conn;
            conn.open(building);
            Generator::addBatchCodes(conn);
            conn.exec(u"pragma wal_checkpoint(truncate)"_s);
        }
        QFile::remove(building + u"-wal"_s);
        QFile::remove(building + u"-shm"_s);
        QFile::rename(building, target);
    }
    path = target;
    return path;
}

QString databaseFor(int which)
{
    return which == 0 ? Generator::ensureDatabase() : costedCopy();
}

// What any weighted average has to do, as three set-based statements.
void lowerBound(Connection& conn, const CostPeriod& p)
{
    const Params period = monthParams(p);
    conn.exec(u"update goods set cbsl = 0, cbje = 0"_s);
    conn.exec(
        u"update goods set cbsl = s.sl, cbje = s.je from (select spno, sum(sl) as sl, sum(je) as je from ("
        "select spno, coalesce(qcsl, 0) as sl, coalesce(qcje, 0) as je from bala "
        "union all select d.spno, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.sl, 0) else 0 - coalesce(d.sl, 0) end, "
        "case when m.djtype in ('101', '102', '501') then coalesce(d.je, 0) else 0 - coalesce(d.cbje, 0) end "
        "from djm m join djd d on d.pid = m.pid "
        "where m.djtype in ('101', '102', '501', '201', '202', '203') and m.djdate < :sdt "
        "union all select d.spno, coalesce(d.sl, 0), coalesce(d.je, 0) from djm m join djd d on d.pid = "
        "m.pid "
        "where m.djtype in ('101', '102') and m.djdate between :sdt and :edt"
        ") x group by spno) s where goods.spno = s.spno"_s,
        period);
    costMonthIssues(conn, period);
}

void BM_CostCalc_LowerBound(benchmark::State& state)
{
    Connection conn;
    conn.open(databaseFor(static_cast<int>(state.range(0))));
    const CostPeriod p = lastFullMonth();
    for (auto _ : state) {
        Transaction tx(conn);
        lowerBound(conn, p);
        tx.rollback();
    }
}
BENCHMARK(BM_CostCalc_LowerBound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

template <void (*Method)(Transaction&, const QDate&, const QDate&)>
void runMethod(benchmark::State& state)
{
    Connection conn;
    conn.open(databaseFor(static_cast<int>(state.range(0))));
    const CostPeriod p = lastFullMonth();
    for (auto _ : state) {
        Transaction tx(conn);
        Method(tx, p.sdt, p.edt);
        tx.rollback();
    }
}

void BM_CostCalc_WeightedAvg(benchmark::State& state)
{
    runMethod<CalcCostWeightedAvg>(state);
}
BENCHMARK(BM_CostCalc_WeightedAvg)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CostCalc_Fifo(benchmark::State& state)
{
    runMethod<CalcCostFifo>(state);
}
BENCHMARK(BM_CostCalc_Fifo)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CostCalc_ByBatch(benchmark::State& state)
{
    runMethod<CalcCostByBatch>(state);
}
BENCHMARK(BM_CostCalc_ByBatch)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The tidy-up's work against the bare insert-select of the per-goods sums by
// type into an empty table with bala's key and movement columns.
void BM_StockTidyUp(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    for (auto _ : state) {
        Transaction tx(conn);
        TidyStockBalance(tx);
        tx.rollback();
    }
}
BENCHMARK(BM_StockTidyUp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StockTidyUp_LowerBound(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    for (auto _ : state) {
        Transaction tx(conn);
        tidyUpSumsSetBased(conn);
        tx.rollback();
    }
}
BENCHMARK(BM_StockTidyUp_LowerBound)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
