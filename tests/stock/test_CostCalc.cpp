/*
 * Tests the monthly cost calculation with the weighted-average method against a test database. It
 * covers which month comes next, how issue lines are costed, rounding, the month's last day,
 * Nulls, failed runs, deleting the latest month record and rebuilding the bala movement columns.
 * Goods and documents are made through the StockDocs helper bound to the fixture's connection.
 * Each costing run goes through RunCostCalc for one period, and a successful run adds a kjq row
 * that makes the following month the next one. runMonth first checks that NextCostPeriod offers
 * the wanted month, then runs it.
 */
#include "core/Clock.h"
#include "core/DbProc.h"
#include "stock/CostCalc.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Line = StockDocs::Line;

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Fixture on a DbTest database, with the StockDocs helper bound to the same connection.
class CostCalcTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        docs.attach(conn());
        // Every test starts on method "0"; FailuresWriteAndRecordNothing changes it per case and
        // sets it back each time.
        setMethod(u"0"_s);
    }

    void setMethod(const QString& v) { SetParam(conn(), u"CBTYPE"_s, v); }

    // Costs the next month; fails the test when it is not the expected one.
    CostCalcOutcome runMonth(int y, int m)
    {
        const CostPeriod p = NextCostPeriod(conn());
        EXPECT_EQ(p, CostPeriodOf(day(y, m, 1)));
        return RunCostCalc(conn(), p.sdt, p.edt);
    }

    // Lists the kjq rows in pid order as "year-month sdate edate cbflag", so tests can compare the
    // recorded months as text.
    QStringList months()
    {
        Query q(conn());
        q.exec(u"select xyear, xmonth, sdate, edate, cbflag from kjq order by pid"_s);
        QStringList out;
        while (q.next()) {
            out << u"%1-%2 %3 %4 %5"_s.arg(q.str(u"xyear"_s), q.str(u"xmonth"_s), q.str(u"sdate"_s),
                                           q.str(u"edate"_s), q.str(u"cbflag"_s));
        }
        return out;
    }

    StockDocs docs;
};

TEST_F(CostCalcTest, NextPeriodFollowsTheRecordedMonths)
{
    // With no documents the next period is the month of Clock's current time, so the clock is
    // fixed first: July 2026 gives 1 to 31 July.
    Clock::setNow(QDateTime(day(2026, 7, 9), QTime(10, 0)));
    EXPECT_EQ(NextCostPeriod(conn()), (CostPeriod{day(2026, 7, 1), day(2026, 7, 31)}));  // no documents

    docs.goods(u"A"_s);
    // Both documents fall in March 2023, so once documents exist the next period starts there and
    // not at the clock's month.
    docs.doc(u"203"_s, u"2023-03-20 18:30:00"_s, {{u"A"_s, 1, 10}});
    docs.doc(u"101"_s, u"2023-03-15"_s, {{u"A"_s, 1, 10}});
    // The months cover a 30-day month, a year change and a leap February ending on the 29th.
    const struct {
        int y, m, lastDay;
    } sequence[] = {{2023, 3, 31}, {2023, 4, 30}, {2023, 12, 31},
                    {2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}};
    for (const auto& c : sequence) {
        if (c.m == 12) {  // jump ahead by recording the months between
            // Records May to November, so December is next and the check proves the year end is
            // reached month by month.
            for (int m = 5; m < 12; ++m) {
                ASSERT_TRUE(runMonth(2023, m).ok);
            }
        }
        const CostPeriod p = NextCostPeriod(conn());
        EXPECT_EQ(p, (CostPeriod{day(c.y, c.m, 1), day(c.y, c.m, c.lastDay)})) << c.y << "-" << c.m;
        // Each run adds the kjq row that moves NextCostPeriod on by one month.
        ASSERT_TRUE(RunCostCalc(conn(), p.sdt, p.edt).ok);
    }
    // The recorded end date is midnight of the month's last day.
    EXPECT_EQ(months().first(), u"2023-3 2023-03-01 00:00:00 2023-03-31 00:00:00 已计算"_s);
    EXPECT_EQ(months().last(), u"2024-3 2024-03-01 00:00:00 2024-03-31 00:00:00 已计算"_s);
}

TEST_F(CostCalcTest, WeightedAverageOfTheMonthAndTheNext)
{
    docs.goods(u"A"_s);
    docs.goods(u"B"_s);
    // A: the opening 10 worth 100 plus the March receipt of 10 for 140 gives 20 worth 240, so each
    // piece costs 12.
    docs.opening(u"A"_s, 10, 100);
    const int receipt = docs.doc(u"101"_s, u"2024-03-02"_s, {{u"A"_s, 10, 140}});
    const int sale = docs.doc(u"203"_s, u"2024-03-05 10:00:00"_s, {{u"A"_s, 5, 500}, {u"A"_s, -1, -100}});
    // B: opening and receipts add up to nothing, so its issues cost 0.
    docs.opening(u"B"_s, 2, 30);
    docs.doc(u"101"_s, u"2024-03-03"_s, {{u"B"_s, -2, -30}});
    const int saleB = docs.doc(u"201"_s, u"2024-03-06"_s, {{u"B"_s, 1, 50}});

    ASSERT_TRUE(runMonth(2024, 3).ok);
    // 5 × 12 = 60; the negative line gives -1 × 12 = -12.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 1), 60);
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 2), -12);
    EXPECT_TRUE(docs.line(receipt, 1, u"cbje"_s).isNull());  // receipts keep theirs
    // The goods row keeps the month's opening plus receipts, 20 worth 240, not the stock left
    // after issues.
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbsl"_s).toDouble(), 20);
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbje"_s).toDouble(), 240);
    // B's 2 worth 30 and -2 worth -30 leave 0 pieces; the run still succeeds and the issue gets 0.
    EXPECT_DOUBLE_EQ(docs.cbje(saleB), 0);

    // April opens at 16 worth 192 (12 each); a receipt of 4 for 68 makes 20 worth 260.
    docs.doc(u"101"_s, u"2024-04-01"_s, {{u"A"_s, 4, 68}});
    const int april = docs.doc(u"202"_s, u"2024-04-10"_s, {{u"A"_s, 3, 300}});
    const int scrap = docs.doc(u"301"_s, u"2024-04-11"_s, {{u"A"_s, 1, 0}});
    ASSERT_TRUE(runMonth(2024, 4).ok);
    // 3 × 13, where 13 = 260 / 20; the 301 scrap line is costed the same way: 1 × 13.
    EXPECT_DOUBLE_EQ(docs.cbje(april), 39);
    EXPECT_DOUBLE_EQ(docs.cbje(scrap), 13);
    // April's goods row again holds opening plus receipts: 16 + 4 pieces, 192 + 68.
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbsl"_s).toDouble(), 20);
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbje"_s).toDouble(), 260);
}

TEST_F(CostCalcTest, CostsAreRoundedToCents)
{
    docs.goods(u"A"_s);
    // 3 pieces worth 10 make 3.333… each: 1 piece rounds to 3.33, and 2 pieces, 6.666…, round to
    // 6.67.
    docs.opening(u"A"_s, 3, 10);
    const int sale = docs.doc(u"203"_s, u"2024-03-05"_s, {{u"A"_s, 1, 5}, {u"A"_s, 2, 5}});
    ASSERT_TRUE(runMonth(2024, 3).ok);
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 1), 3.33);
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 2), 6.67);
}

TEST_F(CostCalcTest, TheWholeLastDayBelongsToTheMonth)
{
    docs.goods(u"A"_s);
    docs.opening(u"A"_s, 10, 100);
    // The last second of March falls in March, although kjq stores the month's end as midnight of
    // the 31st; the first second of April does not.
    const int last = docs.doc(u"203"_s, u"2024-03-31 23:59:59"_s, {{u"A"_s, 1, 20}});
    const int next = docs.doc(u"203"_s, u"2024-04-01 00:00:00"_s, {{u"A"_s, 1, 20}});
    docs.doc(u"101"_s, u"2024-03-01"_s, {{u"A"_s, 10, 300}});  // March: 20 worth 400
    ASSERT_TRUE(runMonth(2024, 3).ok);
    // 400 / 20 = 20 for the one piece.
    EXPECT_DOUBLE_EQ(docs.cbje(last), 20);
    // March's run leaves April's sale uncosted.
    EXPECT_TRUE(docs.line(next, 1, u"cbje"_s).isNull());
    EXPECT_EQ(months(), QStringList{u"2024-3 2024-03-01 00:00:00 2024-03-31 00:00:00 已计算"_s});

    ASSERT_TRUE(runMonth(2024, 4).ok);  // April opens at 19 worth 380
    // 380 / 19 = 20.
    EXPECT_DOUBLE_EQ(docs.cbje(next), 20);
}

TEST_F(CostCalcTest, NullsCountAsZero)
{
    docs.goods(u"A"_s);
    docs.goods(u"B"_s);
    // A bala row made by posting: opening columns Null. An earlier sale never
    // costed: cbje Null. A receipt line without an amount.
    docs.opening(u"A"_s, QVariant(), QVariant());
    docs.doc(u"101"_s, u"2024-02-01"_s, {{u"A"_s, 10, 100}});
    docs.doc(u"203"_s, u"2024-02-02"_s, {{u"A"_s, 2, 30}});  // cbje Null
    docs.doc(u"101"_s, u"2024-03-01"_s, {{u"A"_s, 2, QVariant()}, {u"B"_s, QVariant(), 5}});
    const int sale = docs.doc(u"203"_s, u"2024-03-02"_s, {{u"A"_s, 1, 20}, {u"B"_s, QVariant(), 9}});
    // February is recorded by hand so March is next; February's movements still feed March's
    // opening.
    conn().exec(
        u"insert into kjq (xyear, xmonth, sdate, edate, cbflag) "
        "values (2024, 2, '2024-02-01 00:00:00', '2024-02-29 00:00:00', '已计算')"_s);

    ASSERT_TRUE(runMonth(2024, 3).ok);
    // A: 10 - 2 + 2 pieces worth 100 - 0 + 0.
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbsl"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbje"_s).toDouble(), 100);
    // 100 / 10 = 10 for the one piece.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 1), 10);
    // B's quantities are Null; its line still gets a real 0.0, not Null.
    EXPECT_EQ(docs.line(sale, 2, u"cbje"_s), QVariant(0.0));
    EXPECT_EQ(docs.count(u"goods where cbsl is null or cbje is null"_s), 0);
}

TEST_F(CostCalcTest, FailuresWriteAndRecordNothing)
{
    docs.goods(u"A"_s);
    docs.opening(u"A"_s, 10, 100);
    // The fourth value presets the sale line's cbje to 7; the last check shows no failed run
    // changed it.
    const int sale = docs.doc(u"203"_s, u"2024-03-05"_s, {{u"A"_s, 1, 20, 7}});
    const QStringList goodsBefore = docs.snapshot(u"goods"_s);
    const QStringList linesBefore = docs.snapshot(u"djd"_s);
    const CostPeriod march = CostPeriodOf(day(2024, 3, 1));

    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString error;  // empty: any text
    };
    // The empty value and a missing CBTYPE row give the same message, with nothing between the
    // brackets.
    const Case cases[] = {
        {"unknown method", [&] { setMethod(u"9"_s); }, u"成本计算方法[9]无效"_s},
        {"empty method", [&] { setMethod(QString()); }, u"成本计算方法[]无效"_s},
        {"no method row", [&] { conn().exec(u"delete from params where pcode = 'CBTYPE'"_s); },
         u"成本计算方法[]无效"_s},
        {"failure at the last write",
         [&] {
             // Throws when the run inserts its kjq row, the case named the last write, so the
             // snapshot checks show its earlier writes to goods and lines did not remain.
             conn().setExecHook([](const QString& sql) {
                 if (sql.startsWith(u"insert into kjq"_s)) {
                     throw DbError(u"磁盘已满"_s, sql);
                 }
             });
         },
         u"磁盘已满"_s},
        {"month recorded meanwhile by another workstation",
         [&] {
             // A second connection to the same database file records March first, so the run finds
             // March already taken; that row stays, and recorded is counted after arrange so it is
             // included.
             Connection other;
             other.open(conn().path());
             other.exec(
                 u"insert into kjq (xyear, xmonth, sdate, edate, cbflag) "
                 "values (2024, 3, '2024-03-01 00:00:00', '2024-03-31 00:00:00', '已计算')"_s);
         },
         u"2024年3月不是下一个要计算的月份，请重新打开成本计算"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const int recorded = docs.count(u"kjq"_s);
        const CostCalcOutcome r = RunCostCalc(conn(), march.sdt, march.edt);
        // Clearing the hook before the checks lets the statements below run normally.
        conn().setExecHook({});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(docs.count(u"kjq"_s), recorded);
        EXPECT_EQ(docs.snapshot(u"goods"_s), goodsBefore);
        EXPECT_EQ(docs.snapshot(u"djd"_s), linesBefore);
        // A failed run must leave no transaction open on the connection.
        EXPECT_FALSE(conn().inTransaction());
        setMethod(u"0"_s);
        // The "no method row" case removed the row; it is put back if setMethod left it missing.
        if (docs.count(u"params where pcode = 'CBTYPE'"_s) == 0) {
            conn().exec(u"insert into params (pcode, pvalue) values ('CBTYPE', '0')"_s);
        }
    }
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 7);
}

TEST_F(CostCalcTest, DeletingTheLatestRecordOffersTheMonthAgain)
{
    docs.goods(u"A"_s);
    docs.opening(u"A"_s, 10, 100);
    const int sale = docs.doc(u"203"_s, u"2024-03-05"_s, {{u"A"_s, 2, 40}});
    ASSERT_TRUE(runMonth(2024, 3).ok);
    // 2 × 100 / 10.
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);
    // March's kjq row, kept to try deleting it while April's row is the latest.
    const int march = conn().scalar(u"select max(pid) from kjq"_s).toInt();
    ASSERT_TRUE(runMonth(2024, 4).ok);
    const int april = conn().scalar(u"select max(pid) from kjq"_s).toInt();

    DeleteLatestCostPeriod(conn(), march);  // not the latest: stays
    EXPECT_EQ(docs.count(u"kjq"_s), 2);
    DeleteLatestCostPeriod(conn(), april);
    // With April gone March is the latest, so it can now be removed.
    DeleteLatestCostPeriod(conn(), march);
    EXPECT_EQ(docs.count(u"kjq"_s), 0);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);  // only the record went

    // Raising the opening amount to 150 makes the rerun cost 2 × 15 = 30, rewriting the sale's
    // earlier cost.
    conn().exec(u"update bala set qcje = 150"_s);
    ASSERT_TRUE(runMonth(2024, 3).ok);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 30);
    EXPECT_EQ(months(), QStringList{u"2024-3 2024-03-01 00:00:00 2024-03-31 00:00:00 已计算"_s});
}

TEST_F(CostCalcTest, RebuildSetsMovementsFromCurrentDocumentsOnly)
{
    for (const char* g : {"A", "B", "C"}) {
        docs.goods(QString::fromLatin1(g));
    }
    docs.opening(u"A"_s, 5, 50);
    docs.opening(u"C"_s, 1, 10);
    // Stale values in every movement column; the rebuild must overwrite them, with zero where no
    // document counts.
    conn().exec(u"update bala set grsl = 99, fgsl = 9, xssl = 8, fxsl = 7, lssl = 6, pdsl = 5"_s);
    // The lowercase codes "b" and "a" post to B and A, and the May receipt counts too: the rebuild
    // takes documents of any date.
    docs.doc(u"101"_s, u"2024-03-01"_s, {{u"A"_s, 10}, {u"b"_s, 4}});
    docs.doc(u"101"_s, u"2024-05-01"_s, {{u"a"_s, 2}});
    docs.doc(u"203"_s, u"2024-03-02 12:00:00"_s, {{u"A"_s, 3}, {u"A"_s, -1}});
    docs.doc(u"302"_s, u"2024-03-03"_s, {{u"A"_s, -2}, {u"B"_s, QVariant()}});
    docs.doc(u"501"_s, u"2024-03-03"_s, {{u"A"_s, 100}});             // posts nowhere
    docs.docIn(u"2"_s, u"101"_s, u"2024-03-04"_s, {{u"A"_s, 1000}});  // voided
    docs.docIn(u"3"_s, u"203"_s, u"2024-03-04"_s, {{u"C"_s, 1000}});  // held

    // Only the movement columns are rebuilt; the opening columns keep their values.
    TidyStockBalance(conn());
    struct Row {
        const char* spno;
        double grsl, fgsl, xssl, fxsl, lssl, pdsl;
    };
    // A: grsl 10 + 2 from the 101 receipts, lssl 3 - 1 from the 203 lines, pdsl -2 from the 302
    // line; B gets 4 and its Null 302 quantity adds 0; C's only document is held, so all zero.
    const Row expected[] = {{"A", 12, 0, 0, 0, 2, -2}, {"B", 4, 0, 0, 0, 0, 0}, {"C", 0, 0, 0, 0, 0, 0}};
    for (const Row& r : expected) {
        const QString spno = QString::fromLatin1(r.spno);
        EXPECT_EQ(docs.balaValue(spno, u"grsl"_s), QVariant(r.grsl)) << r.spno;
        EXPECT_EQ(docs.balaValue(spno, u"fgsl"_s), QVariant(r.fgsl)) << r.spno;
        EXPECT_EQ(docs.balaValue(spno, u"xssl"_s), QVariant(r.xssl)) << r.spno;
        EXPECT_EQ(docs.balaValue(spno, u"fxsl"_s), QVariant(r.fxsl)) << r.spno;
        EXPECT_EQ(docs.balaValue(spno, u"lssl"_s), QVariant(r.lssl)) << r.spno;
        EXPECT_EQ(docs.balaValue(spno, u"pdsl"_s), QVariant(r.pdsl)) << r.spno;
    }
    EXPECT_EQ(docs.count(u"bala"_s), 3);                                // B's row added once, for "b" and "B"
    EXPECT_DOUBLE_EQ(docs.balaValue(u"A"_s, u"qcsl"_s).toDouble(), 5);  // openings untouched
}

}  // namespace
