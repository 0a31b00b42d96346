// The goods look-up of the till against the plain five-column "contains" scan,
// side by side on the generated 200,000 goods: a scanned 13-digit barcode and a
// typed 4-character part of a style number.
#include "Generator.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/DbSetup.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStyles = 2500;

// The barcode of an existing item, as the generator makes it.
QString barcodeText(int i)
{
    return Generator::barcodeOf((i * 37) % kStyles, i % 10, i % 8);
}

// A scanned 13-digit barcode. The generator means its barcodes to be 13 digits
// (a check digit 0 at the end) but may make them one shorter; then this text is
// the intended barcode and finds nothing, which the scan must still prove.
QString barcode13Text(int i)
{
    QString code = barcodeText(i);
    if (code.size() == 12) {
        code += QLatin1Char('0');
    }
    return code;
}

// "K01" + four digits of the style: the four digits are the part typed.
QString stylePartText(int i)
{
    return Generator::styleCode((i * 37) % kStyles).mid(3, 4);
}

// The look-up as a plain scan: every row, five like conditions.
int plainScan(Query& q, const QString& text, QString& spno)
{
    const QString p = likeContains(text);
    q.exec(
        QStringLiteral("select count(*) as n, min(spno) as first from goods where spno like :p1 escape '\\' "
                       "or spname like :p2 escape '\\' or spmodal like :p3 escape '\\' "
                       "or barcode like :p4 escape '\\' or hlpcode like :p5 escape '\\'"),
        {{QStringLiteral(":p1"), p},
         {QStringLiteral(":p2"), p},
         {QStringLiteral(":p3"), p},
         {QStringLiteral(":p4"), p},
         {QStringLiteral(":p5"), p}});
    q.next();
    const int n = static_cast<int>(q.integer(QStringLiteral("n")));
    spno = q.str(QStringLiteral("first"));
    q.close();
    return n;
}

bool hasGoodsIndex(Connection& conn)
{
    return conn.scalar(QStringLiteral("select count(*) from sqlite_master where name='goods_fts'")).toInt() >
           0;
}

// The generated database is kept between runs under a name that only tells its
// sizes, so one made before the goods index existed can still be there. Then a
// copy of it gets the index from the schema script, built once from its rows.
QString indexedDatabase()
{
    const QString path = Generator::ensureDatabase();
    {
        Connection conn;
        conn.open(path);
        if (hasGoodsIndex(conn)) {
            return path;
        }
    }
    const QString indexed = path + QStringLiteral(".indexed");
    if (!QFile::exists(indexed)) {
        const QString building = indexed + QStringLiteral(".new");
        QFile::remove(building);
        QFile::copy(path, building);
        {
            Connection conn;
            conn.open(building);
            const QString schema = DbSetup::schemaScript();
            Transaction tx(conn);
            DbSetup::runScript(conn,
                               schema.mid(schema.indexOf(QStringLiteral("create virtual table goods_fts"))));
            conn.exec(QStringLiteral("insert into goods_fts (goods_fts) values ('rebuild')"));
            tx.commit();
            conn.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        }
        QFile::remove(building + QStringLiteral("-wal"));
        QFile::remove(building + QStringLiteral("-shm"));
        QFile::rename(building, indexed);
    }
    return indexed;
}

bool openGenerated(benchmark::State& state, Connection& conn)
{
    conn.open(indexedDatabase());
    if (!hasGoodsIndex(conn)) {
        state.SkipWithError("the goods index is missing");
        return false;
    }
    // Both ways must give the same answer before their speed means anything.
    for (int i = 0; i < 20; ++i) {
        for (const QString& t : {barcodeText(i), barcode13Text(i), stylePartText(i)}) {
            QString a, b;
            Query q(conn);
            const int n1 = FindGoods(conn, t, a);
            const int n2 = plainScan(q, t, b);
            if (n1 != n2 || a != b || (n1 == 0 && t != barcode13Text(i))) {
                state.SkipWithError("indexed look-up and plain scan disagree");
                return false;
            }
        }
    }
    return true;
}

void runFindGoods(benchmark::State& state, QString (*textOf)(int))
{
    Connection conn;
    if (!openGenerated(state, conn)) {
        return;
    }
    int i = 0;
    for (auto _ : state) {
        QString spno;
        benchmark::DoNotOptimize(FindGoods(conn, textOf(i++), spno));
    }
}

void runPlainScan(benchmark::State& state, QString (*textOf)(int))
{
    Connection conn;
    if (!openGenerated(state, conn)) {
        return;
    }
    Query q(conn);
    int i = 0;
    for (auto _ : state) {
        QString spno;
        benchmark::DoNotOptimize(plainScan(q, textOf(i++), spno));
    }
}

void BM_FindGoods_Barcode(benchmark::State& state)
{
    runFindGoods(state, barcodeText);
}
BENCHMARK(BM_FindGoods_Barcode)->Unit(benchmark::kMicrosecond);

void BM_FindGoodsPlainScan_Barcode(benchmark::State& state)
{
    runPlainScan(state, barcodeText);
}
BENCHMARK(BM_FindGoodsPlainScan_Barcode)->Unit(benchmark::kMicrosecond);

void BM_FindGoods_Barcode13(benchmark::State& state)
{
    runFindGoods(state, barcode13Text);
}
BENCHMARK(BM_FindGoods_Barcode13)->Unit(benchmark::kMicrosecond);

void BM_FindGoodsPlainScan_Barcode13(benchmark::State& state)
{
    runPlainScan(state, barcode13Text);
}
BENCHMARK(BM_FindGoodsPlainScan_Barcode13)->Unit(benchmark::kMicrosecond);

void BM_FindGoods_StylePart(benchmark::State& state)
{
    runFindGoods(state, stylePartText);
}
BENCHMARK(BM_FindGoods_StylePart)->Unit(benchmark::kMicrosecond);

void BM_FindGoodsPlainScan_StylePart(benchmark::State& state)
{
    runPlainScan(state, stylePartText);
}
BENCHMARK(BM_FindGoodsPlainScan_StylePart)->Unit(benchmark::kMicrosecond);

}  // namespace
