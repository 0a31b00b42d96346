// Selecting a category of the goods list: the list of its 20,000 goods with
// their names and style flags, against the record set opening the same bound
// statement alone. On a copy of the generated database whose 200,000 goods are
// spread over ten categories of 250 styles each.
#include "Generator.h"
#include "LargeShop.h"

#include "core/Db.h"
#include "core/RecordSet.h"
#include "masterdata/GoodsList.h"


#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCategory = u"93"_s;

QString spreadCopy()
{
    static QString path;
    if (path.isEmpty()) {
        path = Generator::freshCopy(u"_goodslist"_s);
        Connection conn;
        conn.open(path);
        Transaction tx(conn);
        for (int t = 0; t < 10; ++t) {
            conn.exec(u"insert into goodstype (typeno, typename, groupid) values (:no, :name, 0)"_s,
                      {{u":no"_s, u"9%1"_s.arg(t)}, {u":name"_s, u"类别%1"_s.arg(t)}});
        }
        // Styles are K + (10000 + n): style n goes to category 9 + (n mod 10).
        conn.exec(u"update goods set typeno = '9' || ((cast(substr(spmodal, 2) as integer) - 10000) % 10)"_s);
        tx.commit();
    }
    return path;
}

void BM_GoodsList_SelectFlagsCurrent(benchmark::State& state)
{
    Connection conn;
    conn.open(spreadCopy());
    GoodsList list(conn);
    list.open(kCategory);  // brings the stored flags up to date
    for (auto _ : state) {
        list.open(kCategory);
        benchmark::DoNotOptimize(list.qry.loadedCount());
    }
    state.counters["rows"] = list.qry.recordCount();
}
BENCHMARK(BM_GoodsList_SelectFlagsCurrent)->Unit(benchmark::kMillisecond);

void BM_GoodsList_SelectEveryFlagWritten(benchmark::State& state)
{
    Connection conn;
    conn.open(spreadCopy());
    GoodsList list(conn);
    for (auto _ : state) {
        state.PauseTiming();
        conn.exec(u"update goods set fontflag = null, lineflag = null where typeno = :t"_s, {{u":t"_s, kCategory}});
        state.ResumeTiming();
        list.open(kCategory);
        benchmark::DoNotOptimize(list.qry.loadedCount());
    }
    state.counters["rows"] = list.qry.recordCount();
}
BENCHMARK(BM_GoodsList_SelectEveryFlagWritten)->Unit(benchmark::kMillisecond);

// The root of the tree: every goods item, flags current, to the cells of the
// first screen.
void allGoodsFirstScreen(benchmark::State& state, const QString& path)
{
    Connection conn;
    conn.open(path);
    GoodsList list(conn);
    list.open(QString());  // brings the stored flags up to date
    const QStringList shown = {u"spno"_s, u"spname"_s, u"spmodal"_s, u"_colorname"_s, u"_sizename"_s,
                               u"_typename"_s, u"lsprice"_s, u"fontflag"_s, u"lineflag"_s};
    for (auto _ : state) {
        list.open(QString());
        for (int row = 0; row < 30; ++row) {
            for (const QString& field : shown) {
                benchmark::DoNotOptimize(list.qry.valueAt(row, field));
            }
        }
    }
    state.counters["rows"] = list.qry.recordCount();
}

// On the 200,000 goods spread over ten categories.
void BM_GoodsList_AllGoodsFirstScreen(benchmark::State& state)
{
    allGoodsFirstScreen(state, spreadCopy());
}
BENCHMARK(BM_GoodsList_AllGoodsFirstScreen)->Unit(benchmark::kMillisecond);

// At the large shop's database of many goods, on a copy whose flags the list
// has written once.
void writeFlags(const QString& path)
{
    Connection conn;
    conn.open(path);
    GoodsList(conn).open(QString());
}

void BM_Lists_GoodsListAllGoods(benchmark::State& state)
{
    static const QString path = LargeShop::derived(LargeShop::listPath(), u"goodsflags1"_s, writeFlags);
    allGoodsFirstScreen(state, path);
}
LARGE_JOB(Lists_GoodsListAllGoods, (LargeShop::Bound{.seconds = 0.15}));

// The same list read on to its last row, as it is while the program is idle:
// how long its one statement stays open when nothing else runs meanwhile.
void BM_Lists_GoodsListReadToTheEnd(benchmark::State& state)
{
    static const QString path = LargeShop::derived(LargeShop::listPath(), u"goodsflags1"_s, writeFlags);
    Connection conn;
    conn.open(path);
    GoodsList list(conn);
    list.open(QString());
    for (auto _ : state) {
        list.open(QString());
        list.qry.fetchAll();
    }
    state.counters["rows"] = list.qry.recordCount();
}
LARGE_JOB(Lists_GoodsListReadToTheEnd, LargeShop::kReference);

void BM_GoodsList_OpenStatementAlone(benchmark::State& state)
{
    Connection conn;
    conn.open(spreadCopy());
    const ListQuery q = goodsOfCategory(kCategory);
    RecordSet rs(&conn);
    rs.setSql(q.sql);
    for (const auto& [name, value] : q.params) {
        rs.setParam(name, value);
    }
    for (auto _ : state) {
        rs.open();
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.counters["rows"] = rs.recordCount();
}
BENCHMARK(BM_GoodsList_OpenStatementAlone)->Unit(benchmark::kMillisecond);

}  // namespace
