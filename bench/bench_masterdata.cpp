// The master-data pages against the bare statements behind them:
// - the size page (300 sizes, 500 groups) opening, against reading both tables;
// - the supplier page (10,000 suppliers in 50 categories) selecting a category,
//   against the bound list statement;
// - the member page on a copy of the generated database where one retail bill in
//   four names one of 126 members (about 58 bills each): moving to another member
//   (both histories), against the two statements reading that member's bills
//   through the member index; and its first show with 20,000 members, against the
//   member statement plus the first member's histories.
#include "Generator.h"
#include "LargeShop.h"
#include "ReadAll.h"

#include "core/DbSetup.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmSeller.h"
#include "masterdata/ui/TfrmSize.h"
#include "widgets/CodeTree.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNamedMembers = 126;

QString benchDir()
{
    const QString dir = QDir::tempPath() + u"/jxc_bench"_s;
    QDir().mkpath(dir);
    return dir;
}

// A fresh delivered database filled by fill, made once per run.
QString scratchDatabase(const QString& name, const std::function<void(Connection&)>& fill)
{
    const QString path = benchDir() + u"/"_s + name + u".mdb"_s;
    for (const QString& f : {path, path + u"-wal"_s, path + u"-shm"_s}) {
        QFile::remove(f);
    }
    DbSetup::createDatabase(path);
    Connection conn;
    conn.open(path);
    Transaction tx(conn);
    fill(conn);
    tx.commit();
    return path;
}

// ---- sizes and groups

const QString& sizesDatabase()
{
    static const QString path = scratchDatabase(u"sizes_300_500"_s, [](Connection& conn) {
        for (int i = 0; i < 300; ++i) {
            conn.exec(u"insert into sizes (sizeno, sizename) values (:no, :name)"_s,
                      {{u":no"_s, u"S%1"_s.arg(i, 3, 10, QLatin1Char('0'))}, {u":name"_s, u"尺码%1"_s.arg(i)}});
        }
        for (int g = 1; g <= 500; ++g) {
            QStringList cols{u"pid"_s};
            QStringList phs{u":pid"_s};
            Params p{{u":pid"_s, g}};
            const int n = 5 + g % 16;
            for (int k = 1; k <= n; ++k) {
                cols << u"f%1"_s.arg(k);
                phs << u":f%1"_s.arg(k);
                p.emplace_back(phs.last(), u"S%1"_s.arg((g * 7 + k) % 300, 3, 10, QLatin1Char('0')));
            }
            conn.exec(u"insert into sizegroup (%1) values (%2)"_s.arg(cols.join(u","_s), phs.join(u","_s)), p);
        }
    });
    return path;
}

void BM_SizePage_Open(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(sizesDatabase());
    // The first page of a run loads the fonts and styles that every later one
    // reuses: it is made once, untimed.
    TfrmSize().close();
    for (auto _ : state) {
        auto f = std::make_unique<TfrmSize>();
        // The rows the page has read by the time it shows (a list read on demand
        // reads the rest as its grid scrolls).
        benchmark::DoNotOptimize(f->tmp->loadedCount());
        // Closing is not opening: the rows kept for the grids are freed untimed
        // (BM_SizePage_OpenAndClose counts them).
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SizePage_Open)->Unit(benchmark::kMillisecond);

void BM_SizePage_OpenAndClose(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(sizesDatabase());
    for (auto _ : state) {
        TfrmSize f;
        benchmark::DoNotOptimize(f.tmp->loadedCount());
    }
}
BENCHMARK(BM_SizePage_OpenAndClose)->Unit(benchmark::kMillisecond);

// Both tables read bare, through Query (the baseline of every list target) and
// through RowReader, as the lists now read: what is left beside the second is
// the page's own cost (widgets, kept rows).
void BM_SizePage_BareReads(benchmark::State& state, BareRead read)
{
    Connection conn;
    conn.open(sizesDatabase());
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(conn, u"select * from sizes order by sizeno"_s, {}));
        benchmark::DoNotOptimize(read(conn, u"select * from sizegroup order by pid"_s, {}));
    }
}
BENCHMARK_CAPTURE(BM_SizePage_BareReads, Query, &readAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SizePage_BareReads, Direct, &readAllDirect)->Unit(benchmark::kMillisecond);

// In the large mode too: the page opening within 1.5 times both tables read bare
// (through RowReader), on the 300 sizes and 500 groups.
void BM_Lists_SizePage(benchmark::State& state)
{
    BM_SizePage_Open(state);
}
LARGE_JOB(Lists_SizePage, (LargeShop::Bound{.relativeTo = "Lists_SizeTablesBare", .ratio = 1.5}));

void BM_Lists_SizeTablesBare(benchmark::State& state)
{
    BM_SizePage_BareReads(state, &readAllDirect);
}
LARGE_JOB(Lists_SizeTablesBare, LargeShop::kReference);

// ---- suppliers

// 5 top categories with 9 sub-categories each (50 in all); 10,000 suppliers on
// the sub-categories.
const QString& sellersDatabase()
{
    static const QString path = scratchDatabase(u"sellers_10000_50"_s, [](Connection& conn) {
        for (int t = 1; t <= 5; ++t) {
            const QString top = u"%1"_s.arg(t, 2, 10, QLatin1Char('0'));
            conn.exec(u"insert into sellertype (typeno, typename) values (:no, :name)"_s,
                      {{u":no"_s, top}, {u":name"_s, u"类别%1"_s.arg(top)}});
            for (int c = 1; c <= 9; ++c) {
                const QString sub = top + u"%1"_s.arg(c, 2, 10, QLatin1Char('0'));
                conn.exec(u"insert into sellertype (typeno, typename) values (:no, :name)"_s,
                          {{u":no"_s, sub}, {u":name"_s, u"类别%1"_s.arg(sub)}});
            }
        }
        Query ins(conn);
        ins.prepare(u"insert into seller (sellerno, sellername, hlpcode, typeno, addr, phone, psn) "
                    "values (:no, :name, :hlp, :type, '某市某路1号', '0571-8888888', '王经理')"_s);
        for (int s = 0; s < 10000; ++s) {
            const int t = s % 5 + 1;
            const int c = (s / 5) % 9 + 1;
            ins.bindAll({{u":no"_s, u"G%1"_s.arg(s, 5, 10, QLatin1Char('0'))},
                         {u":name"_s, u"供应商%1"_s.arg(s)},
                         {u":hlp"_s, u"GYS%1"_s.arg(s)},
                         {u":type"_s, u"%1%2"_s.arg(t, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'))}});
            ins.exec();
        }
    });
    return path;
}

void BM_SellerPage_SelectCategory(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(sellersDatabase());
    TfrmSeller page;
    page.BuildTypeTree();
    QTreeWidgetItem* root = page.tv->rootNode();
    int i = 0;
    for (auto _ : state) {
        page.tv->selectNode(root->child(i++ % root->childCount()));
        benchmark::DoNotOptimize(page.ADOQuery1->recordCount());
    }
    state.counters["suppliers"] = page.ADOQuery1->recordCount();
}
BENCHMARK(BM_SellerPage_SelectCategory)->Unit(benchmark::kMillisecond);

void BM_SellerPage_BareStatement(benchmark::State& state, BareRead read)
{
    Connection conn;
    conn.open(sellersDatabase());
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        rows = read(conn, u"select * from seller where typeno like :code escape '\\' order by sellerno"_s,
                    {{u":code"_s, u"%1%"_s.arg(i++ % 5 + 1, 2, 10, QLatin1Char('0'))}});
    }
    state.counters["suppliers"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_SellerPage_BareStatement, Query, &readAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SellerPage_BareStatement, Direct, &readAllDirect)->Unit(benchmark::kMillisecond);

// ---- members

QString memberCode(int m)
{
    return u"M%1"_s.arg(m, 7, 10, QLatin1Char('0'));
}

// A copy of the generated database in which every fourth retail bill names one
// of the first 126 members. Without statistics, as a shop's database (and the
// generated one) has none.
const QString& membersDatabase()
{
    static const QString path = [] {
        const QString dst = Generator::freshCopy(u"_members"_s);
        Connection conn;
        conn.open(dst);
        Transaction tx(conn);
        Query q(conn);
        q.exec(u"select pid from djm where djtype = '203' order by pid"_s);
        QList<int> pids;
        while (q.next()) {
            pids << static_cast<int>(q.integer(u"pid"_s));
        }
        q.close();
        Query up(conn);
        up.prepare(u"update djm set membercode = :m where pid = :pid"_s);
        for (int i = 0; i < pids.size(); i += 4) {
            up.bindAll({{u":m"_s, memberCode((i / 4) % kNamedMembers)}, {u":pid"_s, pids[i]}});
            up.exec();
        }
        tx.commit();
        return dst;
    }();
    return path;
}

const QString kSalesBare =
    u"select d.*, m.djdate, m.djno, g.spname, g.spmodal, g.spdw, colorname, sizename "
    "from djm m indexed by ix_djm_membercode inner join djd d on m.pid = d.pid "
    "inner join goods g on d.spno = g.spno left join colors c on g.colorno = c.colorno "
    "left join sizes s on g.sizeno = s.sizeno "
    "where m.membercode = :membercode and m.djtype = '203' order by m.djdate, m.pid, d.xh"_s;
const QString kAdjustsBare = u"select * from memberadjust where membercode = :membercode order by addate"_s;

void BM_MemberPage_MoveToMember(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(membersDatabase());
    TfrmMember page;
    page.LoadTypes();
    page.QueryMembers();
    int i = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        // The named members are the first rows of the list, by card number.
        page.qryM->moveTo(1 + i++ % (kNamedMembers - 1));
        lines += page.qryD->recordCount();
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MemberPage_MoveToMember)->Unit(benchmark::kMillisecond);

void BM_MemberPage_MoveBareStatements(benchmark::State& state)
{
    Connection conn;
    conn.open(membersDatabase());
    int i = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        const Params p{{u":membercode"_s, memberCode(1 + i++ % (kNamedMembers - 1))}};
        lines += readAll(conn, kSalesBare, p);
        benchmark::DoNotOptimize(readAll(conn, kAdjustsBare, p));
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MemberPage_MoveBareStatements)->Unit(benchmark::kMillisecond);

void BM_MemberPage_FirstShow(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(membersDatabase());
    for (auto _ : state) {
        TfrmMember page;
        page.LoadTypes();
        page.QueryMembers();
        benchmark::DoNotOptimize(page.qryD->recordCount());
    }
}
BENCHMARK(BM_MemberPage_FirstShow)->Unit(benchmark::kMillisecond);

void BM_MemberPage_FirstShowBare(benchmark::State& state)
{
    Connection conn;
    conn.open(membersDatabase());
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAll(conn, u"select * from member where 1=1 order by membercode"_s));
        const Params p{{u":membercode"_s, memberCode(0)}};
        benchmark::DoNotOptimize(readAll(conn, kSalesBare, p));
        benchmark::DoNotOptimize(readAll(conn, kAdjustsBare, p));
    }
}
BENCHMARK(BM_MemberPage_FirstShowBare)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_SizePage_RefreshGroupsOnly(benchmark::State& state)
{
    TdmMain dm;
    dm.ConnectDatabase(sizesDatabase());
    TfrmSize f;
    f.tabs->setCurrentIndex(1);  // the groups go into the grid
    for (auto _ : state) {
        f.RefreshGroups();
    }
}
BENCHMARK(BM_SizePage_RefreshGroupsOnly)->Unit(benchmark::kMillisecond);
}  // namespace
