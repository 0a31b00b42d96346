/*
 * Tests of RetailBill against a seeded database: SetUp inserts three goods, their colours and
 * sizes, a stock row for A01 and five member types, then opens a new bill. Each test adds lines
 * with AddGoods and checks the detail rows in qryD, the master fields in qryM and the tip text.
 * Together the tests pin down line numbering after deletes, dating by the first line, member
 * pricing rules, free gifts under repricing, and when goods prices are read again from the
 * database.
 */
#include "documents/RetailBill.h"

#include "core/Clock.h"

#include "support/Fixtures.h"

namespace {

class RetailBillTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(QStringLiteral(
            "insert into goods (spno, spname, spmodal, colorno, sizeno, lsprice, vipprice, xsprice, score) values "
            "('A01', '衬衫', 'K1', '01', 'M', 200, 180, 150, 2), "
            "('B01', '长裤', 'K2', '02', 'L', 100, 90, 70, 1), "
            "('C01', '袜子', 'K3', '01', 'M', 33.33, 30, 20, 0.5)"));
        addColorsAndSizes();
        // This stock row gives A01 the on-hand quantity of 12 (5 + 10 - 3) that the first test
        // expects on its line.
        conn().exec(QStringLiteral("insert into bala (spno, qcsl, grsl, lssl) values ('A01', 5, 10, 3)"));
        // 'BAD' has a zktype no rule knows ('QQ'), so the pricing test can check the fallback to
        // retail.
        conn().exec(QStringLiteral(
            "insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
            "('ZK', '折扣卡', 'ZK', 0.85, 'JE', 10), ('VIP', '贵宾卡', 'VIP', 1, 'SP', 0), "
            "('LS', '普通卡', 'LS', 1, 'NOT', 0), ('XS', '批发卡', 'XS', 1, 'NOT', 0), "
            "('BAD', '坏规则', 'QQ', 1, 'NOT', 0)"));
        bill = std::make_unique<RetailBill>(conn());
        // The bill starts in insert state, so a test can add lines without any further call.
        bill->NewDj();
    }

    // Reads a detail field by name at the given row, without moving the current record.
    double lineValue(int row, const char* f) { return bill->qryD.valueAt(row, QString::fromLatin1(f)).toDouble(); }
    QString lineText(int row, const char* f) { return bill->qryD.valueAt(row, QString::fromLatin1(f)).toString(); }

    std::unique_ptr<RetailBill> bill;
};

TEST_F(RetailBillTest, NewBillAndLinesWithCachedGoods)
{
    EXPECT_EQ(bill->qryM.state(), RecordSet::State::Insert);
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djtype")), QStringLiteral("203"));
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), QStringLiteral("LS000001"));
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("psn_dj")), QStringLiteral("admin"));

    bill->AddGoods(QStringLiteral("A01"));
    // Adding the same item twice gives two lines of quantity 1 each, so the total is 2 × 200 =
    // 400.
    bill->AddGoods(QStringLiteral("A01"));  // never merged
    ASSERT_EQ(bill->qryD.recordCount(), 2);
    EXPECT_EQ(bill->qryD.valueAt(0, QStringLiteral("xh")).toInt(), 1);
    EXPECT_EQ(bill->qryD.valueAt(1, QStringLiteral("xh")).toInt(), 2);
    EXPECT_EQ(lineValue(0, "sl"), 1);
    EXPECT_EQ(lineText(0, "opertype"), QStringLiteral("销售"));
    EXPECT_EQ(lineText(0, "_spname"), QStringLiteral("衬衫"));
    EXPECT_EQ(lineText(0, "_colorname"), QStringLiteral("黑色"));
    EXPECT_EQ(lineText(0, "_sizename"), QStringLiteral("中号"));
    EXPECT_EQ(lineValue(0, "_kc"), 12);  // 5 + 10 - 3, not reduced by the open bill
    EXPECT_EQ(lineValue(0, "je"), 200);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 400);
    EXPECT_EQ(bill->tipText(), QStringLiteral("    总数量：2.00  总金额：400.00"));
    EXPECT_EQ(bill->qryD.updatesPending(), true);
    // The lines live only in the pending record set until the bill is saved.
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djd")).toInt(), 0);  // nothing written
}

TEST_F(RetailBillTest, DeletingKeepsGapsAndNumbersFromTheLastLine)
{
    for (int i = 0; i < 3; ++i) {
        bill->AddGoods(QStringLiteral("B01"));
    }
    // Deletes the middle of three lines, leaving xh 1 and 3.
    bill->qryD.moveTo(1);
    EXPECT_TRUE(bill->DeleteLine());
    EXPECT_EQ(bill->qryD.valueAt(0, QStringLiteral("xh")).toInt(), 1);
    EXPECT_EQ(bill->qryD.valueAt(1, QStringLiteral("xh")).toInt(), 3);
    bill->AddGoods(QStringLiteral("B01"));
    // The new line gets 4, one past the last line's xh, not the line count plus one.
    EXPECT_EQ(bill->qryD.valueAt(2, QStringLiteral("xh")).toInt(), 4);
    // DeleteLine returns false once no line is left, so this loop empties the bill.
    while (bill->DeleteLine()) {
    }
    // On an empty bill the next number starts again at 1, and the total falls to 0.
    EXPECT_EQ(bill->FNextXh, 1);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 0);
}

TEST_F(RetailBillTest, BillIsDatedByItsFirstLine)
{
    // The bill opens the evening before, yet its date is taken from the first line's time, not
    // from NewDj or a later line.
    Clock::setNow(QDateTime(QDate(2014, 11, 30), QTime(21, 0)));
    bill->NewDj();
    Clock::setNow(QDateTime(QDate(2014, 12, 1), QTime(9, 5)));
    bill->AddGoods(QStringLiteral("A01"));
    Clock::setNow(QDateTime(QDate(2014, 12, 1), QTime(9, 30)));
    bill->AddGoods(QStringLiteral("B01"));
    EXPECT_EQ(bill->qryM.value(QStringLiteral("djdate")).toDateTime(), QDateTime(QDate(2014, 12, 1), QTime(9, 5)));
}

TEST_F(RetailBillTest, MemberPriceRules)
{
    struct Case {
        const char* type;
        double price1, zkd, price;
    };
    // Columns: member type, the expected retail price shown as price1, the rate, and the sale
    // price. For ZK: 200 × 0.85 = 170; VIP uses the vipprice 180 with rate 1.
    const Case cases[] = {
        {"ZK", 200, 0.85, 170}, {"VIP", 180, 1, 180}, {"LS", 200, 1, 200},
        {"XS", 150, 1, 150},    {"BAD", 200, 1, 200},  // an unknown rule sells at the retail price, not at 0
        {"NONE", 200, 1, 200},                         // a missing type too
        {"NOZK", 200, 1, 200},  // a discount rule without a rate gives no discount, not 0
        {"BLANK", 200, 1, 200},
    };
    conn().exec(QStringLiteral(
        "insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
        "('NOZK', '无折扣率', 'ZK', null, 'NOT', 0), ('BLANK', '空折扣率', 'ZK', '', 'NOT', 0)"));
    for (const Case& c : cases) {
        // A fresh bill for each case keeps one case's member and lines from affecting the next.
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        // SetMember reprices the line that is already on the bill.
        bill->SetMember(BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QString(), 12}, QString::fromLatin1(c.type));
        EXPECT_EQ(lineValue(0, "price1"), c.price1) << c.type;
        EXPECT_DOUBLE_EQ(lineValue(0, "zkd"), c.zkd) << c.type;
        EXPECT_EQ(lineValue(0, "price"), c.price) << c.type;
        EXPECT_EQ(lineValue(0, "je"), c.price) << c.type;
        EXPECT_EQ(bill->qryM.asString(QStringLiteral("membercode")), QStringLiteral("M1"));
        // New lines follow the member's rule as well.
        bill->AddGoods(QStringLiteral("A01"));
        EXPECT_EQ(lineValue(1, "price"), c.price) << c.type;
    }
    bill->ClearMember();
    // Clearing the member alone leaves the last case's prices, so the lines are reset to retail
    // explicitly.
    bill->ResetLinesToRetail();
    EXPECT_EQ(lineValue(0, "price"), 200);
    EXPECT_EQ(lineValue(0, "zkd"), 1);
    EXPECT_TRUE(bill->FZkType.isEmpty());
    EXPECT_TRUE(bill->qryM.asString(QStringLiteral("membercode")).isEmpty());
}

TEST_F(RetailBillTest, RepricingLeavesGiftsFree)
{
    bill->AddGoods(QStringLiteral("A01"));
    bill->AddGoods(QStringLiteral("B01"));
    // Marks the current line, the B01 just added, as a gift.
    bill->SetGift();
    bill->SetMember(BillMember{QStringLiteral("M1"), QString(), QString(), 0}, QStringLiteral("VIP"));
    EXPECT_EQ(lineValue(1, "price"), 0);
    EXPECT_EQ(lineValue(1, "je"), 0);
    EXPECT_EQ(lineValue(1, "price1"), 90);
    // 180 is A01's vipprice plus the gift's 0; the gift still records its member price of 90 in
    // price1.
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 180);
}

// Prices changed on another workstation count from the next line of the same
// item on, and for repricing; lines already entered keep theirs until repriced.
TEST_F(RetailBillTest, PricesAreReadForEachNewLineAndOnRepricing)
{
    bill->AddGoods(QStringLiteral("A01"));
    // Changes the database after the first line, as another workstation would.
    conn().exec(QStringLiteral("update goods set lsprice = 210, vipprice = 190, spname = '新名' where spno = 'A01'"));
    bill->AddGoods(QStringLiteral("A01"));
    EXPECT_EQ(lineValue(0, "price"), 200);
    EXPECT_EQ(lineValue(1, "price"), 210);
    EXPECT_EQ(lineValue(1, "price1"), 210);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 410);
    EXPECT_EQ(lineText(1, "_spname"), QStringLiteral("衬衫"));  // what a line shows stays as entered

    conn().exec(QStringLiteral("update goods set vipprice = 185 where spno = 'A01'"));
    // Repricing reads the current vipprice, 185, for both lines, whatever price each line carried
    // before.
    bill->SetMember(BillMember{QStringLiteral("M1"), QString(), QString(), 0}, QStringLiteral("VIP"));
    EXPECT_EQ(lineValue(0, "price"), 185);
    EXPECT_EQ(lineValue(1, "price"), 185);

    conn().exec(QStringLiteral("update goods set lsprice = 220 where spno = 'A01'"));
    // Both lines go back to the new retail price: 2 × 220 = 440.
    bill->ResetLinesToRetail();
    EXPECT_EQ(lineValue(0, "price"), 220);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 440);
}

}  // namespace
