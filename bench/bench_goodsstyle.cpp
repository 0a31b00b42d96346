// Saving a style of 80 goods rows (10 colours x 8 sizes) through the style
// logic, under the delivered rules (composed goods codes, typed barcodes),
// against one bare transaction writing the same rows with prepared statements.
// Both commit, so they run on a copy of the generated database; the rows a new
// style adds are deleted again outside the timing.
#include "Generator.h"

#include "core/Db.h"
#include "masterdata/GoodsStyle.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kNewStyle = u"BENCH01"_s;
// A generated style of 80 rows. Its codes stay as they are, so whether documents
// use them does not matter to a price change.
const int kStoredStyle = 7;

QString styleCopy()
{
    static QString path;
    if (path.isEmpty()) {
        path = Generator::freshCopy(u"_styles"_s);
    }
    return path;
}

QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

GoodsStyleHeader headerOf(const QString& modal, double lsprice)
{
    GoodsStyleHeader h;
    h.spmodal = modal;
    h.spname = u"基准衬衫"_s;
    h.spdw = u"件"_s;
    h.hlpcode = u"JZCS"_s;
    h.typeno = u"01"_s;
    h.brandno = u"01"_s;
    h.season = u"春"_s;
    h.inprice = lsprice / 2;
    h.markprice = lsprice * 1.2;
    h.lsprice = lsprice;
    h.vipprice = lsprice * 0.9;
    h.score = 1;
    return h;
}

// The 80 new rows, with typed barcodes that no generated row has.
void fillNewRows(GoodsStyle& style)
{
    style.readRules();
    for (int c = 0; c < 10; ++c) {
        for (int s = 0; s < 8; ++s) {
            style.tmp.append();
            style.setColor(kNewStyle, twoDigits(c), QString());
            style.setSize(kNewStyle, twoDigits(s), QString());
            style.tmp.setValue(u"barcode"_s, u"59"_s + twoDigits(c) + twoDigits(s) + u"000000000"_s);
            style.tmp.post();
        }
    }
}

const QString kColumns =
    u"spno, barcode, colorno, sizeno, spname, spmodal, spdw, hlpcode, typeno, brandno, season, inprice, "
    "markprice, lsprice, vipprice, score"_s;

void bindRow(QSqlQuery& q, const RecordSet& rows, int row, const GoodsStyleHeader& h)
{
    for (const char* f : {"spno", "barcode", "colorno", "sizeno"}) {
        q.bindValue(u":"_s + QLatin1String(f), rows.valueAt(row, QLatin1String(f)).toString());
    }
    q.bindValue(u":spname"_s, h.spname);
    q.bindValue(u":spmodal"_s, h.spmodal);
    q.bindValue(u":spdw"_s, h.spdw);
    q.bindValue(u":hlpcode"_s, h.hlpcode);
    q.bindValue(u":typeno"_s, h.typeno);
    q.bindValue(u":brandno"_s, h.brandno);
    q.bindValue(u":season"_s, h.season);
    q.bindValue(u":inprice"_s, h.inprice);
    q.bindValue(u":markprice"_s, h.markprice);
    q.bindValue(u":lsprice"_s, h.lsprice);
    q.bindValue(u":vipprice"_s, h.vipprice);
    q.bindValue(u":score"_s, h.score);
}

void removeNewStyle(Connection& conn)
{
    conn.exec(u"delete from goods where spmodal = :m"_s, {{u":m"_s, kNewStyle}});
}

// A save of the style's rows, timed by the benchmarks below.
using StyleSave = std::function<void(Connection&, GoodsStyle&, const GoodsStyleHeader&)>;

// Times save storing the 80 rows of a new style, taking them out again between runs.
void timeNewStyleSaves(benchmark::State& state, const StyleSave& save)
{
    Connection conn;
    conn.open(styleCopy());
    removeNewStyle(conn);
    GoodsStyle style(conn);
    fillNewRows(style);
    const GoodsStyleHeader h = headerOf(kNewStyle, 199);
    for (auto _ : state) {
        save(conn, style, h);
        state.PauseTiming();
        removeNewStyle(conn);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 80);
}

// Times save storing a stored style again, its price going back and forth.
void timePriceChanges(benchmark::State& state, const StyleSave& save)
{
    Connection conn;
    conn.open(styleCopy());
    GoodsStyle style(conn);
    style.readRules();
    const QString modal = Generator::styleCode(kStoredStyle);
    style.LoadStyleRows(modal);
    double price = 100;
    for (auto _ : state) {
        price = price == 100 ? 110 : 100;
        save(conn, style, headerOf(modal, price));
    }
    state.SetItemsProcessed(state.iterations() * style.tmp.recordCount());
}

void saveStyle(Connection&, GoodsStyle& style, const GoodsStyleHeader& h)
{
    style.SaveStyle(h);
}

void BM_GoodsStyle_SaveNew(benchmark::State& state)
{
    timeNewStyleSaves(state, saveStyle);
}
BENCHMARK(BM_GoodsStyle_SaveNew)->Unit(benchmark::kMillisecond);

void BM_GoodsStyle_BareInsert(benchmark::State& state)
{
    QString holders = kColumns;
    holders.replace(u", "_s, u", :"_s).prepend(u':');
    const QString sql = u"insert into goods ("_s + kColumns + u") values ("_s + holders + u")"_s;
    timeNewStyleSaves(state, [&sql](Connection& conn, GoodsStyle& style, const GoodsStyleHeader& h) {
        Transaction tx(conn);
        QSqlQuery q(conn.database());
        q.prepare(sql);
        for (int row = 0; row < style.tmp.recordCount(); ++row) {
            bindRow(q, style.tmp, row, h);
            q.exec();
        }
        tx.commit();
    });
}
BENCHMARK(BM_GoodsStyle_BareInsert)->Unit(benchmark::kMillisecond);

void BM_GoodsStyle_SavePriceChange(benchmark::State& state)
{
    timePriceChanges(state, saveStyle);
}
BENCHMARK(BM_GoodsStyle_SavePriceChange)->Unit(benchmark::kMillisecond);

void BM_GoodsStyle_BareUpdate(benchmark::State& state)
{
    QStringList sets;
    for (const QString& c : kColumns.split(u", "_s)) {
        sets << c + u"=:"_s + c;
    }
    const QString sql = u"update goods set "_s + sets.join(u", "_s) + u" where spno=:spno2"_s;
    timePriceChanges(state, [&sql](Connection& conn, GoodsStyle& style, const GoodsStyleHeader& h) {
        Transaction tx(conn);
        QSqlQuery q(conn.database());
        q.prepare(sql);
        for (int row = 0; row < style.tmp.recordCount(); ++row) {
            bindRow(q, style.tmp, row, h);
            q.bindValue(u":spno2"_s, style.tmp.valueAt(row, u"spno2"_s).toString());
            q.exec();
        }
        tx.commit();
    });
}
BENCHMARK(BM_GoodsStyle_BareUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
