// Stock documents: saving a new 200-line purchase receipt or stock count through
// the document logic (the re-read of its lines and their stock included) against
// one bare transaction writing the same djm, djd, bala and djparams rows; and a
// barcode scanned into a receipt of 200 lines against the goods look-up alone.
// Saves commit, so they run on a copy of the generated database; the large
// shop's saves (make bench-large) on a copy of that shop.
#include "Generator.h"
#include "LargeShop.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/DjStore.h"
#include "core/MainDM.h"
#include "documents/DjDocument.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 200;

// A database the saves write to, and how many styles its goods have.
struct SaveShop {
    QString path;
    int styles = 0;
};

SaveShop generatedShop()
{
    static const QString path = Generator::freshCopy(u"_dj"_s);
    return {path, GeneratorSizes{}.styles};
}

SaveShop largeShop()
{
    static const QString path = Generator::freshCopy(LargeShop::shopPath(), u"_saves"_s);
    return {path, LargeShop::shopSizes().styles};
}

// 200 goods spread over the styles, a different set each round.
QString lineGoods(const SaveShop& shop, int round, int i)
{
    const int g = round * kLines + i;
    return Generator::goodsCode((g * 37) % shop.styles, g % 10, (g / 10) % 8);
}

// A new document of 200 lines, each at its goods' purchase price; a count finds
// enough of each item to leave it at 1 or more, so the stock check lets it pass.
void fillDocument(DjDocument& dj, const SaveShop& shop, int round, bool count)
{
    dj.Append();
    if (!count) {
        dj.setMaster(u"sellerno"_s, Generator::sellerCode(round % 8));
    }
    for (int i = 0; i < kLines; ++i) {
        dj.AppendLine();
        dj.qryD.setValue(u"spno"_s, lineGoods(shop, round, i));
        if (count) {
            dj.qryD.setValue(u"sl"_s, qMax(1.0, 1 - GetStockQty(dj.connection(), lineGoods(shop, round, i))));
        }
        dj.qryD.post();
    }
}

// `perIteration` saves per iteration of the benchmark, each filled outside the
// timing; `warmUp` saves before the timing, as a shop's first saves of the
// session have their statements to prepare and cost more than later ones.
void saveThroughLogic(benchmark::State& state, const SaveShop& shop, bool count, int perIteration = 1,
                      int warmUp = 0)
{
    Connection conn;
    conn.open(shop.path);
    OperName = u"admin"_s;
    conn.exec(u"update params set pvalue = :v where pcode = 'KC'"_s, {{u":v"_s, count ? u"2"_s : u"0"_s}});
    DjDocument dj(conn, count ? countConfig() : receiptConfig());
    int round = count ? 100 : 0;
    for (int w = 0; w < warmUp; ++w) {
        fillDocument(dj, shop, round++, count);
        if (!dj.Save()) {
            state.SkipWithError("a save before the timing failed");
            break;
        }
    }
    for (auto _ : state) {
        for (int n = 0; n < perIteration; ++n) {
            state.PauseTiming();
            fillDocument(dj, shop, round++, count);
            state.ResumeTiming();
            if (!dj.Save()) {
                const QString why = dj.notices().isEmpty() ? QString() : dj.notices().last().text;
                const std::string text = ("the save failed: " + why).toStdString();
                state.SkipWithError(text.c_str());
                break;
            }
        }
    }
    conn.exec(u"update params set pvalue = '0' where pcode = 'KC'"_s);
    state.SetItemsProcessed(state.iterations() * perIteration * kLines);
}

void BM_DjCg_Save200(benchmark::State& state)
{
    saveThroughLogic(state, generatedShop(), false);
}
BENCHMARK(BM_DjCg_Save200)->Unit(benchmark::kMillisecond);

void BM_DjPd_Save200Kc2(benchmark::State& state)
{
    saveThroughLogic(state, generatedShop(), true);
}
BENCHMARK(BM_DjPd_Save200Kc2)->Unit(benchmark::kMillisecond);

// The rows a save of 200 lines writes, as prepared statements in one
// transaction: the id and number drawn, the master, the numbering row, the
// lines and their bala rows (one statement each, made when missing).
void bareSaveOnce(Connection& conn, const QStringList& goods, const QList<double>& prices,
                  const QString& djtype, const QString& column)
{
    const QSqlDatabase db = conn.database();
    Transaction tx(conn);
    QSqlQuery q(db);
    q.exec(u"select max(pid) from djm"_s);
    q.next();
    int pid = q.value(0).toInt() + 1;
    q.exec(u"select max(pid) from djm2"_s);
    q.next();
    pid = qMax(pid, q.value(0).toInt() + 1);
    q.prepare(u"select prefix, len, maxno from djparams where djtype = :t"_s);
    q.bindValue(u":t"_s, djtype);
    q.exec();
    q.next();
    const int maxno = q.value(2).toInt() + 1;
    const QString djno = q.value(0).toString() + u"%1"_s.arg(maxno, q.value(1).toInt(), 10, QLatin1Char('0'));
    double hjje = 0;
    for (int i = 0; i < kLines; ++i) {
        hjje += prices[i];
    }
    q.prepare(
        u"insert into djm (pid, djtype, djno, djdate, sellerno, psn_dj, hjje) values (:pid, :t, :no, "
        "'2026-01-01 00:00:00', 'S1', 'admin', :hjje)"_s);
    q.bindValue(u":pid"_s, pid);
    q.bindValue(u":t"_s, djtype);
    q.bindValue(u":no"_s, djno);
    q.bindValue(u":hjje"_s, hjje);
    q.exec();
    q.prepare(u"update djparams set maxno = :n where djtype = :t"_s);
    q.bindValue(u":n"_s, maxno);
    q.bindValue(u":t"_s, djtype);
    q.exec();
    QSqlQuery d(db);
    d.prepare(
        u"insert into djd (pid, xh, spno, sl, price, je, zkd, inprice, pccode) values (:pid, :xh, :spno, "
        ":sl, :price, :je, 0, :price2, :pc)"_s);
    QSqlQuery b(db);
    // A goods item's first movement makes its bala row.
    b.prepare(u"insert into bala (spno, "_s + column +
              u") values (:spno, :sl) on conflict (spno) do update set "_s + column + u" = coalesce("_s +
              column + u", 0) + excluded."_s + column);
    for (int i = 0; i < kLines; ++i) {
        d.bindValue(u":pid"_s, pid);
        d.bindValue(u":xh"_s, i + 1);
        d.bindValue(u":spno"_s, goods[i]);
        d.bindValue(u":sl"_s, 1.0);
        d.bindValue(u":price"_s, prices[i]);
        d.bindValue(u":je"_s, prices[i]);
        d.bindValue(u":price2"_s, prices[i]);
        d.bindValue(u":pc"_s, djtype + djno + u"-%1"_s.arg(i + 1));
        d.exec();
        b.bindValue(u":sl"_s, 1.0);
        b.bindValue(u":spno"_s, goods[i]);
        b.exec();
    }
    tx.commit();
}

// `perIteration` saves per iteration of the benchmark, the goods and their
// prices read outside the timing; `warmUp` saves before the timing.
void bareSave(benchmark::State& state, const SaveShop& shop, const QString& djtype, const QString& column,
              int firstRound, int perIteration = 1, int warmUp = 0)
{
    Connection conn;
    conn.open(shop.path);
    int round = firstRound;
    const auto next = [&](QStringList& goods, QList<double>& prices) {
        for (int i = 0; i < kLines; ++i) {
            goods << lineGoods(shop, round, i);
            prices << conn.scalar(u"select inprice from goods where spno = :s"_s, {{u":s"_s, goods.last()}})
                          .toDouble();
        }
        ++round;
    };
    for (int w = 0; w < warmUp; ++w) {
        QStringList goods;
        QList<double> prices;
        next(goods, prices);
        bareSaveOnce(conn, goods, prices, djtype, column);
    }
    for (auto _ : state) {
        for (int n = 0; n < perIteration; ++n) {
            state.PauseTiming();
            QStringList goods;
            QList<double> prices;
            next(goods, prices);
            state.ResumeTiming();
            bareSaveOnce(conn, goods, prices, djtype, column);
        }
    }
    state.SetItemsProcessed(state.iterations() * perIteration * kLines);
}

void BM_DjCg_Save200BareSql(benchmark::State& state)
{
    bareSave(state, generatedShop(), u"101"_s, u"grsl"_s, 50);
}
BENCHMARK(BM_DjCg_Save200BareSql)->Unit(benchmark::kMillisecond);

void BM_DjPd_Save200BareSql(benchmark::State& state)
{
    bareSave(state, generatedShop(), u"302"_s, u"pdsl"_s, 150);
}
BENCHMARK(BM_DjPd_Save200BareSql)->Unit(benchmark::kMillisecond);

// The barcodes scanned, one per round.
QString scanned(int round)
{
    return Generator::barcodeOf((round * 53) % 2500, round % 10, (round / 10) % 8);
}

// A barcode into a receipt of 200 lines: the look-up, the new line with its
// goods and stock, the total; the line is taken away again outside the timing.
void BM_DjCg_ScanInto200(benchmark::State& state)
{
    Connection conn;
    conn.open(generatedShop().path);
    OperName = u"admin"_s;
    DjDocument dj(conn, receiptConfig());
    fillDocument(dj, generatedShop(), 7, false);
    int round = 0;
    for (auto _ : state) {
        QString spno;
        if (FindGoods(conn, scanned(round++), spno) == 1) {
            dj.AddGoodsLine(spno);
        }
        state.PauseTiming();
        dj.DeleteLine();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DjCg_ScanInto200)->Unit(benchmark::kMicrosecond);

void BM_DjCg_ScanFindGoodsOnly(benchmark::State& state)
{
    Connection conn;
    conn.open(generatedShop().path);
    int round = 0;
    for (auto _ : state) {
        QString spno;
        benchmark::DoNotOptimize(FindGoods(conn, scanned(round++), spno));
    }
}
BENCHMARK(BM_DjCg_ScanFindGoodsOnly)->Unit(benchmark::kMicrosecond);

// ---- the large shop (make bench-large): the same saves on a shop with years
// of documents, ten to a run after ten untimed (the first saves on a newly
// opened database cost the job that runs first more), each job beside the bare
// transaction of its kind.
constexpr int kLargeSaves = 10;

void BM_Save200_Receipt(benchmark::State& state)
{
    saveThroughLogic(state, largeShop(), false, kLargeSaves, kLargeSaves);
}
LARGE_JOB(Save200_Receipt,
          (LargeShop::Bound{.relativeTo = "Save200_ReceiptBare", .ratio = 1.3, .cpu = true}));

void BM_Save200_ReceiptBare(benchmark::State& state)
{
    bareSave(state, largeShop(), u"101"_s, u"grsl"_s, 5000, kLargeSaves, kLargeSaves);
}
LARGE_JOB(Save200_ReceiptBare, LargeShop::kReference);

void BM_Save200_Count(benchmark::State& state)
{
    saveThroughLogic(state, largeShop(), true, kLargeSaves, kLargeSaves);
}
LARGE_JOB(Save200_Count, (LargeShop::Bound{.relativeTo = "Save200_CountBare", .ratio = 1.3, .cpu = true}));

void BM_Save200_CountBare(benchmark::State& state)
{
    bareSave(state, largeShop(), u"302"_s, u"pdsl"_s, 7000, kLargeSaves, kLargeSaves);
}
LARGE_JOB(Save200_CountBare, LargeShop::kReference);

}  // namespace
