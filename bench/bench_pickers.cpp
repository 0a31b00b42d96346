// The goods picker's list on the generated 200,000 goods: what one keystroke in
// its search field costs (statement and rows read into the list), for a typed
// part of a style number and for a first single character, and what the root of
// its category tree (every goods item) costs.
#include "Generator.h"
#include "LargeShop.h"

#include "core/Db.h"
#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kStyles = 2500;

void openList(RecordSet& rs, const ListQuery& q)
{
    rs.close();
    rs.setSql(q.sql);
    rs.clearParams();
    for (const auto& [name, value] : q.params) {
        rs.setParam(name, value);
    }
    rs.open();
}

void runSearch(benchmark::State& state, QString (*textOf)(int))
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    RecordSet rs(&conn);
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        openList(rs, PickerQueries::goodsSearch(textOf(i++)));
        rows += rs.recordCount();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// "K01" + four digits of the style: the four digits are the part typed.
QString stylePart(int i)
{
    return Generator::styleCode((i * 37) % kStyles).mid(3, 4);
}

// The first key of a search: one character, matching many rows.
QString firstKey(int i)
{
    return QString(QLatin1Char('A' + i % 26));
}

void BM_GoodsPicker_SearchStylePart(benchmark::State& state)
{
    runSearch(state, stylePart);
}
BENCHMARK(BM_GoodsPicker_SearchStylePart)->Unit(benchmark::kMillisecond);

void BM_GoodsPicker_SearchFirstKey(benchmark::State& state)
{
    runSearch(state, firstKey);
}
BENCHMARK(BM_GoodsPicker_SearchFirstKey)->Unit(benchmark::kMillisecond);

void BM_GoodsPicker_AllCategories(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    RecordSet rs(&conn);
    for (auto _ : state) {
        openList(rs, PickerQueries::goodsByType(QString()));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(BM_GoodsPicker_AllCategories)->Unit(benchmark::kMillisecond);

// The same list as the picker reads it, on demand, to its first screen: the
// first page of rows and the cells of the rows a screen shows.
void allCategoriesFirstScreen(benchmark::State& state, const QString& path)
{
    Connection conn;
    conn.open(path);
    RecordSet rs(&conn);
    rs.setFetchOnDemand(100);
    const QStringList shown = {QStringLiteral("spno"), QStringLiteral("spname"), QStringLiteral("spmodal"),
                               QStringLiteral("colorname"), QStringLiteral("sizename"), QStringLiteral("lsprice")};
    for (auto _ : state) {
        openList(rs, PickerQueries::goodsByType(QString()));
        for (int row = 0; row < 30; ++row) {
            for (const QString& field : shown) {
                benchmark::DoNotOptimize(rs.valueAt(row, field));
            }
        }
    }
    state.counters["rows"] = rs.loadedCount();
}

void BM_GoodsPicker_AllCategoriesFirstScreen(benchmark::State& state)
{
    allCategoriesFirstScreen(state, Generator::ensureDatabase());
}

void BM_Lists_GoodsPickerAllGoods(benchmark::State& state)
{
    allCategoriesFirstScreen(state, LargeShop::listPath());
}
LARGE_JOB(Lists_GoodsPickerAllGoods, (LargeShop::Bound{.seconds = 0.15}));
BENCHMARK(BM_GoodsPicker_AllCategoriesFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace
