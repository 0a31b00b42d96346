// Month-end and the reports over a period at the large shop: the cost of the
// last full month by each method, also where no position is kept yet (beside
// the set-based statements over every line), the stock movement and cost
// report of that month (for every goods, and for a category, a brand and one
// goods item), the sales summary per goods and the gross margin
// report of the last year, and the stock tidy-up. Writers run inside a
// transaction that is rolled back, so every run starts from the same file.
// The file has no statistics, as a shop's file has none.
//
// They run on a copy of the shop prepared as a shop that does its month-end:
// receipt lines carry their inprice and batch code as a saved purchase receipt
// does, bala rows their opening batch code, each sale line the batch of a
// receipt line of its goods, and every month before the measured one is costed
// (weighted average) and recorded.
#include "CostBounds.h"
#include "LargeShop.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/DbSetup.h"
#include "core/DjStore.h"
#include "core/RecordSet.h"
#include "reports/RetailQueries.h"
#include "stock/CostCalc.h"
#include "stock/MarginReport.h"
#include "stock/StockCostReport.h"

#include <QDate>

#include <cstdio>
#include <tuple>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The last full month before today (the generated documents end yesterday).
CostPeriod measuredMonth()
{
    return CostPeriodOf(QDate::currentDate().addMonths(-1));
}

void prepareMonthEnd(const QString& path)
{
    Connection conn;
    conn.open(path);
    Generator::addBatchCodes(conn);
    SetParam(conn, u"CBTYPE"_s, u"0"_s);
    const CostPeriod last = measuredMonth();
    for (CostPeriod p = NextCostPeriod(conn); p.sdt < last.sdt; p = NextCostPeriod(conn)) {
        std::fprintf(stderr, "costing %s\n", qPrintable(p.sdt.toString(u"yyyy-MM"_s)));
        const CostCalcOutcome r = RunCostCalc(conn, p.sdt, p.edt);
        if (!r.ok) {
            throw std::runtime_error("month-end of " + p.sdt.toString(u"yyyy-MM"_s).toStdString() +
                                     " failed: " + r.error.toStdString());
        }
    }
    conn.exec(u"pragma wal_checkpoint(truncate)"_s);
}

// Raised whenever prepareMonthEnd changes.
QString monthEndShop()
{
    static const QString path = LargeShop::derived(LargeShop::shopPath(), u"monthend2"_s, prepareMonthEnd);
    return path;
}

// Runs work on the month-end shop once per iteration, inside a transaction
// that is rolled back outside the timing.
template <typename Work>
void rolledBack(benchmark::State& state, Work work)
{
    Connection conn;
    conn.open(monthEndShop());
    for (auto _ : state) {
        Transaction tx(conn);
        work(conn, tx);
        state.PauseTiming();
        tx.rollback();
        state.ResumeTiming();
    }
}

// The month's whole calculation by a method (CBTYPE), as the month-end runs it
// before recording the month and committing.
void costMonth(benchmark::State& state, const QString& method)
{
    const CostPeriod p = measuredMonth();
    rolledBack(state, [&](Connection&, Transaction& tx) { CalcCostMonth(tx, method, p.sdt, p.edt); });
}

void BM_CostMonth_WeightedAvg(benchmark::State& state)
{
    costMonth(state, u"0"_s);
}
LARGE_JOB(CostMonth_WeightedAvg, (LargeShop::Bound{.seconds = 2, .relativeTo = "CostMonth_MonthOnly", .ratio = 2}));

// What any weighted average of the month must do whatever the history: every
// goods row's cost columns written once, the month's receipts summed into them,
// and each issue line of the month read and its cost written, as set-based
// statements.
void BM_CostMonth_MonthOnly(benchmark::State& state)
{
    const CostPeriod p = measuredMonth();
    const Params period{{u":sdt"_s, p.sdt.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s},
                        {u":edt"_s, p.edt.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s}};
    rolledBack(state, [&](Connection& conn, Transaction&) {
        conn.exec(u"update goods set cbsl = 0, cbje = 0"_s);
        conn.exec(
            u"update goods set cbsl = s.sl, cbje = s.je from (select d.spno, sum(coalesce(d.sl, 0)) as sl, "
            "sum(coalesce(d.je, 0)) as je from djm m join djd d on d.pid = m.pid "
            "where m.djtype in ('101', '102') and m.djdate between :sdt and :edt group by d.spno) s "
            "where goods.spno = s.spno"_s,
            period);
        costMonthIssues(conn, period);
    });
}
LARGE_JOB(CostMonth_MonthOnly, LargeShop::kReference);

// The month's whole calculation where no position is kept yet: the first
// month-end after the upgrade, after a restore, or after the tables and
// triggers of the kept positions were made again. They are emptied outside the
// timing, inside the transaction that is rolled back.
void costMonthWithoutKeptPositions(benchmark::State& state, const QString& method)
{
    const CostPeriod p = measuredMonth();
    rolledBack(state, [&](Connection& conn, Transaction& tx) {
        state.PauseTiming();
        DbSetup::dropSchemaAdditions(conn);
        DbSetup::ensureSchemaAdditions(conn);
        state.ResumeTiming();
        CalcCostMonth(tx, method, p.sdt, p.edt);
    });
}

void BM_CostMonth_WeightedAvg_NoKeptPositions(benchmark::State& state)
{
    costMonthWithoutKeptPositions(state, u"0"_s);
}
LARGE_JOB(CostMonth_WeightedAvg_NoKeptPositions,
          (LargeShop::Bound{.relativeTo = "CostMonth_EveryLineSetBased", .ratio = 1}));

void BM_CostMonth_ByBatch_NoKeptPositions(benchmark::State& state)
{
    costMonthWithoutKeptPositions(state, u"2"_s);
}
LARGE_JOB(CostMonth_ByBatch_NoKeptPositions,
          (LargeShop::Bound{.relativeTo = "CostMonth_EveryLineSetBased", .ratio = 1}));

// The weighted average as set-based statements over every line (CostBounds.h).
void BM_CostMonth_EveryLineSetBased(benchmark::State& state)
{
    const CostPeriod p = measuredMonth();
    const Params period{{u":sdt"_s, p.sdt.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s},
                        {u":edt"_s, p.edt.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s}};
    rolledBack(state, [&](Connection& conn, Transaction&) { costMonthEveryLineSetBased(conn, period); });
}
LARGE_JOB(CostMonth_EveryLineSetBased, LargeShop::kReference);

void BM_CostMonth_Fifo(benchmark::State& state)
{
    costMonth(state, u"1"_s);
}
LARGE_JOB(CostMonth_Fifo, (LargeShop::Bound{.seconds = 3}));

void BM_CostMonth_ByBatch(benchmark::State& state)
{
    costMonth(state, u"2"_s);
}
LARGE_JOB(CostMonth_ByBatch, (LargeShop::Bound{.seconds = 2}));

// The stock movement and cost report of the measured month, into the record
// set its page shows.
void BM_KcSumCb_OneMonth(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    const CostPeriod p = measuredMonth();
    const CostReportFilter f{QDateTime(p.sdt, QTime(0, 0, 0)), QDateTime(p.edt, QTime(23, 59, 59)), {}, {}};
    RecordSet tmp;
    for (auto _ : state) {
        buildKcSumCb(conn, tmp, f, [](int pos, int max) { benchmark::DoNotOptimize(pos + max); });
    }
    state.counters["rows"] = tmp.recordCount();
}
LARGE_JOB(KcSumCb_OneMonth, (LargeShop::Bound{.seconds = 2}));

// The same report for the goods of one category or one brand.
void kcSumCbFiltered(benchmark::State& state, Connection& conn, const QString& typeNo, const QString& brandNo)
{
    const CostPeriod p = measuredMonth();
    const CostReportFilter f{QDateTime(p.sdt, QTime(0, 0, 0)), QDateTime(p.edt, QTime(23, 59, 59)), typeNo,
                             brandNo};
    RecordSet tmp;
    for (auto _ : state) {
        buildKcSumCb(conn, tmp, f, [](int pos, int max) { benchmark::DoNotOptimize(pos + max); });
    }
    state.counters["rows"] = tmp.recordCount();
}

// A leaf category: 2,560 of the 50,000 goods.
void BM_KcSumCb_OneMonthCategory(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    kcSumCbFiltered(state, conn, u"0101"_s, {});
}
LARGE_JOB(KcSumCb_OneMonthCategory, (LargeShop::Bound{.seconds = 2}));

// A brand: 5,040 of the 50,000 goods.
void BM_KcSumCb_OneMonthBrand(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    kcSumCbFiltered(state, conn, {}, u"01"_s);
}
LARGE_JOB(KcSumCb_OneMonthBrand, (LargeShop::Bound{.seconds = 2}));

// A category that holds one goods item with five years of lines: the shop's
// top-level categories hold none of their own, so one item is filed under
// one, inside a transaction that is rolled back afterwards.
void BM_KcSumCb_OneMonthOneGoods(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    Transaction tx(conn);
    conn.exec(u"update goods set typeno = '01' where spno = 'K0100000000'"_s);
    kcSumCbFiltered(state, conn, u"01"_s, {});
    tx.rollback();
}
LARGE_JOB(KcSumCb_OneMonthOneGoods, (LargeShop::Bound{.seconds = 2}));

// The year up to yesterday, as the summary pages would be asked for it.
QPair<QDateTime, QDateTime> lastYear()
{
    const QDate today = QDate::currentDate();
    return {QDateTime(today.addYears(-1), QTime(0, 0, 0)), QDateTime(today.addDays(-1), QTime(23, 59, 59))};
}

void BM_LsspSum_OneYear(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    RecordSet rs(&conn);
    RetailFilter f;
    std::tie(f.sdt, f.edt) = lastYear();
    for (auto _ : state) {
        setLsspSum(rs, f);
        rs.open();
    }
    state.counters["rows"] = rs.recordCount();
}
LARGE_JOB(LsspSum_OneYear, (LargeShop::Bound{.seconds = 2.5}));

void BM_SpMlb_OneYear(benchmark::State& state)
{
    Connection conn;
    conn.open(monthEndShop());
    RecordSet tmp;
    const auto [sdt, edt] = lastYear();
    const CostReportFilter f{sdt, edt, {}, {}};
    for (auto _ : state) {
        buildSpMlb(conn, tmp, f);
    }
    state.counters["rows"] = tmp.recordCount();
}
LARGE_JOB(SpMlb_OneYear, (LargeShop::Bound{.seconds = 2.5}));

void BM_StockTidyUp(benchmark::State& state)
{
    rolledBack(state, [](Connection&, Transaction& tx) { TidyStockBalance(tx); });
}
LARGE_JOB(StockTidyUp, (LargeShop::Bound{.seconds = 15, .relativeTo = "StockTidyUp_BestSetBased", .ratio = 1.2}));

// The best set-based form of the tidy-up's sums (CostBounds.h).
void BM_StockTidyUp_BestSetBased(benchmark::State& state)
{
    rolledBack(state, [](Connection& conn, Transaction&) { tidyUpSumsSetBased(conn); });
}
LARGE_JOB(StockTidyUp_BestSetBased, LargeShop::kReference);

}  // namespace
