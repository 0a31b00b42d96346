// A new style of 10 colours x 8 sizes added from the purchase receipt's matrix
// (80 new goods rows with automatic barcodes, the style's header written, 80
// receipt lines appended) against one largest-barcode look-up plus one bare
// transaction inserting the same 80 rows and updating the style. Both commit,
// so they run on a copy of the generated database; the rows a round adds are
// deleted again outside the timing.
#include "Generator.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "documents/DjDocument.h"
#include "documents/QuickGoods.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The style code every round writes under: header() puts it in spmodal, the bare insert prefixes
// each spno with it, and removeStyle() deletes by it, so a round's goods rows can be found and
// removed again.
const QString kStyle = u"QUICK01"_s;

QString quickCopy()
{
    static QString path;
    // The copy is made and its barcode rule set only on the first call; later calls, from either
    // benchmark, return the same file, so rows one benchmark commits stay there until its
    // removeStyle() runs.
    if (path.isEmpty()) {
        path = Generator::freshCopy(u"_quick"_s);
        Connection conn;
        conn.open(path);
        // Barcodes numbered automatically after the generated 13-digit ones.
        SetCodeRule(conn, u"BARCODE"_s, 2, 13, CodeParts{});
    }
    return path;
}

// Both benchmarks write these same header values, so the two timings cover the same rows and field
// contents.
GoodsStyleHeader header()
{
    GoodsStyleHeader h;
    h.spmodal = kStyle;
    h.spname = u"基准衬衫"_s;
    h.spdw = u"件"_s;
    h.typeno = Generator::leafType(0);
    h.brandno = Generator::brandCode(0);
    h.season = u"春"_s;
    h.inprice = 50;
    h.markprice = 120;
    h.lsprice = 100;
    h.vipprice = 90;
    return h;
}

// Every colour in a row, a quantity in every size.
void fillMatrix(QuickGoods& q, Connection& conn)
{
    // Every colour from the colors table gets one row in the matrix's temporary record set, in
    // colorno order.
    q.BuildMatrix(QString());
    Query colours(conn);
    colours.exec(u"select colorno, colorname from colors order by colorno"_s);
    RecordSet& t = q.tmp();
    while (colours.next()) {
        t.append();
        q.setColor(colours.str(u"colorno"_s), colours.str(u"colorname"_s));
        for (int i = 0; i < q.sizeCount(); ++i) {
            // Size column i gets quantity i + 1, so no cell is zero; with 8 sizes the quantities
            // run from 1 to 8.
            t.setValue(QuickGoods::sizeField(i), i + 1);
        }
        t.post();
    }
}

void removeStyle(Connection& conn)
{
    conn.exec(u"delete from goods where spmodal = :m"_s, {{u":m"_s, kStyle}});
}

void BM_QuickGoods_AddStyle(benchmark::State& state)
{
    Connection conn;
    conn.open(quickCopy());
    OperName = u"admin"_s;
    // Deletes any goods rows of the style left by an earlier round or run, so the first timed
    // round inserts into a clean slate.
    removeStyle(conn);
    QuickGoods q(conn);
    fillMatrix(q, conn);
    DjDocument dj(conn, receiptConfig());
    const GoodsStyleHeader h = header();
    int added = 0;
    for (auto _ : state) {
        // Only AddFromMatrix is timed; appending the receipt, cancelling it and deleting the new
        // goods rows are all paused.
        state.PauseTiming();
        dj.Append();
        state.ResumeTiming();
        added = q.AddFromMatrix(dj, h);
        state.PauseTiming();
        dj.Cancel();
        // The goods rows AddFromMatrix wrote are removed so the next round adds the style afresh
        // instead of meeting the rows already there.
        removeStyle(conn);
        state.ResumeTiming();
    }
    // The count from the last round; every round adds the same matrix.
    state.counters["rows"] = added;
}
BENCHMARK(BM_QuickGoods_AddStyle)->Unit(benchmark::kMillisecond);

void BM_QuickGoods_BareAddStyle(benchmark::State& state)
{
    Connection conn;
    conn.open(quickCopy());
    removeStyle(conn);
    QuickGoods q(conn);
    fillMatrix(q, conn);
    const GoodsStyleHeader h = header();
    QList<QPair<QString, QString>> cells;
    // One pair of colour and size for each matrix cell, built once outside the timing; with 10
    // colours and 8 sizes that makes 80 pairs.
    for (int row = 0; row < q.tmp().recordCount(); ++row) {
        for (int i = 0; i < q.sizeCount(); ++i) {
            cells.push_back({q.tmp().valueAt(row, u"colorno"_s).toString(), q.sizeNo(i)});
        }
    }
    for (auto _ : state) {
        // Read once per round, inside the timing; each row then takes the next number, padded by
        // IntToStrZero to 13 digits.
        qint64 barcode = NextBarcode(conn);
        Transaction tx(conn);
        QSqlQuery update(conn.database());
        update.prepare(
            u"update goods set spname=:spname, spdw=:spdw, typeno=:typeno, brandno=:brandno, season=:season, "
            "inprice=:inprice, markprice=:markprice, lsprice=:lsprice, vipprice=:vipprice where spmodal=:spmodal"_s);
        update.bindValue(u":spname"_s, h.spname);
        update.bindValue(u":spdw"_s, h.spdw);
        update.bindValue(u":typeno"_s, h.typeno);
        update.bindValue(u":brandno"_s, h.brandno);
        update.bindValue(u":season"_s, h.season);
        update.bindValue(u":inprice"_s, h.inprice);
        update.bindValue(u":markprice"_s, h.markprice);
        update.bindValue(u":lsprice"_s, h.lsprice);
        update.bindValue(u":vipprice"_s, h.vipprice);
        update.bindValue(u":spmodal"_s, h.spmodal);
        update.exec();
        QSqlQuery insert(conn.database());
        insert.prepare(
            u"insert into goods (spno, barcode, spmodal, colorno, sizeno, spname, spdw, typeno, brandno, "
            u"season, "
            "inprice, markprice, lsprice, vipprice) values (:spno, :barcode, :spmodal, :colorno, :sizeno, "
            ":spname, :spdw, :typeno, :brandno, :season, :inprice, :markprice, :lsprice, :vipprice)"_s);
        for (const auto& [colour, size] : cells) {
            // The goods code joins style, colour code and size code, so each cell gets its own
            // spno.
            insert.bindValue(u":spno"_s, h.spmodal + colour + size);
            insert.bindValue(u":barcode"_s, IntToStrZero(barcode++, 13));
            insert.bindValue(u":spmodal"_s, h.spmodal);
            insert.bindValue(u":colorno"_s, colour);
            insert.bindValue(u":sizeno"_s, size);
            insert.bindValue(u":spname"_s, h.spname);
            insert.bindValue(u":spdw"_s, h.spdw);
            insert.bindValue(u":typeno"_s, h.typeno);
            insert.bindValue(u":brandno"_s, h.brandno);
            insert.bindValue(u":season"_s, h.season);
            insert.bindValue(u":inprice"_s, h.inprice);
            insert.bindValue(u":markprice"_s, h.markprice);
            insert.bindValue(u":lsprice"_s, h.lsprice);
            insert.bindValue(u":vipprice"_s, h.vipprice);
            insert.exec();
        }
        // The commit is timed, as the save's commit is; the delete that follows is not.
        tx.commit();
        state.PauseTiming();
        removeStyle(conn);
        state.ResumeTiming();
    }
    // The number of rows each round inserts, which is the same in every round.
    state.counters["rows"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_QuickGoods_BareAddStyle)->Unit(benchmark::kMillisecond);

}  // namespace
