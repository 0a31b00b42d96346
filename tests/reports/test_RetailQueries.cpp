/*
 * Tests the statements that the RetailQueries functions put into a RecordSet for the retail
 * reports: bills with their lines and payments, payment lines and their sums, sold lines, goods
 * sums and the payment kind list. Each test builds a RetailFilter for the whole of day() with
 * oneDay(), sets the filter fields it needs, sets the statement and opens the set. One set can be
 * reused by setting and opening it again. Results are compared through column(), which keeps the
 * row order, so the order each statement returns is tested as well.
 */
#include "core/RecordSet.h"
#include "reports/RetailQueries.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RetailQueriesTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
        addRetailBills();
    }

    // The one day kDay.
    RetailFilter oneDay() const
    {
        RetailFilter f;
        f.sdt = QDateTime(day(), QTime(0, 0, 0));
        f.edt = QDateTime(day(), QTime(23, 59, 59));
        return f;
    }

    QStringList column(RecordSet& rs, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            out << rs.valueAt(r, field).toString();
        }
        return out;
    }

    // Built without a connection; each test attaches one before it sets a statement.
    RecordSet rs{nullptr};
};

TEST_F(RetailQueriesTest, BillsOfOneWholeDayInDateAndIdOrder)
{
    rs.setConnection(&conn());
    setDjLsQry(rs, oneDay());
    rs.open();
    // Pid 3 comes last although it is lower than 4 and 5: rows are ordered by date first, then by
    // id.
    EXPECT_EQ(column(rs, u"pid"_s), (QStringList{u"2"_s, u"4"_s, u"5"_s, u"3"_s}));
}

TEST_F(RetailQueriesTest, TypedFiltersMatchExactlyAndAreBound)
{
    rs.setConnection(&conn());
    struct Case {
        QString djno;
        QString psn;
        QString member;
        QStringList pids;
    };
    // Each case sets bill number, operator and member code, and an empty text leaves that filter
    // off. Parts of numbers, wildcards and quotes find nothing, because numbers compare whole and
    // the filters are bound values.
    const Case cases[] = {
        {u"LS0002"_s, {}, {}, {u"2"_s}},
        {u"ls0003"_s, {}, {}, {u"3"_s}},  // codes compare without letter case
        {u"LS000"_s, {}, {}, {}},         // a part of a number
        {u"LS0002'"_s, {}, {}, {}},
        {u"LS000%"_s, {}, {}, {}},
        {u"LS000_"_s, {}, {}, {}},
        {{}, u"张三"_s, {}, {u"4"_s, u"5"_s}},
        {{}, u"001"_s, {}, {}},  // the operator's code is not what bills keep
        {{}, u"admin' or '1'='1"_s, {}, {}},
        {{}, {}, u"M001"_s, {u"3"_s}},
        {u"LS0003"_s, u"admin"_s, u"M001"_s, {u"3"_s}},
    };
    for (const Case& c : cases) {
        RetailFilter f = oneDay();
        f.djno = c.djno;
        f.psn = c.psn;
        f.memberCode = c.member;
        setDjLsQry(rs, f);
        // Opening must not throw, even for a text with a quote in it.
        ASSERT_NO_THROW(rs.open()) << c.djno.toStdString() << c.psn.toStdString();
        EXPECT_EQ(column(rs, u"pid"_s), c.pids) << c.djno.toStdString() << " " << c.psn.toStdString();
    }
}

TEST_F(RetailQueriesTest, LinesAndPaymentsOfOneBillInTheirOrder)
{
    rs.setConnection(&conn());
    // The lines of bill 3 come in line number order; the fifth has an empty goods name.
    setDjLsLines(rs, 3);
    rs.open();
    EXPECT_EQ(column(rs, u"xh"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(column(rs, u"spname"_s),
              (QStringList{u"长袖衬衫"_s, u"长袖衬衫"_s, u"跑鞋"_s, u"棒球帽"_s, QString()}));
    EXPECT_EQ(rs.valueAt(0, u"colorname"_s).toString(), u"黑色"_s);
    EXPECT_EQ(rs.valueAt(0, u"sizename"_s).toString(), u"中号"_s);

    RecordSet sk(&conn());
    // The payments of bill 2 are ordered by payment code.
    setDjLsPayments(sk, 2);
    sk.open();
    EXPECT_EQ(column(sk, u"skno"_s), (QStringList{u"BANK"_s, u"CASH"_s}));
    EXPECT_EQ(sk.valueAt(1, u"mm"_s).toString(), u"找零"_s);
}

TEST_F(RetailQueriesTest, PaymentLinesAndTheirSums)
{
    rs.setConnection(&conn());
    setLsskQry(rs, oneDay());
    rs.open();
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(column(rs, u"skno"_s), (QStringList{u"BANK"_s, u"CASH"_s, u"CASH"_s}));
    EXPECT_EQ(column(rs, u"djno"_s), (QStringList{u"LS0002"_s, u"LS0002"_s, u"LS0003"_s}));
    // The three payment lines of the day add up to 150 here.
    double total = 0;
    for (int r = 0; r < rs.recordCount(); ++r) {
        total += rs.valueAt(r, u"skje"_s).toDouble();
    }
    EXPECT_DOUBLE_EQ(total, 150.0);

    RetailFilter bank = oneDay();
    bank.skno = u"BANK"_s;
    setLsskQry(rs, bank);
    rs.open();
    EXPECT_EQ(column(rs, u"skje"_s), (QStringList{u"120"_s}));

    RecordSet sum(&conn());
    // Payments are summed per date, operator and kind: cash 30 over two payments, card 120 over
    // one.
    setLsskSum(sum, oneDay());
    sum.open();
    ASSERT_EQ(sum.recordCount(), 2);
    EXPECT_EQ(sum.valueAt(0, u"djdate"_s).toString(), u"2026-03-15"_s);
    EXPECT_EQ(sum.valueAt(0, u"psn_dj"_s).toString(), u"admin"_s);
    EXPECT_EQ(sum.valueAt(0, u"skname"_s).toString(), u"现金"_s);
    EXPECT_DOUBLE_EQ(sum.valueAt(0, u"skje"_s).toDouble(), 30.0);
    EXPECT_EQ(sum.valueAt(0, u"cs"_s).toInt(), 2);
    EXPECT_EQ(sum.valueAt(1, u"skname"_s).toString(), u"银行卡"_s);
    EXPECT_DOUBLE_EQ(sum.valueAt(1, u"skje"_s).toDouble(), 120.0);
    EXPECT_EQ(sum.valueAt(1, u"cs"_s).toInt(), 1);

    setLsskSum(sum, bank);
    sum.open();
    ASSERT_EQ(sum.recordCount(), 1);
    EXPECT_EQ(sum.valueAt(0, u"skname"_s).toString(), u"银行卡"_s);

    RetailFilter other = oneDay();
    other.psn = u"张三"_s;
    // An operator with no payments that day gives no rows.
    setLsskSum(sum, other);
    sum.open();
    EXPECT_EQ(sum.recordCount(), 0);
}

TEST_F(RetailQueriesTest, SoldLinesByCategoryBrandGoodsAndNumber)
{
    rs.setConnection(&conn());
    struct Case {
        QString type, brand, spno, djno;
        QStringList spnos;
    };
    // Each case sets category, brand, goods and bill number, and empty means no filter. The
    // category matches as a prefix, so 01 also covers 0102.
    const Case cases[] = {
        // Lines of goods that no longer exist are left out.
        {{}, {}, {}, {}, {u"G1"_s, u"G2"_s, u"G1"_s, u"G1"_s, u"G4"_s, u"G5"_s}},
        {u"01"_s, {}, {}, {}, {u"G1"_s, u"G2"_s, u"G1"_s, u"G1"_s}},
        {u"0102"_s, {}, {}, {}, {u"G2"_s}},
        // "_" in a code is the character itself, not any character.
        {u"A_"_s, {}, {}, {}, {u"G5"_s}},
        {u"A%"_s, {}, {}, {}, {}},
        {{}, u"B2"_s, {}, {}, {u"G2"_s, u"G4"_s, u"G5"_s}},
        {{}, {}, u"G1"_s, u"LS0003"_s, {u"G1"_s, u"G1"_s}},
        {u"01"_s, u"B1"_s, {}, u"LS0002"_s, {u"G1"_s}},
    };
    for (const Case& c : cases) {
        RetailFilter f = oneDay();
        f.typeNo = c.type;
        f.brandNo = c.brand;
        f.spNo = c.spno;
        f.djno = c.djno;
        setLsspQry(rs, f);
        rs.open();
        EXPECT_EQ(column(rs, u"spno"_s), c.spnos) << c.type.toStdString() << c.brand.toStdString();
    }
    RetailFilter f = oneDay();
    f.typeNo = u"01"_s;
    setLsspQry(rs, f);
    rs.open();
    EXPECT_EQ(rs.valueAt(0, u"typename"_s).toString(), u"衬衫"_s);
    EXPECT_EQ(rs.valueAt(0, u"djno"_s).toString(), u"LS0002"_s);
    // Returns and gifts are listed as lines of their own, each with its kind.
    EXPECT_EQ(column(rs, u"opertype"_s), (QStringList{u"销售"_s, u"销售"_s, u"退货"_s, u"赠送"_s}));
}

TEST_F(RetailQueriesTest, GoodsSumsCountReturnsAndGifts)
{
    rs.setConnection(&conn());
    RetailFilter f = oneDay();
    f.typeNo = u"01"_s;
    setLsspSum(rs, f);
    rs.open();
    // G1's sale, return and gift lines give a quantity of 3 and an amount of 200.
    ASSERT_EQ(column(rs, u"spno"_s), (QStringList{u"G1"_s, u"G2"_s}));
    EXPECT_DOUBLE_EQ(rs.valueAt(0, u"sl"_s).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, u"je"_s).toDouble(), 200.0);
    EXPECT_EQ(rs.valueAt(0, u"typename"_s).toString(), u"衬衫"_s);
    EXPECT_EQ(rs.valueAt(0, u"colorname"_s).toString(), u"黑色"_s);

    f.typeNo.clear();
    f.brandNo = u"B2"_s;
    setLsspSum(rs, f);
    rs.open();
    // Category order first: 0102, A_01, AB01.
    EXPECT_EQ(column(rs, u"spno"_s), (QStringList{u"G2"_s, u"G5"_s, u"G4"_s}));
}

TEST_F(RetailQueriesTest, PaymentKindsInCodeOrder)
{
    // Pairs of name and code, ordered by code: BANK comes before CASH.
    const auto items = skTypeItems(conn());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], qMakePair(u"银行卡"_s, u"BANK"_s));
    EXPECT_EQ(items[1], qMakePair(u"现金"_s, u"CASH"_s));
}

}  // namespace
