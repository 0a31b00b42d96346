/*
 * Tests the two other costing methods of RunCostCalc on March 2024: FIFO (CBTYPE "1") and batch
 * costing (CBTYPE "2"). CostMethodTest supplies the connection, the StockDocs helper and the run
 * helpers, and FifoTest and BatchTest set the method and starting stock in SetUp. Under FIFO,
 * issue lines consume layers, first the goods' opening and then receipt lines; receipts record in
 * outsl how much was taken, and goods keep the closing stock and what is left of the opening
 * layer. Under batch costing each line is costed from the unit price of its batch code. The last
 * test shows a failed write under either method leaves goods, lines and kjq as they were.
 */
#include "core/DbProc.h"
#include "stock/CostCalc.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Line = StockDocs::Line;

class CostMethodTest : public DbTest {
protected:
    // No method is set here; each subclass or test chooses one.
    void SetUp() override
    {
        DbTest::SetUp();
        docs.attach(conn());
    }

    void setMethod(const QString& v) { SetParam(conn(), u"CBTYPE"_s, v); }

    // Costs March directly, without checking NextCostPeriod, and prints the error if the run
    // fails.
    void runMarch()
    {
        const CostCalcOutcome r = RunCostCalc(conn(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    // Runs March again, as after deleting its record.
    void rerunMarch()
    {
        // Removing March's kjq row lets the same month be run again.
        conn().exec(u"delete from kjq where xmonth = 3"_s);
        runMarch();
    }

    // Reads a goods column and fails the test if it is Null.
    double goods(const QString& spno, const QString& column)
    {
        const QVariant v = docs.goodsValue(spno, column);
        EXPECT_FALSE(v.isNull()) << column.toStdString();
        return v.toDouble();
    }

    StockDocs docs;
};

class FifoTest : public CostMethodTest {
protected:
    // Every FIFO test starts with goods A holding an opening layer of 10 worth 100, 10 each.
    void SetUp() override
    {
        CostMethodTest::SetUp();
        setMethod(u"1"_s);
        docs.goods(u"A"_s);
        docs.opening(u"A"_s, 10, 100);
    }
};

TEST_F(FifoTest, IssuesTakeTheOpeningLayerThenTheReceiptsInOrder)
{
    const int r1 = docs.doc(u"101"_s, u"2024-03-02"_s, {{.spno = u"A"_s, .sl = 5, .je = 60, .inprice = 12}});
    // s1 takes the whole layer (100) and 2 of r1 at 12: 124.
    const int s1 = docs.doc(u"203"_s, u"2024-03-03 10:00:00"_s, {{.spno = u"A"_s, .sl = 12, .je = 300}});
    const int r2 = docs.doc(u"101"_s, u"2024-03-04"_s, {{.spno = u"A"_s, .sl = 5, .je = 70, .inprice = 14}});
    // s2 takes r1's last 3 at 12 and 3 of r2 at 14: 36 + 42 = 78.
    const int s2 = docs.doc(u"201"_s, u"2024-03-05"_s, {{.spno = u"A"_s, .sl = 6, .je = 150}});
    // The second pass deletes March's record and costs it again; equal results, outsl included,
    // show the first pass's consumption is not added twice.
    for (int run = 0; run < 2; ++run) {  // calculating again gives the same
        SCOPED_TRACE(run);
        run == 0 ? runMarch() : rerunMarch();
        EXPECT_DOUBLE_EQ(docs.cbje(s1), 124);
        EXPECT_DOUBLE_EQ(docs.cbje(s2), 78);
        // outsl holds the pieces taken from each receipt line.
        EXPECT_DOUBLE_EQ(docs.line(r1, 1, u"outsl"_s).toDouble(), 5);
        EXPECT_DOUBLE_EQ(docs.line(r2, 1, u"outsl"_s).toDouble(), 3);
        EXPECT_DOUBLE_EQ(docs.cbje(r1), 0);  // receipts carry no cost
        // Closing: 20 in - 18 out, 230 - 202.
        EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbsl"_s), 2);
        EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbje"_s), 28);
        // The opening layer was used up, so nothing of it is left.
        EXPECT_DOUBLE_EQ(goods(u"A"_s, u"qcsl"_s), 0);
    }
}

TEST_F(FifoTest, ASaleWithinTheLayerTakesItsAveragePrice)
{
    const int sale = docs.doc(u"203"_s, u"2024-03-03 10:00:00"_s, {{.spno = u"A"_s, .sl = 4, .je = 80}});
    runMarch();
    // 4 of the layer's 10 worth 100 cost 40, leaving 6 worth 60 as the goods' qcsl and qcje.
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 40);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"qcsl"_s), 6);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"qcje"_s), 60);
}

TEST_F(FifoTest, WhatTheLayersDoNotCoverIsCostedAtTheLastKnownPrice)
{
    docs.goods(u"B"_s);
    docs.opening(u"B"_s, 10, 100);
    docs.goods(u"C"_s);  // never bought, no opening: no price known
    // A: only the layer of 10 at 10.
    const int a1 = docs.doc(u"203"_s, u"2024-03-03 10:00:00"_s, {{.spno = u"A"_s, .sl = 12, .je = 240}});
    const int a2 = docs.doc(u"203"_s, u"2024-03-04 10:00:00"_s, {{.spno = u"A"_s, .sl = 3, .je = 60}});
    // B: the layer, then a receipt of 5 at 12.
    docs.doc(u"101"_s, u"2024-03-02"_s, {{.spno = u"B"_s, .sl = 5, .je = 60, .inprice = 12}});
    const int b1 = docs.doc(u"203"_s, u"2024-03-05 10:00:00"_s, {{.spno = u"B"_s, .sl = 20, .je = 400}});
    const int b2 = docs.doc(u"202"_s, u"2024-03-06"_s, {{.spno = u"B"_s, .sl = 2, .je = 40}});
    const int c1 = docs.doc(u"203"_s, u"2024-03-07 10:00:00"_s, {{.spno = u"C"_s, .sl = 3, .je = 60}});
    runMarch();
    EXPECT_DOUBLE_EQ(docs.cbje(a1), 120);  // 100 from the layer + 2 x 10
    EXPECT_DOUBLE_EQ(docs.cbje(a2), 30);
    EXPECT_DOUBLE_EQ(docs.cbje(b1), 220);  // 100 + 5 x 12 + 5 x 12
    EXPECT_DOUBLE_EQ(docs.cbje(b2), 24);
    // C has no layer and no receipt, so no price is known and its sale costs 0.
    EXPECT_DOUBLE_EQ(docs.cbje(c1), 0);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"qcsl"_s), 0);  // nothing further consumed
    // Goods close below zero: 10 - 15 pieces, 100 - 150 of cost.
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbsl"_s), -5);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbje"_s), -50);
}

TEST_F(FifoTest, ANegativeReceiptLineLowersTheCost)
{
    docs.goods(u"N"_s);
    docs.doc(u"101"_s, u"2024-03-01"_s, {{.spno = u"N"_s, .sl = 5, .je = 50, .inprice = 10}});
    // A type 102 line of -2 enters the queue as a negative layer between the two receipts, so the
    // sale of 6 spans 5 + (-2) + 3 pieces.
    docs.doc(u"102"_s, u"2024-03-02"_s, {{.spno = u"N"_s, .sl = -2, .je = -20, .inprice = 10}});
    docs.doc(u"101"_s, u"2024-03-03"_s, {{.spno = u"N"_s, .sl = 5, .je = 100, .inprice = 20}});
    const int sale = docs.doc(u"203"_s, u"2024-03-04 10:00:00"_s, {{.spno = u"N"_s, .sl = 6, .je = 120}});
    runMarch();
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 90);  // 5 x 10 - 2 x 10 + 3 x 20
}

TEST_F(FifoTest, ReturnsTakeTheLatestReceiptPriceElseTheOpeningAverage)
{
    docs.goods(u"B"_s);
    docs.opening(u"B"_s, 8, 100);
    // Receipts are added out of date order: 3-09 first, then 3-02, then a negative 3-20 line.
    docs.doc(u"101"_s, u"2024-03-09"_s, {{.spno = u"A"_s, .sl = 1, .je = 50, .inprice = 50, .zkd = 10}});
    docs.doc(u"101"_s, u"2024-03-02"_s, {{.spno = u"A"_s, .sl = 1, .je = 30, .inprice = 30}});
    docs.doc(u"101"_s, u"2024-03-20"_s, {{.spno = u"A"_s, .sl = -1, .je = -70, .inprice = 70}});
    const int ra = docs.doc(u"203"_s, u"2024-03-10 10:00:00"_s, {{.spno = u"A"_s, .sl = -2, .je = -100}});
    const int rb =
        docs.doc(u"203"_s, u"2024-03-10 11:00:00"_s,
                 {{.spno = u"B"_s, .sl = -2, .je = -30}, {.spno = u"B"_s, .sl = -0.0005, .je = 0}});
    runMarch();
    // -2 × 45: the price comes from the 3-09 line, inprice 50 with zkd 10, not from the 3-02 line
    // at 30 nor the 3-20 line at 70.
    EXPECT_DOUBLE_EQ(docs.cbje(ra), -90);
    // B has no receipt, so the opening average 100 / 8 = 12.5 gives -2 × 12.5 = -25.
    EXPECT_DOUBLE_EQ(docs.cbje(rb, 1), -25);
    // A quantity of -0.0005 ends with cost 0.
    EXPECT_DOUBLE_EQ(docs.cbje(rb, 2), 0);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"qcsl"_s), 10);  // returns consume nothing
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"qcsl"_s), 8);
}

TEST_F(FifoTest, TheMonthAddsUpAndTheNextOpensFromItsRemainder)
{
    docs.doc(u"101"_s, u"2024-03-01"_s, {{.spno = u"A"_s, .sl = 10, .je = 150, .inprice = 15}});
    docs.doc(u"102"_s, u"2024-03-02"_s, {{.spno = u"A"_s, .sl = 4, .je = 80, .inprice = 20}});
    // This 501 line of 2 worth 24 has no inprice and ends uncosted, but it adds to the closing
    // sums below.
    docs.doc(u"501"_s, u"2024-03-03"_s, {{.spno = u"A"_s, .sl = 2, .je = 24}});
    const int s203 = docs.doc(u"203"_s, u"2024-03-04 10:00:00"_s,
                              {{.spno = u"A"_s, .sl = 13, .je = 400}, {.spno = u"A"_s, .sl = -1, .je = -30}});
    const int s201 = docs.doc(u"201"_s, u"2024-03-05"_s, {{.spno = u"A"_s, .sl = 3, .je = 90}});
    const int s202 = docs.doc(u"202"_s, u"2024-03-06"_s, {{.spno = u"A"_s, .sl = 2, .je = 60}});
    const int s301 = docs.doc(u"301"_s, u"2024-03-07"_s, {{.spno = u"A"_s, .sl = 1, .je = 0, .cbje = 5}});
    const int s302 = docs.doc(u"302"_s, u"2024-03-08"_s, {{.spno = u"A"_s, .sl = -1, .je = 0, .cbje = 5}});
    runMarch();
    // 13 = 10 from the layer (100) + 3 at 15; 3 at 15; 2 = 2 at 15.
    EXPECT_DOUBLE_EQ(docs.cbje(s203, 1), 145);
    EXPECT_DOUBLE_EQ(docs.cbje(s203, 2), -20);  // latest receipt: the "102" at 20
    EXPECT_DOUBLE_EQ(docs.cbje(s201), 45);
    EXPECT_DOUBLE_EQ(docs.cbje(s202), 30);
    EXPECT_DOUBLE_EQ(docs.cbje(s301), 0);  // other types end uncosted
    EXPECT_DOUBLE_EQ(docs.cbje(s302), 0);

    // 17 pieces and 200 of cost leave 26 - 17 = 9 pieces worth 354 - 200 = 154.
    const double issuesSl = 13 - 1 + 3 + 2;
    const double issuesCost = 145 - 20 + 45 + 30;
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbsl"_s), 10 + 10 + 4 + 2 - issuesSl);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbje"_s), 100 + 150 + 80 + 24 - issuesCost);

    // April's layer is March's remainder: 9 worth 154.
    const int april = docs.doc(u"203"_s, u"2024-04-02 10:00:00"_s, {{.spno = u"A"_s, .sl = 3, .je = 90}});
    ASSERT_TRUE(RunCostCalc(conn(), QDate(2024, 4, 1), QDate(2024, 4, 30)).ok);
    EXPECT_DOUBLE_EQ(docs.cbje(april), 3 * 154.0 / 9);
}

TEST_F(FifoTest, NullsCountAsZero)
{
    docs.goods(u"B"_s);
    docs.opening(u"B"_s, QVariant(), QVariant());  // made by posting
    // B's receipt of 4 has Null amount and price, so its pieces carry 0.
    docs.doc(u"101"_s, u"2024-03-01"_s, {{.spno = u"B"_s, .sl = 4, .je = QVariant(), .inprice = QVariant()}});
    docs.doc(u"101"_s, u"2024-03-02"_s,
             {{.spno = u"A"_s, .sl = 1, .je = 40, .inprice = 40, .zkd = QVariant()}});
    const int sale = docs.doc(u"203"_s, u"2024-03-03 10:00:00"_s,
                              {{.spno = u"B"_s, .sl = 3, .je = 60}, {.spno = u"A"_s, .sl = -1, .je = -50}});
    runMarch();
    // 3 B pieces at 0, written as a real 0.0.
    EXPECT_EQ(docs.line(sale, 1, u"cbje"_s), QVariant(0.0));
    // The return of A takes the receipt price 40; a Null zkd leaves it unchanged.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 2), -40);
    // 4 in - 3 out = 1 piece worth 0; the Null opening counts as 0 pieces.
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"cbsl"_s), 1);
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"cbje"_s), 0);
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"qcsl"_s), 0);
    EXPECT_EQ(docs.count(u"goods where cbsl is null or cbje is null"_s), 0);
}

// A Null goods code matches nothing, as in SQL: not the empty code, not
// another Null. The empty code matches itself.
TEST_F(FifoTest, ANullCodeMatchesNothing)
{
    // A goods row whose code is the empty string.
    docs.goods(QString(u""_s));
    const struct {
        const char* name;
        QVariant sold;
        QVariant received;
        double cost;
        double consumed;
        double closingSl;  // of the goods row with the empty code
    } cases[] = {
        {"Null sold, empty received", QVariant(), u""_s, 0, 0, 1},
        {"Null sold, Null received", QVariant(), QVariant(), 0, 0, 0},
        {"empty sold, Null received", u""_s, QVariant(), 0, 0, -1},
        {"empty sold, empty received", u""_s, u""_s, 20, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper takes the code as text, so a Null code is only written by the update that
        // follows.
        const int receipt = docs.doc(u"101"_s, u"2024-03-02"_s,
                                     {{.spno = c.received.toString(), .sl = 1, .je = 20, .inprice = 20}});
        conn().exec(u"update djd set spno = :s where pid = :p"_s, {{u":s"_s, c.received}, {u":p"_s, receipt}});
        const int sale = docs.doc(u"203"_s, u"2024-03-03 10:00:00"_s, {{.spno = u"A"_s, .sl = 1, .je = 30}});
        conn().exec(u"update djd set spno = :s where pid = :p"_s, {{u":s"_s, c.sold}, {u":p"_s, sale}});
        // Runs March afresh for each case; the first time there is no kjq row to delete.
        rerunMarch();
        EXPECT_DOUBLE_EQ(docs.cbje(sale), c.cost);
        EXPECT_DOUBLE_EQ(docs.line(receipt, 1, u"outsl"_s).toDouble(), c.consumed);
        EXPECT_DOUBLE_EQ(goods(QString(u""_s), u"cbsl"_s), c.closingSl);
        // Removes both documents so the next case sees only its own.
        for (const int pid : {receipt, sale}) {
            conn().exec(u"delete from djd where pid = :p"_s, {{u":p"_s, pid}});
            conn().exec(u"delete from djm where pid = :p"_s, {{u":p"_s, pid}});
        }
    }
}

class BatchTest : public CostMethodTest {
protected:
    void SetUp() override
    {
        CostMethodTest::SetUp();
        setMethod(u"2"_s);
        for (const char* g : {"A", "B"}) {
            docs.goods(QString::fromLatin1(g));
        }
        // A opens with 4 worth 50 in batch 000X (12.5 each); B opens with Null pieces worth 30 in
        // batch 000N; February adds batch 101A at 150 / 10 = 15 and batch 302C at inprice 9.
        docs.opening(u"A"_s, 4, 50, u"000X"_s);
        docs.opening(u"B"_s, QVariant(), 30, u"000N"_s);
        // Batches from earlier months are found too.
        docs.doc(u"101"_s, u"2024-02-10"_s, {{.spno = u"A"_s, .sl = 10, .je = 150, .pccode = u"101A"_s}});
        docs.doc(u"302"_s, u"2024-02-11"_s, {{.spno = u"A"_s, .sl = 1, .inprice = 9, .pccode = u"302C"_s}});
        conn().exec(
            u"insert into kjq (xyear, xmonth, sdate, edate, cbflag) "
            "values (2024, 2, '2024-02-01 00:00:00', '2024-02-29 00:00:00', '已计算')"_s);
    }
};

TEST_F(BatchTest, LinesTakeTheUnitPriceOfTheirBatch)
{
    // Receipt lines take their own je as cbje, a Null je giving 0.0.
    const int receipt = docs.doc(u"101"_s, u"2024-03-01"_s,
                                 {{.spno = u"A"_s, .sl = 5, .je = 60, .pccode = u"101B"_s},
                                  {.spno = u"A"_s, .sl = -2, .je = -30, .pccode = u"101A"_s},
                                  {.spno = u"B"_s, .sl = 1, .je = QVariant()}});
    // The 102 and 501 lines keep their preset cbje of 7.
    const int other = docs.doc(u"102"_s, u"2024-03-01"_s, {{.spno = u"A"_s, .sl = 1, .je = 9, .cbje = 7}});
    const int in501 = docs.doc(u"501"_s, u"2024-03-01"_s, {{.spno = u"A"_s, .sl = 1, .je = 9, .cbje = 7}});
    const int sale = docs.doc(u"203"_s, u"2024-03-02 10:00:00"_s,
                              {{.spno = u"A"_s, .sl = 3, .je = 90, .pccode = u"101a"_s},
                               {.spno = u"A"_s, .sl = 1, .je = 30, .pccode = QVariant()},
                               {.spno = u"A"_s, .sl = 2, .je = 60, .pccode = u"000X"_s},
                               {.spno = u"A"_s, .sl = 2, .je = 60, .pccode = u"302C"_s},
                               {.spno = u"A"_s, .sl = -1, .je = -30, .pccode = u"101A"_s},
                               {.spno = u"A"_s, .sl = 1, .je = 30, .pccode = u"999Z"_s},
                               {.spno = u"B"_s, .sl = 1, .je = 30, .pccode = u"000N"_s},
                               {.spno = u"B"_s, .sl = QVariant(), .je = 30, .pccode = u"101A"_s}});
    const int count = docs.doc(u"302"_s, u"2024-03-03"_s, {{.spno = u"A"_s, .sl = -1, .pccode = u"302C"_s}});
    runMarch();
    EXPECT_DOUBLE_EQ(docs.cbje(receipt, 1), 60);  // its own amount
    EXPECT_DOUBLE_EQ(docs.cbje(receipt, 2), -30);
    EXPECT_EQ(docs.line(receipt, 3, u"cbje"_s), QVariant(0.0));
    EXPECT_DOUBLE_EQ(docs.cbje(other), 7);  // untouched
    EXPECT_DOUBLE_EQ(docs.cbje(in501), 7);
    const double expected[] = {45, 0, 25, 18, -15, 0, 0, 0};
    for (int xh = 1; xh <= 8; ++xh) {
        EXPECT_EQ(docs.line(sale, xh, u"cbje"_s), QVariant(expected[xh - 1])) << xh;
    }
    // A 302 line is costed from its batch as well: -1 × 9.
    EXPECT_DOUBLE_EQ(docs.cbje(count), -9);
    // Goods hold the opening balances and nothing else.
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbsl"_s), 4);
    EXPECT_DOUBLE_EQ(goods(u"A"_s, u"cbje"_s), 50);
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"cbsl"_s), 0);
    EXPECT_DOUBLE_EQ(goods(u"B"_s, u"cbje"_s), 30);
}

// A line numbered by no whole number (written by hand into the file) cannot
// be placed among the month's lines as they are kept for the next position;
// the method then reads its lines itself and costs them as it costs any.
TEST_F(BatchTest, ALineNumberedOddlyIsCostedFromItsBatchToo)
{
    const int sale = docs.doc(u"203"_s, u"2024-03-02 10:00:00"_s,
                              {{.spno = u"A"_s, .sl = 2, .je = 60, .pccode = u"000X"_s},
                               {.spno = u"A"_s, .sl = 2, .je = 60, .pccode = u"302C"_s}});
    conn().exec(u"update djd set xh = 2.5 where pid = :p and xh = 2"_s, {{u":p"_s, sale}});
    runMarch();
    // 2 × 12.5 from 000X; the line numbered 2.5 gets 2 × 9 from 302C.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 1), 25);
    EXPECT_EQ(conn().scalar(u"select cbje from djd where pid = :p and xh = 2.5"_s, {{u":p"_s, sale}}),
              QVariant(18.0));
}

// A batch's price is that of its first receipt line in document and line
// order, whatever the documents' dates, its code in any letter case.
TEST_F(BatchTest, TheFirstLineOfABatchGivesItsPrice)
{
    // Batch 101Q's first line in entry order is 2 worth 30, 15 each; neither the later 101q line
    // at 70 nor the earlier-dated 2-05 document at 100 sets the price.
    docs.doc(u"101"_s, u"2024-02-20"_s,
             {{.spno = u"A"_s, .sl = 2, .je = 30, .pccode = u"101Q"_s},
              {.spno = u"A"_s, .sl = 1, .je = 70, .pccode = u"101q"_s}});
    docs.doc(u"101"_s, u"2024-02-05"_s, {{.spno = u"A"_s, .sl = 1, .je = 100, .pccode = u"101Q"_s}});
    // 302R and 302r are one batch priced by inprice; the 2-21 line at 8 was entered before the
    // 2-01 line at 99.
    docs.doc(u"302"_s, u"2024-02-21"_s, {{.spno = u"A"_s, .sl = 1, .inprice = 8, .pccode = u"302R"_s}});
    docs.doc(u"302"_s, u"2024-02-01"_s, {{.spno = u"A"_s, .sl = -1, .inprice = 99, .pccode = u"302r"_s}});
    const int sale = docs.doc(u"203"_s, u"2024-03-02 10:00:00"_s,
                              {{.spno = u"A"_s, .sl = 2, .je = 60, .pccode = u"101q"_s},
                               {.spno = u"A"_s, .sl = 1, .je = 30, .pccode = u"302R"_s}});
    runMarch();
    // 2 × 15.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 1), 30);
    // 1 × 8.
    EXPECT_DOUBLE_EQ(docs.cbje(sale, 2), 8);
}

TEST_F(CostMethodTest, AFailurePartWayLeavesNothing)
{
    docs.goods(u"A"_s);
    // Serves both methods: FIFO takes it as the opening layer, batch costing as batch 000X.
    docs.opening(u"A"_s, 10, 100, u"000X"_s);
    docs.doc(u"101"_s, u"2024-03-01"_s, {{.spno = u"A"_s, .sl = 5, .je = 60, .inprice = 12}});
    // The preset cbje of 1 must survive every failed run.
    docs.doc(u"203"_s, u"2024-03-02 10:00:00"_s,
             {{.spno = u"A"_s, .sl = 12, .je = 240, .cbje = 1, .pccode = u"000X"_s}});
    const QStringList goodsBefore = docs.snapshot(u"goods"_s);
    const QStringList linesBefore = docs.snapshot(u"djd"_s);
    // Two FIFO writes and one batch write are each made to throw; after every failure goods, lines
    // and kjq must equal the state before.
    const struct {
        const char* method;
        const char* failAt;
    } cases[] = {{"1", "update djd set outsl = :v"},
                 {"1", "update goods set cbsl = :cbsl"},
                 {"2", "update djd set cbje = :v"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAt);
        setMethod(QString::fromLatin1(c.method));
        const QString prefix = QString::fromLatin1(c.failAt);
        // Throws on the first statement starting with the prefix, so the run stops part-way.
        conn().setExecHook([prefix](const QString& sql) {
            if (sql.startsWith(prefix)) {
                throw DbError(u"磁盘I/O错误"_s, sql);
            }
        });
        const CostCalcOutcome r = RunCostCalc(conn(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        // Cleared before the checks so the snapshot queries and the next case run normally.
        conn().setExecHook({});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, u"磁盘I/O错误"_s);
        EXPECT_EQ(docs.snapshot(u"goods"_s), goodsBefore);
        EXPECT_EQ(docs.snapshot(u"djd"_s), linesBefore);
        // No month is recorded for a failed run, so each case can run March again.
        EXPECT_EQ(docs.count(u"kjq"_s), 0);
    }
}

}  // namespace
