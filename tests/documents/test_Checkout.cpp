/*
 * Tests the checkout's payment list, the points a bill earns, and the saving of a retail bill. The
 * `payments` and `rowsOf` helpers build a `CheckoutPayments` for a due amount and render its rows
 * as "skno skje mm" strings for comparison. `SaveRetailTest` seeds goods A01 and B01, a points
 * member type, member M1, existing `djm`/`djm2` rows and a `djparams` counter at 41. It then
 * starts a 100 bill for M1 paid 120 by bank card. The tests check that `SaveRetailBill` writes the
 * header, lines, payments, member points, `bala` and numbering together, and that a refused or
 * failing save leaves every table and the bill as they were.
 */
#include "documents/Checkout.h"
#include "documents/RetailBill.h"

#include "support/Fixtures.h"

#include <cmath>
#include <functional>

namespace {

// Bank-card kind used throughout. As given, paying over the due with it yields a change row; the
// no-change cases copy it and set `zlflag` to "T".
const PaymentKind kBank{QStringLiteral("BANK"), QStringLiteral("银行卡"), QStringLiteral("F2"), QString(),
                        QStringLiteral("F"), QStringLiteral("F")};

CheckoutPayments payments(double due)
{
    CheckoutPayments p;
    p.FDue = due;
    p.FCashName = QStringLiteral("现金");
    p.FCashJfFlag = QStringLiteral("F");
    p.UpdateSums();
    return p;
}

// Trimming drops the trailing blank of rows without `mm`, so a plain cash row reads "CASH 100".
QStringList rowsOf(const CheckoutPayments& p)
{
    QStringList out;
    for (const PaymentRow& r : p.rows) {
        out << QStringLiteral("%1 %2 %3").arg(r.skno).arg(r.skje).arg(r.mm).trimmed();
    }
    return out;
}

TEST(CheckoutPayments, CashBankChangeAndReplacement)
{
    {  // 150 cash on 100: one cash row of what stays in the till
        auto p = payments(100);
        EXPECT_EQ(p.cashBoxAmount(), 100);
        p.AddCash(150);
        EXPECT_EQ(rowsOf(p), QStringList{QStringLiteral("CASH 100")});
        EXPECT_EQ(p.FReceived, 150);
        EXPECT_EQ(p.FChange, 50);
        EXPECT_TRUE(p.covered());
    }
    {  // bank over the due gives a change row
        auto p = payments(100);
        EXPECT_TRUE(p.AddPayment(kBank, 120));
        // The change is booked as a cash row of -20 marked 找零, so the rows still sum to the 100
        // due.
        EXPECT_EQ(rowsOf(p), (QStringList{QStringLiteral("BANK 120"), QStringLiteral("CASH -20 找零")}));
        EXPECT_EQ(p.FReceived, 120);
        EXPECT_EQ(p.FChange, 20);
    }
    {  // a kind that gives no change
        auto p = payments(100);
        PaymentKind noChange = kBank;
        noChange.zlflag = QStringLiteral("T");
        p.AddPayment(noChange, 120);
        EXPECT_EQ(rowsOf(p), QStringList{QStringLiteral("BANK 120")});
        EXPECT_EQ(p.FChange, 0);
    }
    {  // part cash, then bank
        auto p = payments(100);
        p.AddCash(30);
        EXPECT_FALSE(p.covered());
        // While short, `FChange` is received minus due: 30 - 100 = -70.
        EXPECT_EQ(p.FChange, -70);
        p.AddPayment(kBank, 70);
        EXPECT_TRUE(p.covered());
        EXPECT_EQ(rowsOf(p), (QStringList{QStringLiteral("CASH 30"), QStringLiteral("BANK 70")}));
    }
    {  // a new cash amount replaces the earlier one
        auto p = payments(100);
        p.AddCash(30);
        p.AddCash(50);
        EXPECT_EQ(rowsOf(p), QStringList{QStringLiteral("CASH 50")});
    }
    {  // zero amounts add nothing while something is due
        auto p = payments(100);
        EXPECT_FALSE(p.AddCash(0));
        EXPECT_FALSE(p.AddPayment(kBank, 0));
        EXPECT_TRUE(p.rows.isEmpty());
    }
    {  // a free bill takes a cash row of 0; a return bill a negative one
        auto p = payments(0);
        EXPECT_TRUE(p.AddCash(0));
        EXPECT_EQ(rowsOf(p), QStringList{QStringLiteral("CASH 0")});
        EXPECT_TRUE(p.covered());
        auto r = payments(-50);
        EXPECT_TRUE(r.covered());
        r.AddCash(r.cashBoxAmount());
        EXPECT_EQ(rowsOf(r), QStringList{QStringLiteral("CASH -50")});
    }
    {  // deleting the bank row keeps the change row; sums follow
        auto p = payments(100);
        p.AddPayment(kBank, 120);
        // `current` picks the row `DeleteCurrent` removes; here the bank row, leaving only the -20
        // change row as `FReceived`.
        p.current = 0;
        p.DeleteCurrent();
        EXPECT_EQ(rowsOf(p), QStringList{QStringLiteral("CASH -20 找零")});
        EXPECT_EQ(p.FReceived, -20);
    }
}

// For "JE" the base is capped at `hjje` and divided by `rate`: 120 on a 100 total gives 100 / 10 =
// 10. A rate of 0 gives 0. For "SP" the goods points are taken. Halves round to even, so 2.5 gives
// 2 and 3.5 gives 4.
TEST(CheckoutPayments, PointsRoundHalvesToEven)
{
    struct Case {
        const char* type;
        double rate, base, hjje, goods, points;
    };
    const Case cases[] = {
        {"JE", 10, 100, 100, 0, 10},  {"JE", 10, 120, 100, 0, 10},  // capped at the total
        {"JE", 0, 100, 100, 0, 0},    {"JE", 10, 25, 100, 0, 2},    // 2.5 -> 2
        {"JE", 10, 35, 100, 0, 4},    {"SP", 0, 0, 100, 1.5, 2},     // 3.5 -> 4, 1.5 -> 2
        {"SP", 0, 0, 100, 2.5, 2},    {"NOT", 10, 100, 100, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BillPoints(QString::fromLatin1(c.type), c.rate, c.base, c.hjje, c.goods), c.points)
            << c.type << " " << c.base << " " << c.goods;
    }
}

class SaveRetailTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(QStringLiteral("insert into goods (spno, spname, lsprice, score) values "
                                   "('A01', '衬衫', 60, 1.5), ('B01', '长裤', 40, 1)"));
        conn().exec(QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
                                   "('JE', '积分卡', 'LS', 1, 'JE', 10)"));
        // Member M1 starts at 5 points with a null `hjje`; a saved 100 sale leaves 15 and 100, so
        // the null counts as 0.
        conn().exec(QStringLiteral("insert into member (membercode, membername, typeno, hjscore, hjje) values "
                                   "('M1', '王五', 'JE', 5, null)"));
        // With pid 5 in `djm` and 7 in `djm2`, the saved bill takes pid 8, one past the larger of
        // the two.
        conn().exec(QStringLiteral("insert into djm (pid, djtype) values (5, '101')"));
        conn().exec(QStringLiteral("insert into djm2 (pid, djtype) values (7, '101')"));
        // A counter of 41 makes the saved bill LS000042 and leaves `maxno` at 42.
        conn().exec(QStringLiteral("update djparams set maxno = 41 where djtype = '203'"));
        bill = std::make_unique<RetailBill>(conn());
        startBill();
    }

    // Bill of A01 and B01 for member M1 (100), paid by bank card 120 with 20 change.
    void startBill()
    {
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        bill->AddGoods(QStringLiteral("B01"));
        bill->SetMember(BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QString(), 5}, QStringLiteral("JE"));
        // The due is the bill's total, 60 + 40 = 100.
        pay = payments(bill->qryM.asFloat(QStringLiteral("hjje")));
        pay.AddPayment(kBank, 120);
    }

    int count(const char* table) { return conn().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt(); }

    std::unique_ptr<RetailBill> bill;
    CheckoutPayments pay;
};

TEST_F(SaveRetailTest, WritesEveryRowInOneTransaction)
{
    // One save must write the header, the payments, the lines, the member's points, the stock and
    // the counter, as checked below.
    SaveRetailBill(*bill, pay);
    Query m(conn());
    m.exec(QStringLiteral("select * from djm where djtype = '203'"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.integer(QStringLiteral("pid")), 8);
    EXPECT_EQ(m.str(QStringLiteral("djno")), QStringLiteral("LS000042"));
    EXPECT_EQ(m.num(QStringLiteral("hjje")), 100);
    EXPECT_EQ(m.num(QStringLiteral("skje")), 120);
    EXPECT_EQ(m.num(QStringLiteral("zlje")), 20);
    // 10 points = 100 / 10 at the member type's rate of 10.
    EXPECT_EQ(m.num(QStringLiteral("score")), 10);
    EXPECT_EQ(m.str(QStringLiteral("membercode")), QStringLiteral("M1"));
    EXPECT_EQ(m.str(QStringLiteral("psn_dj")), QStringLiteral("admin"));
    m.close();
    EXPECT_EQ(conn().scalar(QStringLiteral("select maxno from djparams where djtype='203'")).toInt(), 42);
    // The payment rows come in `xh` order: the bank's 120 first, then the -20 change row.
    EXPECT_EQ(conn().scalar(QStringLiteral("select group_concat(xh || skno || skje || coalesce(mm,''), ',') "
                                           "from (select * from djsk where pid = 8 order by xh)")).toString(),
              QStringLiteral("1BANK120.0,2CASH-20.0找零"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djd where pid = 8")).toInt(), 2);
    EXPECT_EQ(conn().scalar(QStringLiteral("select hjscore || '/' || hjje from member where membercode='M1'")).toString(),
              QStringLiteral("15.0/100.0"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select lssl from bala where spno='A01'")).toDouble(), 1);
    // After the save the bill's lines have no edits left pending.
    EXPECT_FALSE(bill->qryD.updatesPending());
}

TEST_F(SaveRetailTest, ASavedBillCannotBeSavedAgain)
{
    SaveRetailBill(*bill, pay);
    // Were the screen unable to start the next bill, the saved one must not go through twice.
    EXPECT_THROW(SaveRetailBill(*bill, pay), Refused);
    EXPECT_EQ(count("djsk"), 2);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where djtype='203'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select hjscore from member")).toDouble(), 15);
    EXPECT_EQ(conn().scalar(QStringLiteral("select lssl from bala where spno='A01'")).toDouble(), 1);
}

TEST_F(SaveRetailTest, FailureAnywhereWritesNothingAndCanBeRetried)
{
    // Each prefix is the start of one write the save issues, so the loop fails the save at each
    // write in turn, the commit included.
    const char* points[] = {"insert into djsk", "update member", "insert into \"djm\"", "update djparams",
                            "insert into \"djd\"", "update bala", "commit"};
    for (const char* at : points) {
        const QString needle = QString::fromLatin1(at);
        // The hook sees each statement's SQL before it runs; throwing `DbError` here aborts the
        // save at that statement.
        conn().setExecHook([needle](const QString& sql) {
            if (sql.startsWith(needle)) {
                throw DbError(QStringLiteral("injected"), sql);
            }
        });
        EXPECT_THROW(SaveRetailBill(*bill, pay), DbError) << at;
        conn().setExecHook(nullptr);
        // After any failure no transaction may stay open; the tables hold only the seeded `djm`
        // row, the counter is back at 41 and the points are back at 5.
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(count("djm"), 1) << at;
        EXPECT_EQ(count("djd") + count("djsk") + count("bala"), 0) << at;
        EXPECT_EQ(conn().scalar(QStringLiteral("select maxno from djparams where djtype='203'")).toInt(), 41);
        EXPECT_EQ(conn().scalar(QStringLiteral("select hjscore from member")).toDouble(), 5);
        EXPECT_EQ(bill->qryD.recordCount(), 2);  // the bill is still on screen
        // The bill keeps its two lines and is not left busy, so the same save can be retried.
        EXPECT_FALSE(bill->FBusy);
    }
    // Someone else saves meanwhile: the retry draws fresh ids.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (8, '101')"));
    SaveRetailBill(*bill, pay);
    EXPECT_EQ(conn().scalar(QStringLiteral("select pid from djm where djtype='203'")).toInt(), 9);
    EXPECT_EQ(count("djd"), 2);
    EXPECT_EQ(count("djsk"), 2);
}

// The points a sale adds never carry the member past the limit, either way:
// the sale is refused whole.
TEST_F(SaveRetailTest, PointsOfASaleStayWithinTheMembersLimit)
{
    struct Case {
        double qcscore;  // the member holds this + 5 before the sale's 10
        bool saved;
    };
    const Case cases[] = {{9999984.99, true}, {9999985, false}, {-10000014.99, true}, {-10000015, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qcscore);
        // Earlier cases may have saved, so every table a save writes is cleared and the member
        // reset before a fresh bill is started.
        conn().exec(QStringLiteral("delete from djm where djtype = '203'"));
        conn().exec(QStringLiteral("delete from djd"));
        conn().exec(QStringLiteral("delete from djsk"));
        conn().exec(QStringLiteral("delete from bala"));
        conn().exec(QStringLiteral("update member set qcscore = :q, hjscore = 5, hjje = null"),
                    {{QStringLiteral(":q"), c.qcscore}});
        startBill();
        try {
            SaveRetailBill(*bill, pay);
            EXPECT_TRUE(c.saved);
        } catch (const Refused& r) {
            EXPECT_FALSE(c.saved);
            EXPECT_EQ(r.text(), QStringLiteral("结账后的会员积分超出范围，必须在-9999999.99到9999999.99之间"));
        }
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(conn().scalar(QStringLiteral("select hjscore from member")).toDouble(), c.saved ? 15 : 5);
        EXPECT_EQ(count("djsk"), c.saved ? 2 : 0);
        EXPECT_EQ(count("djd"), c.saved ? 2 : 0);
        EXPECT_EQ(count("bala"), c.saved ? 2 : 0);
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where djtype = '203'")).toInt(), c.saved ? 1 : 0);
    }
}

// Amounts are written in cents, and the texts meant empty as '' (not Null).
TEST_F(SaveRetailTest, AmountsAreStoredRoundedAndEmptyTextsAsEmpty)
{
    bill->NewDj();  // no member
    bill->AddGoods(QStringLiteral("A01"));
    // At 19.31 the cash of 100 leaves 80.69 change; comparing to the literal checks that the
    // stored value is rounded to cents.
    bill->SetPrice(19.31);  // a change of 80.69 from 100
    pay = payments(bill->qryM.asFloat(QStringLiteral("hjje")));
    pay.AddCash(100);
    SaveRetailBill(*bill, pay);
    Query m(conn());
    m.exec(QStringLiteral("select skje, zlje, hjje, membercode from djm where djtype = '203'"));
    ASSERT_TRUE(m.next());
    // Exactly the double nearest each amount in cents, not 80.6900000000001.
    EXPECT_EQ(m.num(QStringLiteral("zlje")), 80.69);
    EXPECT_EQ(m.num(QStringLiteral("skje")), 100);
    EXPECT_EQ(m.num(QStringLiteral("hjje")), 19.31);
    // With no member the code is stored as an empty text, not as null.
    EXPECT_FALSE(m.value(QStringLiteral("membercode")).isNull());
    EXPECT_EQ(m.str(QStringLiteral("membercode")), QString());
    m.close();
    EXPECT_EQ(conn().scalar(QStringLiteral("select skje from djsk")).toDouble(), 19.31);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djsk where skcode = '' and mm = ''")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where membercode = ''")).toInt(), 1);
}

// No caller can store a bill without lines, with amounts that are not finite or
// with payments that do not settle the due; nothing is written then.
TEST_F(SaveRetailTest, RefusesBillsThatDoNotAddUp)
{
    struct Case {
        const char* name;
        std::function<void(RetailBill&, CheckoutPayments&)> spoil;
        const char* refusal;
    };
    // Sets a line field as no line function would: values in (row, value) pairs.
    const auto setLines = [](const char* field, std::vector<std::pair<int, double>> values) {
        return [field, values](RetailBill& b, CheckoutPayments&) {
            for (const auto& [row, v] : values) {
                b.qryD.moveTo(row);
                b.qryD.edit();
                b.qryD.setValue(QString::fromLatin1(field), v);
                b.qryD.post();
            }
        };
    };
    const Case cases[] = {
        {"no lines", [](RetailBill& b, CheckoutPayments&) { b.NewDj(); }, "请输入分录"},
        {"a line quantity NaN", setLines("sl", {{0, std::nan("")}}), "单据金额无效，不能保存"},
        // Lines beyond what a bill holds, their total still the 100 paid: a
        // member's price or a held bill can bring them, no line function can.
        {"a line amount out of range, another offsetting it", setLines("je", {{0, 10000060}, {1, -9999960}}),
         "单据金额无效，不能保存"},
        {"a line price out of range", setLines("price", {{0, 10000000}}), "单据金额无效，不能保存"},
        {"a line quantity out of range", setLines("sl", {{0, 100000}}), "单据金额无效，不能保存"},
        {"an infinite payment", [](RetailBill&, CheckoutPayments& p) { p.rows[0].skje = INFINITY; },
         "单据金额无效，不能保存"},
        {"a barcode as the amount received",
         [](RetailBill&, CheckoutPayments& p) {
             // Received minus change is still 100, so the payments settle the due; the refusal
             // comes from the amount being out of range, not from a mismatch.
             p.FReceived = 6921003000014;
             p.FChange = 6921002999914;
         },
         "单据金额无效，不能保存"},
        {"payments short of the due", [](RetailBill&, CheckoutPayments& p) { p.rows.removeLast(); },
         "收款金额与应收金额不符，不能保存"},
        {"received and change that do not settle the due",
         [](RetailBill&, CheckoutPayments& p) { p.FChange = 10; }, "收款金额与应收金额不符，不能保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBill();
        c.spoil(*bill, pay);
        try {
            SaveRetailBill(*bill, pay);
            ADD_FAILURE() << "saved";
        } catch (const Refused& r) {
            // Each case must be refused with its own text, and the checks below confirm nothing
            // was written.
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where djtype = '203'")).toInt(), 0);
        EXPECT_EQ(count("djd") + count("djsk") + count("bala"), 0);
        EXPECT_EQ(conn().scalar(QStringLiteral("select hjscore from member")).toDouble(), 5);
    }
}

// What the checkout hands over in its own cases is stored.
TEST_F(SaveRetailTest, SettledCasesAreStored)
{
    struct Case {
        const char* name;
        std::function<void(RetailBill&, CheckoutPayments&)> pay;
    };
    const Case cases[] = {
        {"cash with change", [](RetailBill&, CheckoutPayments& p) {
             p = payments(100);
             p.AddCash(150);
         }},
        {"a kind without change pays more", [](RetailBill&, CheckoutPayments& p) {
             p = payments(100);
             PaymentKind k = kBank;
             k.zlflag = QStringLiteral("T");
             p.AddPayment(k, 120);
         }},
        {"a refund closed with nothing paid out", [](RetailBill& b, CheckoutPayments& p) {
             b.SetReturn();
             b.qryD.moveTo(0);
             b.SetReturn();
             p = payments(b.qryM.asFloat(QStringLiteral("hjje")));
         }},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBill();
        c.pay(*bill, pay);
        EXPECT_NO_THROW(SaveRetailBill(*bill, pay));
        // Bills of type '203' are not cleared between cases, so each successful save adds one.
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where djtype = '203'")).toInt(), ++saved);
    }
}

}  // namespace
