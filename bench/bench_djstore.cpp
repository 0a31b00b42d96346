// Posting a document to the stock balance and reading stock on hand, against the
// bare statements those procedures run, on the generated database. Everything
// runs inside a transaction that is rolled back, so the generated file stays as
// it was.
#include "Generator.h"

#include "core/Db.h"
#include "core/DjStore.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A purchase receipt of the generator: 20 lines, every goods item with a bala row.
int receiptPid(Connection& conn)
{
    return conn.scalar(u"select max(pid) from djm where djtype = '101'"_s).toInt();
}

QString goodsOf(int i)
{
    return Generator::goodsCode(i % 2500, i % 10, i % 8);
}

void BM_DjStore_PostBala(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const int pid = receiptPid(conn);
    Transaction tx(conn);
    for (auto _ : state) {
        PostBala(tx, pid, 2);
    }
    tx.rollback();
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_DjStore_PostBala);

// The statements PostBala runs for a document whose goods all have a bala row,
// straight through QSqlQuery.
void BM_DjStore_PostBalaBareSql(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const int pid = receiptPid(conn);
    Transaction tx(conn);
    const QSqlDatabase db = conn.database();
    for (auto _ : state) {
        QSqlQuery m(db);
        m.setForwardOnly(true);
        m.prepare(u"select djtype from djm where pid = :pid"_s);
        m.bindValue(u":pid"_s, pid);
        m.exec();
        m.next();
        benchmark::DoNotOptimize(m.value(0));
        m.finish();
        QSqlQuery d(db);
        d.setForwardOnly(true);
        d.prepare(u"select spno, sl from djd where pid = :pid order by xh"_s);
        d.bindValue(u":pid"_s, pid);
        d.exec();
        QSqlQuery u(db);
        u.prepare(u"update bala set grsl = coalesce(grsl, 0) + :sl where spno = :spno"_s);
        while (d.next()) {
            u.bindValue(u":sl"_s, d.value(1).toDouble());
            u.bindValue(u":spno"_s, d.value(0).toString());
            u.exec();
            benchmark::DoNotOptimize(u.numRowsAffected());
        }
        d.finish();
    }
    tx.rollback();
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_DjStore_PostBalaBareSql);

void BM_DjStore_GetStockQty(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetStockQty(conn, goodsOf(i++)));
    }
}
BENCHMARK(BM_DjStore_GetStockQty);

// The statement GetStockQty runs, straight through QSqlQuery.
void BM_DjStore_GetStockQtyBareSql(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    const QSqlDatabase db = conn.database();
    int i = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(u"select qcsl, grsl, fgsl, pdsl, xssl, fxsl, lssl from bala where spno = :spno"_s);
        q.bindValue(u":spno"_s, goodsOf(i++));
        q.exec();
        double qty = 0;
        if (q.next()) {
            qty = q.value(0).toDouble() + q.value(1).toDouble() + q.value(2).toDouble() +
                  q.value(3).toDouble() - q.value(4).toDouble() - q.value(5).toDouble() -
                  q.value(6).toDouble();
        }
        benchmark::DoNotOptimize(qty);
    }
}
BENCHMARK(BM_DjStore_GetStockQtyBareSql);

// The same statement prepared once and only re-executed: the floor of any
// per-call look-up.
void BM_DjStore_GetStockQtyPreparedOnce(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    q.prepare(u"select qcsl, grsl, fgsl, pdsl, xssl, fxsl, lssl from bala where spno = :spno"_s);
    int i = 0;
    for (auto _ : state) {
        q.bindValue(u":spno"_s, goodsOf(i++));
        q.exec();
        double qty = 0;
        if (q.next()) {
            qty = q.value(0).toDouble() + q.value(1).toDouble() + q.value(2).toDouble() +
                  q.value(3).toDouble() - q.value(4).toDouble() - q.value(5).toDouble() -
                  q.value(6).toDouble();
        }
        benchmark::DoNotOptimize(qty);
        q.finish();
    }
}
BENCHMARK(BM_DjStore_GetStockQtyPreparedOnce);

}  // namespace
