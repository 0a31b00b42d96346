// Held bills (hold, recall, the held-bill list), the receipt look-up with its
// reprint, and the whole-bill return.
#include "core/Clock.h"
#include "core/DjStore.h"
#include "core/RecordSet.h"
#include "documents/HeldBills.h"
#include "documents/RetailBill.h"
#include "documents/ui/DocumentsForms.h"
#include "documents/ui/RetailHeld.h"
#include "documents/ui/TfrmThDj.h"
#include "documents/ui/TfrmUpDj.h"
#include "documents/ui/TicketPrint.h"
#include "widgets/DbGrid.h"
#include "widgets/FormRegistry.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/PdfPrinter.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

namespace {

// Header texts expected, in column order, on the master grid of both the held-bill list and the
// receipt look-up.
const QStringList kMasterTitles = {QStringLiteral("单据时间"), QStringLiteral("单据编号"),
                                   QStringLiteral("合计金额"), QStringLiteral("实收金额"),
                                   QStringLiteral("找零"),     QStringLiteral("操作员"),
                                   QStringLiteral("会员卡号"), QStringLiteral("本单积分")};
// Header texts expected, in column order, on the line grid of both list dialogs.
const QStringList kLineTitles = {
    QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("款号"), QStringLiteral("颜色"),
    QStringLiteral("尺码"),     QStringLiteral("商品单位"), QStringLiteral("数量"), QStringLiteral("原价"),
    QStringLiteral("折扣"),     QStringLiteral("单价"),     QStringLiteral("金额"), QStringLiteral("类型")};

// The fields of a bill line that the tests compare; the defaulted `==` compares the doubles
// exactly, so expected values must be the exact numbers the bill stores.
struct Line {
    QString spno;
    double sl, price1, zkd, price, je;
    QString opertype;
    bool operator==(const Line&) const = default;
};

// Lets gtest print a `Line` in failure messages, e.g. "A01 2 x 59 (59 @1) = 118 销售" for quantity
// 2, price 59, list price 59, discount 1 and amount 118.
std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << l.spno.toStdString() << " " << l.sl << " x " << l.price << " (" << l.price1 << " @" << l.zkd
              << ") = " << l.je << " " << l.opertype.toStdString();
}

class HeldBillsTest : public LoggedInTest {
protected:
    // Every test starts at 2024-03-05 10:30 with three goods and an empty new bill open. The goods
    // are A01 at retail 200, B01 at 100 and C01 at 33.33. Member M1 is of type ZK, with discount
    // 0.85 and amount-based points at rate 10. Member M2's type GONE has no `membertype` row.
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // A fixed clock makes the held bills' dates and the look-up's whole-day ranges
        // predictable.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 0)));
        conn().exec(
            QStringLiteral("insert into goods (spno, spname, spmodal, spdw, colorno, sizeno, lsprice, "
                           "vipprice, xsprice, score) values "
                           "('A01', '衬衫', 'K1', '件', '01', 'M', 200, 180, 150, 2), "
                           "('B01', '长裤', 'K2', '条', '02', 'L', 100, 90, 70, 1), "
                           "('C01', '袜子', 'K3', '双', '01', 'M', 33.33, 30, 20, 0.5)"));
        addColorsAndSizes();
        conn().exec(
            QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
                           "('ZK', '折扣卡', 'ZK', 0.85, 'JE', 10)"));
        conn().exec(
            QStringLiteral("insert into member (membercode, membername, typeno, qcscore, hjscore) values "
                           "('M1', '王五', 'ZK', 10, 2.5), ('M2', '赵六', 'GONE', null, 7)"));
        // The bill under test; `loginAs` and the recall tests reuse this one object across several
        // `NewDj` calls.
        bill = std::make_unique<RetailBill>(conn());
        bill->NewDj();
    }

    int count(const QString& sql) { return conn().scalar(sql).toInt(); }

    // Held bill pid as the held-bill list shows it now.
    HeldBillRef listed(int pid)
    {
        RecordSet list(&conn());
        OpenHeldBills(list);
        for (int row = 0; row < list.recordCount(); ++row) {
            list.moveTo(row);
            if (list.asInteger(QStringLiteral("pid")) == pid) {
                return HeldBillRefOf(list);
            }
        }
        ADD_FAILURE() << "held bill " << pid << " is not listed";
        return {};
    }
    int heldMasters() { return count(QStringLiteral("select count(*) from djm3")); }
    int heldLines() { return count(QStringLiteral("select count(*) from djd3")); }

    QList<Line> billLines()
    {
        // Snapshot of the open bill's lines in row order, for whole-list comparisons before and
        // after hold, recall and return.
        QList<Line> out;
        const RecordSet& d = bill->qryD;
        d.forEachRow([&](int r) {
            out.append({d.valueAt(r, QStringLiteral("spno")).toString(),
                        d.valueAt(r, QStringLiteral("sl")).toDouble(),
                        d.valueAt(r, QStringLiteral("price1")).toDouble(),
                        d.valueAt(r, QStringLiteral("zkd")).toDouble(),
                        d.valueAt(r, QStringLiteral("price")).toDouble(),
                        d.valueAt(r, QStringLiteral("je")).toDouble(),
                        d.valueAt(r, QStringLiteral("opertype")).toString()});
        });
        return out;
    }
    QList<int> billXh()
    {
        QList<int> out;
        bill->qryD.forEachRow([&](int r) { out << bill->qryD.valueAt(r, QStringLiteral("xh")).toInt(); });
        return out;
    }

    // A bill of four lines with the third deleted (line numbers 1, 2, 4): a
    // member's discounted line, a gift, and a line with a price of its own.
    void fillBill()
    {
        bill->AddGoods(QStringLiteral("A01"));
        bill->AddGoods(QStringLiteral("B01"));
        bill->AddGoods(QStringLiteral("C01"));
        bill->AddGoods(QStringLiteral("C01"));
        bill->SetMember(
            BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("折扣卡"), 12.5},
            QStringLiteral("ZK"));
        // Row 1 is the B01 line.
        bill->qryD.moveTo(1);
        bill->SetGift();
        // Row 2 is the first C01; once it is deleted, row 2 is the second C01, whose xh stays 4.
        bill->qryD.moveTo(2);
        ASSERT_TRUE(bill->DeleteLine());
        bill->qryD.moveTo(2);
        bill->SetQuantity(1, 3);
        bill->SetPrice(25);
    }

    // Saved retail bills: pid 5 today at 23:59:59 with a member and payments,
    // pid 6 today at 00:00:00, pid 4 yesterday, pid 7 tomorrow, pid 8 a purchase
    // receipt of today.
    void saveBills()
    {
        conn().exec(QStringLiteral(
            "insert into djm (pid, djtype, djno, djdate, psn_dj, membercode, hjje, skje, zlje, score) values "
            "(5, '203', 'LS000005', '2024-03-05 23:59:59', 'lisi', 'M1', 208, 220, 12, 20), "
            "(6, '203', 'LS000006', '2024-03-05 00:00:00', 'admin', '', 200, 200, 0, 0), "
            "(4, '203', 'LS000004', '2024-03-04 23:59:59', 'admin', '', 100, 100, 0, 0), "
            "(7, '203', 'LS000007', '2024-03-06 00:00:00', 'admin', '', 100, 100, 0, 0), "
            "(8, '101', 'JH000001', '2024-03-05 12:00:00', 'admin', '', 100, 0, 0, 0)"));
        conn().exec(
            QStringLiteral("insert into djd (pid, xh, spno, sl, price1, zkd, price, je, opertype) values "
                           "(5, 1, 'A01', 2, 59, 1, 59, 118, '销售'), "
                           "(5, 2, 'B01', 1, 100, 1, 0, 0, '赠送'), "
                           "(5, 3, 'C01', 3, 33.33, 0.9, 30, 90, '销售'), "
                           "(6, 1, 'A01', 1, 200, 1, 200, 200, '销售')"));
        conn().exec(
            QStringLiteral("insert into djsk (pid, xh, skno, skname, skje, mm) values "
                           "(5, 2, 'CASH', '现金', 108, null), (5, 1, 'BANK', '银行卡', 112, null)"));
    }

    std::unique_ptr<RetailBill> bill;
};

// ---------------------------------------------------------------- holding and recalling

TEST_F(HeldBillsTest, HoldAndRecallRoundTrip)
{
    fillBill();
    const QList<Line> lines = billLines();
    ASSERT_EQ(billXh(), QList<int>({1, 2, 4}));
    const double total = bill->qryM.asFloat(QStringLiteral("hjje"));
    EXPECT_DOUBLE_EQ(total, 170 + 0 + 75);

    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(11, 0, 5)));
    // The first held bill in an empty `djm3` gets id 1.
    EXPECT_EQ(HoldDj(*bill), 1);

    // The held rows.
    Query m(conn());
    m.exec(QStringLiteral("select * from djm3"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.integer(QStringLiteral("pid")), 1);
    // The held row's date is the clock at the moment of holding, 11:00:05, not the bill's opening
    // time.
    EXPECT_EQ(m.str(QStringLiteral("djdate")), QStringLiteral("2024-03-05 11:00:05"));
    EXPECT_EQ(m.str(QStringLiteral("djtype")), QStringLiteral("203"));
    EXPECT_EQ(m.str(QStringLiteral("psn_dj")), QStringLiteral("admin"));
    EXPECT_EQ(m.num(QStringLiteral("hjje")), total);
    EXPECT_EQ(m.str(QStringLiteral("membercode")), QStringLiteral("M1"));
    EXPECT_FALSE(m.value(QStringLiteral("score")).isNull());
    // Points are stored as 0 rather than null, while the number and the received amount stay null
    // until the bill is really saved.
    EXPECT_EQ(m.num(QStringLiteral("score")), 0);
    EXPECT_TRUE(m.value(QStringLiteral("djno")).isNull());
    EXPECT_TRUE(m.value(QStringLiteral("skje")).isNull());
    EXPECT_FALSE(m.next());
    m.close();
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select group_concat(xh || spno, ',') from "
                                         "(select * from djd3 where pid = 1 order by xh)"))
                  .toString(),
              QStringLiteral("1A01,2B01,3C01"));
    // Nothing of it is a document, paid or posted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from djm")) +
                  count(QStringLiteral("select count(*) from djd")) +
                  count(QStringLiteral("select count(*) from djsk")) +
                  count(QStringLiteral("select count(*) from bala")),
              0);

    // A new, empty bill without a member.
    EXPECT_FALSE(bill->hasLines());
    EXPECT_FALSE(bill->hasMember());
    EXPECT_TRUE(bill->FZkType.isEmpty());
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 0);

    // Another operator recalls it on a bill of their own.
    loginAs(QStringLiteral("002"), QStringLiteral("lisi"));
    bill->NewDj();
    const QString ownNo = bill->qryM.asString(QStringLiteral("djno"));
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(15, 0, 0)));
    EXPECT_TRUE(RecallDj(*bill, listed(1)));

    EXPECT_EQ(billLines(), lines);
    // The recalled lines are numbered 1 to 3 again, and `FNextXh` continues from 4.
    EXPECT_EQ(billXh(), QList<int>({1, 2, 3}));
    EXPECT_EQ(bill->FNextXh, 4);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), total);
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("psn_dj")), QStringLiteral("lisi"));
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), ownNo);
    EXPECT_EQ(bill->qryD.valueAt(0, QStringLiteral("_spname")).toString(), QStringLiteral("衬衫"));
    // The member with name, type and points, and its rules.
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("membercode")), QStringLiteral("M1"));
    EXPECT_EQ(bill->member.code, QStringLiteral("M1"));
    EXPECT_EQ(bill->member.name, QStringLiteral("王五"));
    EXPECT_EQ(bill->member.typeName, QStringLiteral("折扣卡"));
    EXPECT_EQ(bill->member.score, 12.5);
    EXPECT_EQ(bill->FZkType, QStringLiteral("ZK"));
    // The member's rules are read again from `membertype`: discount 0.85, points by amount at rate
    // 10.
    EXPECT_DOUBLE_EQ(bill->FZkd, 0.85);
    EXPECT_EQ(bill->FJfType, QStringLiteral("JE"));
    EXPECT_EQ(bill->FJfRate, 10);
    // Deleted from the held tables.
    EXPECT_EQ(heldMasters() + heldLines(), 0);
    // A line added afterwards gets the member's price and the next number.
    bill->AddGoods(QStringLiteral("A01"));
    // 200 × 0.85 = 170, the member's price, numbered 4; the total becomes 245 + 170.
    EXPECT_EQ(bill->qryD.valueAt(3, QStringLiteral("price")).toDouble(), 170);
    EXPECT_EQ(bill->qryD.valueAt(3, QStringLiteral("xh")).toInt(), 4);
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), total + 170);
}

TEST_F(HeldBillsTest, NothingHappensOnTheWrongBill)
{
    // A bill without lines is not held: the result is 0 and no row is written.
    EXPECT_EQ(HoldDj(*bill), 0);  // no lines
    EXPECT_EQ(heldMasters(), 0);

    bill->AddGoods(QStringLiteral("A01"));
    const QString no = bill->qryM.asString(QStringLiteral("djno"));
    ASSERT_EQ(HoldDj(*bill), 1);
    bill->AddGoods(QStringLiteral("B01"));
    // Recall is refused while the open bill has lines, and the held bill and the open line both
    // stay.
    EXPECT_FALSE(RecallDj(*bill, listed(1)));  // the open bill has lines
    EXPECT_EQ(billLines().size(), 1);
    EXPECT_EQ(heldMasters(), 1);
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), no);  // numbers are only drawn, never used up
}

TEST_F(HeldBillsTest, HeldIdsCountInDjm3Only)
{
    // Ids 50 and 70 in the document tables must not raise the held ids.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (50, '203')"));
    conn().exec(QStringLiteral("insert into djm2 (pid, djtype) values (70, '101')"));
    bill->AddGoods(QStringLiteral("A01"));
    EXPECT_EQ(HoldDj(*bill), 1);
    bill->AddGoods(QStringLiteral("B01"));
    // Held ids are one past the highest pid in `djm3`: 1, 2, then 10 once a row with pid 9 exists.
    EXPECT_EQ(HoldDj(*bill), 2);
    conn().exec(QStringLiteral("insert into djm3 (pid, djtype) values (9, '203')"));
    bill->AddGoods(QStringLiteral("C01"));
    EXPECT_EQ(HoldDj(*bill), 10);
    // The document ids are untouched by holding.
    Transaction tx(conn());
    // `NewPid` gives 71, one past the highest of 50 and 70, and the held ids 1, 2 and 10 do not
    // move it.
    EXPECT_EQ(NewPid(tx), 71);
}

TEST_F(HeldBillsTest, HeldBillGoneMeanwhileIsReportedAndNothingLoaded)
{
    bill->AddGoods(QStringLiteral("A01"));
    bill->SetMember(BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("折扣卡"), 12.5},
                    QStringLiteral("ZK"));
    ASSERT_EQ(HoldDj(*bill), 1);
    bill->AddGoods(QStringLiteral("B01"));
    ASSERT_EQ(HoldDj(*bill), 2);

    // Both counters list the held bills; another counter recalls held bill 1
    // first (its own open bill).
    const HeldBillRef first = listed(1);
    const HeldBillRef second = listed(2);
    RetailBill other(conn());
    other.NewDj();
    // A second `RetailBill` on the same connection plays the other counter and takes held bill 1.
    ASSERT_TRUE(RecallDj(other, first));
    EXPECT_EQ(other.qryD.recordCount(), 1);

    try {
        // The first list's reference is now stale, so recall throws `Refused` with `kHeldBillGone`
        // instead of loading anything.
        RecallDj(*bill, first);
        ADD_FAILURE() << "a held bill was recalled twice";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), kHeldBillGone);
    }
    // The open bill is left exactly as it was: no lines, no member, numbering from 1, and no
    // transaction left open.
    EXPECT_FALSE(bill->hasLines());
    EXPECT_FALSE(bill->hasMember());
    EXPECT_EQ(bill->FNextXh, 1);
    EXPECT_FALSE(conn().inTransaction());
    // Deleted in the list by someone else: the same.
    {
        Transaction tx(conn());
        // Held bill 2 is removed directly, as a delete from another counter's list would.
        DeleteHeldDj(tx, 2);
        tx.commit();
    }
    EXPECT_THROW(RecallDj(*bill, second), Refused);
    EXPECT_FALSE(bill->hasLines());
}

// After the newest held bill is recalled, the next held bill takes its id. A
// counter whose list still shows the old bill must not recall or delete the new
// one in its place.
TEST_F(HeldBillsTest, AnIdTakenAgainIsNotTheListedBill)
{
    bill->AddGoods(QStringLiteral("A01"));
    ASSERT_EQ(HoldDj(*bill), 1);
    const HeldBillRef shownElsewhere = listed(1);  // another counter's list

    ASSERT_TRUE(RecallDj(*bill, listed(1)));
    bill->NewDj();
    // The clock moves to 10:31, so the bill held again under pid 1 carries a later date than the
    // one listed at 10:30.
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 31, 0)));
    bill->AddGoods(QStringLiteral("B01"));
    ASSERT_EQ(HoldDj(*bill), 1);  // the same id again

    // Both recall and delete through the stale reference must be refused, and must leave the newer
    // held bill and its single line in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "recall" : "delete");
        try {
            if (attempt == 0) {
                RecallDj(*bill, shownElsewhere);
            } else {
                DeleteListedHeldDj(conn(), shownElsewhere);
            }
            ADD_FAILURE() << "the newer held bill was taken for the listed one";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), kHeldBillGone);
        }
        EXPECT_FALSE(bill->hasLines());
        EXPECT_EQ(heldMasters(), 1);
        EXPECT_EQ(heldLines(), 1);
        EXPECT_FALSE(conn().inTransaction());
    }
    // The list as it is now names the new bill, which can be deleted.
    DeleteListedHeldDj(conn(), listed(1));
    EXPECT_EQ(heldMasters() + heldLines(), 0);
}

TEST_F(HeldBillsTest, FailureWhileHoldingLeavesNoPartialHeldBill)
{
    fillBill();
    const QList<Line> lines = billLines();
    const QString no = bill->qryM.asString(QStringLiteral("djno"));
    struct Case {
        const char* at;
        int nth;  // fail at the nth statement that starts so
    };
    // Fails the first master insert, the first line insert, the third and last line insert, and
    // the commit itself.
    const Case cases[] = {
        {"insert into djm3", 1}, {"insert into djd3", 1}, {"insert into djd3", 3}, {"commit", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at) + " #" + std::to_string(c.nth));
        const QString needle = QString::fromLatin1(c.at);
        int seen = 0;
        // The hook sees each statement before it runs and throws `DbError` at the nth one starting
        // with the needle, so each case stops the hold at a different step.
        conn().setExecHook([&](const QString& sql) {
            if (sql.startsWith(needle, Qt::CaseInsensitive) && ++seen == c.nth) {
                throw DbError(QStringLiteral("injected"), sql);
            }
        });
        EXPECT_THROW(HoldDj(*bill), DbError);
        conn().setExecHook(nullptr);
        // Confirms the failure really hit the intended statement rather than the hold stopping
        // earlier.
        EXPECT_EQ(seen, c.nth);
        EXPECT_FALSE(conn().inTransaction());
        // Each failure rolls back completely, with no partial master or lines left, and the open
        // bill keeps its lines, member and number.
        EXPECT_EQ(heldMasters() + heldLines(), 0);
        // The open bill stays on the screen as it was.
        EXPECT_EQ(billLines(), lines);
        EXPECT_EQ(bill->member.code, QStringLiteral("M1"));
        EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), no);
    }
    // With no hook, the same bill holds under id 1, so no id was used up by the failed attempts.
    EXPECT_EQ(HoldDj(*bill), 1);
    EXPECT_EQ(heldLines(), 3);
}

// Once the held bill is stored, a failure while the next bill starts still takes
// the lines off the screen: holding them again would store the bill twice.
TEST_F(HeldBillsTest, FailureAfterTheHoldIsStoredStillClearsTheLines)
{
    fillBill();
    bool stored = false;
    // Marks the commit of the held rows, then fails the next statement touching `djparams`, so the
    // failure comes after the held bill is stored.
    conn().setExecHook([&](const QString& sql) {
        if (sql == QLatin1String("commit")) {
            stored = true;
        } else if (stored && sql.contains(QLatin1String("djparams"))) {
            throw DbError(QStringLiteral("injected"), sql);
        }
    });
    EXPECT_THROW(HoldDj(*bill), DbError);
    conn().setExecHook(nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(heldMasters(), 1);
    EXPECT_EQ(heldLines(), 3);
    // The lines are cleared anyway, so a second hold returns 0 and `djm3` still has one row.
    EXPECT_FALSE(bill->hasLines());
    EXPECT_EQ(HoldDj(*bill), 0);
    EXPECT_EQ(heldMasters(), 1);
}

TEST_F(HeldBillsTest, FailureWhileRecallingKeepsTheHeldBillAndTheEmptyBill)
{
    fillBill();
    ASSERT_EQ(HoldDj(*bill), 1);
    // The empty bill already has a member chosen.
    bill->SetMember(BillMember{QStringLiteral("M2"), QStringLiteral("赵六"), QString(), 7},
                    QStringLiteral("ZK"));
    const QVariant date = bill->qryM.value(QStringLiteral("djdate"));

    for (const char* at : {"delete from djd3", "delete from djm3", "commit"}) {
        SCOPED_TRACE(at);
        const QString needle = QString::fromLatin1(at);
        // Each pass fails one step of the recall: deleting the held lines, deleting the held
        // master, or the commit.
        conn().setExecHook([needle](const QString& sql) {
            if (sql.startsWith(needle, Qt::CaseInsensitive)) {
                throw DbError(QStringLiteral("injected"), sql);
            }
        });
        // The clock moves on to show that the failed recall does not touch the open bill's date
        // either.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(16, 0, 0)));
        EXPECT_THROW(RecallDj(*bill, listed(1)), DbError);
        conn().setExecHook(nullptr);
        EXPECT_FALSE(conn().inTransaction());
        // The held bill keeps its master and three lines, and the open bill keeps no lines, a zero
        // total and member M2.
        EXPECT_EQ(heldMasters(), 1);
        EXPECT_EQ(heldLines(), 3);
        EXPECT_FALSE(bill->hasLines());
        EXPECT_EQ(bill->FNextXh, 1);
        EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 0);
        EXPECT_EQ(bill->member.code, QStringLiteral("M2"));
        EXPECT_EQ(bill->qryM.asString(QStringLiteral("membercode")), QStringLiteral("M2"));
        EXPECT_EQ(bill->qryM.value(QStringLiteral("djdate")), date);
    }
    // Without the hook the same held bill recalls, and its member M1 replaces M2.
    EXPECT_TRUE(RecallDj(*bill, listed(1)));
    EXPECT_EQ(billLines().size(), 3);
    EXPECT_EQ(bill->member.code, QStringLiteral("M1"));
}

// What the recalled bill's member becomes.
TEST_F(HeldBillsTest, RecalledMember)
{
    struct Case {
        const char* name;
        const char* held;    // membercode of the held bill
        const char* before;  // member chosen on the empty bill first, or ""
        const char* shown;   // member afterwards
        const char* zktype;  // rule afterwards
        double laterPrice;   // price of A01 added afterwards
    };
    // Later prices: 170 is A01's 200 × 0.85 under ZK rules, and 200 is its retail price when no
    // rules apply. M2's type GONE has no row, so M2 is shown without rules. M9 does not exist, so
    // no member is shown.
    const Case cases[] = {
        {"member as held", "M1", "", "M1", "ZK", 170},
        {"code compares without case", "m1", "", "M1", "ZK", 170},
        {"member deleted meanwhile", "M9", "", "", "", 200},
        {"type without a row: no rules", "M2", "", "M2", "", 200},
        {"held without a member clears the chosen one", "", "M1", "", "", 200},
        {"a deleted member clears the chosen one", "M9", "M1", "", "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both held tables are emptied so pid 3 is the only held bill in each case.
        conn().exec(QStringLiteral("delete from djm3"));
        conn().exec(QStringLiteral("delete from djd3"));
        conn().exec(
            QStringLiteral(
                "insert into djm3 (pid, djtype, membercode, hjje, score) values (3, '203', :m, 59, 0)"),
            {{QStringLiteral(":m"), QString::fromLatin1(c.held)}});
        conn().exec(
            QStringLiteral("insert into djd3 (pid, xh, spno, sl, price1, zkd, price, je, opertype) values "
                           "(3, 1, 'A01', 1, 200, 0.295, 59, 59, '销售')"));
        bill->NewDj();
        if (*c.before) {
            bill->SetMember(BillMember{QString::fromLatin1(c.before), QString(), QString(), 0},
                            QStringLiteral("ZK"));
        }
        ASSERT_TRUE(RecallDj(*bill, listed(3)));
        EXPECT_EQ(bill->member.code, QString::fromLatin1(c.shown));
        EXPECT_EQ(bill->qryM.asString(QStringLiteral("membercode")), QString::fromLatin1(c.shown));
        EXPECT_EQ(bill->FZkType, QString::fromLatin1(c.zktype));
        // Without a member shown, the discount is back to 1.0 and the points rate to 0.
        if (!*c.shown) {
            EXPECT_TRUE(bill->member.name.isEmpty());
            EXPECT_EQ(bill->FZkd, 1.0);
            EXPECT_EQ(bill->FJfRate, 0);
        }
        // The recalled line keeps its held price whatever the member.
        EXPECT_EQ(billLines().at(0),
                  (Line{QStringLiteral("A01"), 1, 200, 0.295, 59, 59, QStringLiteral("销售")}));
        bill->AddGoods(QStringLiteral("A01"));
        EXPECT_EQ(bill->qryD.valueAt(1, QStringLiteral("price")).toDouble(), c.laterPrice);
    }
}

// ---------------------------------------------------------------- whole-bill return

TEST_F(HeldBillsTest, WholeBillReturnCopiesTheLinesNegated)
{
    saveBills();
    bill->NewDj();
    const QString no = bill->qryM.asString(QStringLiteral("djno"));
    // Returns the three lines copied from bill 5.
    EXPECT_EQ(ReturnWholeDj(*bill, 5), 3);
    EXPECT_EQ(billLines(), (QList<Line>{
                               {QStringLiteral("A01"), -2, 59, 1, 59, -118, QStringLiteral("销售")},
                               {QStringLiteral("B01"), -1, 100, 1, 0, 0, QStringLiteral("赠送")},
                               {QStringLiteral("C01"), -3, 33.33, 0.9, 30, -90, QStringLiteral("销售")},
                           }));
    // The gift line's 0 amount is stored as +0 after negating, checked with `signbit`.
    EXPECT_FALSE(std::signbit(bill->qryD.valueAt(1, QStringLiteral("je")).toDouble()));  // 0, not -0
    EXPECT_EQ(billXh(), QList<int>({1, 2, 3}));
    // -(118 + 0 + 90) = -208.
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -208);
    // Its member, number and operator are not taken over.
    EXPECT_FALSE(bill->hasMember());
    EXPECT_TRUE(bill->qryM.asString(QStringLiteral("membercode")).isEmpty());
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), no);
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("psn_dj")), QStringLiteral("admin"));
    // The returned bill is not changed.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select group_concat(sl || '*' || price || '=' || je, ',') from "
                                         "(select * from djd where pid = 5 order by xh)"))
                  .toString(),
              QStringLiteral("2.0*59.0=118.0,1.0*0.0=0.0,3.0*30.0=90.0"));
    // Five rows in `djm`, so no document is added by preparing the return.
    EXPECT_EQ(count(QStringLiteral("select count(*) from djm")), 5);

    // Only into an empty bill.
    try {
        ReturnWholeDj(*bill, 6);
        ADD_FAILURE() << "copied into a bill with lines";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), QStringLiteral("请先清空商品"));
    }
    EXPECT_EQ(billLines().size(), 3);
}

// A bill taken back whole refunds what it charged, whichever member the
// returning bill gets: the member's rule prices only what is sold on it.
TEST_F(HeldBillsTest, AReturnedBillRefundsWhatItChargedWhateverTheMember)
{
    // Charged 200.00: two of a 200.00 item at 0.5.
    conn().exec(
        QStringLiteral("insert into djm (pid, djtype, djno, djdate, psn_dj, membercode, hjje) values "
                       "(9, '203', 'LS000009', '2024-03-05 09:00:00', 'admin', '', 200)"));
    conn().exec(
        QStringLiteral("insert into djd (pid, xh, spno, sl, price1, zkd, price, je, opertype) values "
                       "(9, 1, 'A01', 2, 200, 0.5, 100, 200, '销售')"));
    conn().exec(
        QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
                       "('VIP', '贵宾卡', 'VIP', 1, 'NOT', 0)"));
    conn().exec(
        QStringLiteral("insert into member (membercode, membername, typeno) values ('M3', '钱七', 'VIP')"));
    const BillMember zk{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("折扣卡"), 12.5};
    const BillMember vip{QStringLiteral("M3"), QStringLiteral("钱七"), QStringLiteral("贵宾卡"), 0};
    // Bill 9's line reversed: -2 × 100 = -200, keeping its list price 200 and discount 0.5.
    const Line returned{QStringLiteral("A01"), -2, 200, 0.5, 100, -200, QStringLiteral("销售")};
    // A line of the bill made a return by hand refunds its price as well.
    const Line returnLine{QStringLiteral("C01"), -1, 33.33, 1, 33.33, -33.33, QStringLiteral("退货")};

    bill->NewDj();
    ASSERT_EQ(ReturnWholeDj(*bill, 9), 1);
    // C01 added and turned into a return line: -1 at its retail 33.33.
    bill->AddGoods(QStringLiteral("C01"));
    bill->SetReturn();
    bill->AddGoods(QStringLiteral("B01"));  // sold on the returning bill
    // Sums the amounts of the negative-quantity lines, that is, the refund.
    auto refund = [this] {
        double sum = 0;
        for (const Line& l : billLines()) {
            sum += l.sl < 0 ? l.je : 0;
        }
        return sum;
    };

    bill->SetMember(zk, QStringLiteral("ZK"));
    EXPECT_EQ(
        billLines(),
        (QList<Line>{
            returned, returnLine, {QStringLiteral("B01"), 1, 100, 0.85, 85, 85, QStringLiteral("销售")}}));
    // Under ZK only the sold B01 is discounted, to 100 × 0.85 = 85, so the total is -200 - 33.33 +
    // 85 = -148.33.
    EXPECT_DOUBLE_EQ(refund(), -200 - 33.33);
    EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -148.33);

    // Another member: the first cleared (the lines sold back at retail), then the next chosen.
    bill->ClearMember();
    bill->ResetLinesToRetail();
    EXPECT_EQ(
        billLines(),
        (QList<Line>{
            returned, returnLine, {QStringLiteral("B01"), 1, 100, 1, 100, 100, QStringLiteral("销售")}}));
    // VIP's rules price B01 at 90, so the total is -233.33 + 90 = -143.33, while the refund stays
    // -233.33.
    bill->SetMember(vip, QStringLiteral("VIP"));
    EXPECT_EQ(billLines(),
              (QList<Line>{
                  returned, returnLine, {QStringLiteral("B01"), 1, 90, 1, 90, 90, QStringLiteral("销售")}}));
    EXPECT_DOUBLE_EQ(refund(), -200 - 33.33);
    EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -143.33);
}

// A bill that itself took a line back charged less by that line: returned
// whole, the line comes back with a positive quantity, and it still refunds the
// price it was taken back at, member or none.
TEST_F(HeldBillsTest, AReturnedBillWithAReturnLineRefundsWhatItCharged)
{
    // Charged 166.67: A01 sold at 200.00, one C01 taken back at 33.33.
    conn().exec(
        QStringLiteral("insert into djm (pid, djtype, djno, djdate, psn_dj, membercode, hjje) values "
                       "(9, '203', 'LS000009', '2024-03-05 09:00:00', 'admin', '', 166.67)"));
    conn().exec(
        QStringLiteral("insert into djd (pid, xh, spno, sl, price1, zkd, price, je, opertype) values "
                       "(9, 1, 'A01', 1, 200, 1, 200, 200, '销售'), "
                       "(9, 2, 'C01', -1, 33.33, 1, 33.33, -33.33, '退货')"));
    const BillMember zk{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("折扣卡"), 12.5};
    // Reversing the bill flips both lines: A01 to -1 × 200 = -200 and the return line to +1 ×
    // 33.33.
    const QList<Line> returned{{QStringLiteral("A01"), -1, 200, 1, 200, -200, QStringLiteral("销售")},
                               {QStringLiteral("C01"), 1, 33.33, 1, 33.33, 33.33, QStringLiteral("退货")}};

    bill->NewDj();
    ASSERT_EQ(ReturnWholeDj(*bill, 9), 2);
    EXPECT_EQ(billLines(), returned);
    // -200 + 33.33 = -166.67, the negative of what bill 9 charged.
    EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -166.67);

    bill->SetMember(zk, QStringLiteral("ZK"));
    // Choosing or clearing a member leaves both copied lines and the total as they were.
    EXPECT_EQ(billLines(), returned);
    EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -166.67);

    bill->ClearMember();
    bill->ResetLinesToRetail();
    EXPECT_EQ(billLines(), returned);
    EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -166.67);
}

// ---------------------------------------------------------------- the lists

TEST_F(HeldBillsTest, LookUpListsWholeDaysNewestFirst)
{
    saveBills();
    RecordSet m(&conn());
    struct Case {
        QDate from, to;
        QList<int> pids;
    };
    const QDate today(2024, 3, 5);
    // Each range runs from the start of the first day to the end of the last. Bill 8 is a '101'
    // purchase and never appears, even on its own day.
    const QList<Case> cases = {
        {today, today, {6, 5}},
        {today.addDays(-1), today, {6, 5, 4}},
        {today.addDays(1), today.addDays(1), {7}},
        {today.addDays(2), today.addDays(9), {}},
    };
    for (const Case& c : cases) {
        // Re-opening the same `RecordSet` for each range replaces its rows rather than adding to
        // them.
        OpenSavedBills(m, DayStart(c.from), DayEnd(c.to));
        QList<int> got;
        m.forEachRow([&](int r) { got << m.valueAt(r, QStringLiteral("pid")).toInt(); });
        // The expected order is pid descending, so 6 comes before 5 even though 5 is dated later
        // in the day.
        std::ranges::sort(got, std::greater<>());
        QList<int> listed;
        m.forEachRow([&](int r) { listed << m.valueAt(r, QStringLiteral("pid")).toInt(); });
        EXPECT_EQ(listed, got) << "newest first";
        EXPECT_EQ(got, c.pids) << c.from.toString().toStdString();
    }
    EXPECT_EQ(DayStart(today), QDateTime(today, QTime(0, 0, 0)));
    EXPECT_EQ(DayEnd(today), QDateTime(today, QTime(23, 59, 59)));

    RecordSet d(&conn());
    // The lines come with goods name, style and unit, and with colour and size names joined in:
    // A01's colour 01 is 黑色, and B01's size L is 大号.
    OpenSavedLines(d, 5);
    ASSERT_EQ(d.recordCount(), 3);
    EXPECT_EQ(d.valueAt(0, QStringLiteral("_spname")).toString(), QStringLiteral("衬衫"));
    EXPECT_EQ(d.valueAt(0, QStringLiteral("_spmodal")).toString(), QStringLiteral("K1"));
    EXPECT_EQ(d.valueAt(0, QStringLiteral("_spdw")).toString(), QStringLiteral("件"));
    EXPECT_EQ(d.valueAt(0, QStringLiteral("colorname")).toString(), QStringLiteral("黑色"));
    EXPECT_EQ(d.valueAt(1, QStringLiteral("sizename")).toString(), QStringLiteral("大号"));
}

TEST_F(HeldBillsTest, SavedBillTicketCarriesLinesPaymentsAndFooterTexts)
{
    saveBills();
    RecordSet m(&conn());
    RecordSet d(&conn());
    OpenSavedBills(m, DayStart(QDate(2024, 3, 5)), DayEnd(QDate(2024, 3, 5)));
    ASSERT_TRUE(m.locate(QStringLiteral("pid"), 5));
    OpenSavedLines(d, 5);
    // Builds the ticket from the current master row, found by `locate`, and from its open lines.
    const TicketBill t = SavedBillTicket(conn(), m, d);
    EXPECT_EQ(t.master.djno, QStringLiteral("LS000005"));
    EXPECT_EQ(t.master.psn_dj, QStringLiteral("lisi"));
    EXPECT_EQ(t.master.djdate, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    EXPECT_EQ(t.master.skje, 220);
    EXPECT_EQ(t.master.zlje, 12);
    ASSERT_EQ(t.lines.size(), 3);
    EXPECT_EQ(t.lines[2].spname, QStringLiteral("袜子"));
    EXPECT_EQ(t.lines[2].je, 90);
    ASSERT_EQ(t.payments.size(), 2);
    // Payments follow xh, so the card paid as xh 1 comes first although it was inserted second.
    EXPECT_EQ(t.payments[0].skname, QStringLiteral("银行卡"));  // in xh order
    EXPECT_EQ(t.payments[1].skje, 108);
    // 2 + 1 + 3 = 6 pieces and 118 + 0 + 90 = 208.00.
    EXPECT_EQ(t.qtyText, QStringLiteral("6"));
    EXPECT_EQ(t.amtText, QStringLiteral("208.00"));
}

// ---------------------------------------------------------------- the dialogs

QTableView* view(QWidget* dlg, const char* name)
{
    // Looks up the named table inside the dialog by object name.
    return child<QTableView>(dlg, QString::fromLatin1(name));
}

QString cell(QTableView* v, int row, int col)
{
    // Text of the cell's display role, as shown on screen.
    return v->model()->index(row, col).data().toString();
}

QStringList titles(QTableView* v)
{
    // Horizontal header texts of every model column, hidden ones included.
    QStringList out;
    for (int c = 0; c < v->model()->columnCount(); ++c) {
        out << v->model()->headerData(c, Qt::Horizontal).toString();
    }
    return out;
}

TEST_F(HeldBillsTest, UpHoldsABillWithLines)
{
    TestPrompter prompts;
    fillBill();
    // With lines on the bill, `UpFunction` holds it, and "挂单成功" with caption "提示" is the only
    // prompt.
    UpFunction(*bill, nullptr);
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("挂单成功"));
    EXPECT_FALSE(bill->hasLines());
    EXPECT_EQ(heldMasters(), 1);
    EXPECT_EQ(heldLines(), 3);
}

TEST_F(HeldBillsTest, HeldBillListDeletesAndRetrieves)
{
    TestPrompter prompts;
    bill->AddGoods(QStringLiteral("A01"));
    // Held 1 is one A01 at 200, held 2 is B01 and C01 at 133.33, and held 3 is one C01 at 33.33.
    HoldDj(*bill);  // pid 1: one line
    bill->AddGoods(QStringLiteral("B01"));
    bill->AddGoods(QStringLiteral("C01"));
    HoldDj(*bill);  // pid 2: two lines
    bill->AddGoods(QStringLiteral("C01"));
    HoldDj(*bill);  // pid 3

    QString caption;
    QStringList masterTitles, lineTitles, firstLine, buttons;
    QString footer;
    QList<int> linesShown;
    // Runs inside the list dialog while `UpFunction` waits on it; the values are kept and checked
    // once it returns.
    whenModal([&](QWidget* dlg) {
        caption = dlg->windowTitle();
        auto* grid = view(dlg, "grid");
        auto* gridD = view(dlg, "gridD");
        masterTitles = titles(grid);
        lineTitles = titles(gridD);
        for (const char* b : {"btnGet", "btnDel", "btnClose"}) {
            buttons << child<QPushButton>(dlg, QString::fromLatin1(b))->text();
        }
        EXPECT_EQ(grid->model()->rowCount(), 3);
        // Row 0 is held bill 3, the newest, dated at the fixed clock.
        EXPECT_EQ(cell(grid, 0, 0), QStringLiteral("2024-03-05 10:30:00"));
        EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("33.33"));
        // Columns 1, 3 and 6 stay empty because held masters have a null number and received
        // amount and no member.
        EXPECT_EQ(cell(grid, 0, 1), QString());  // no number, received or change
        EXPECT_EQ(cell(grid, 0, 3), QString());
        EXPECT_EQ(cell(grid, 0, 6), QString());
        footer = static_cast<TfrmUpDj*>(dlg)->grid->footerText(2);
        linesShown << gridD->model()->rowCount();  // newest first: held bill 3
        // Moving the master row reloads the line grid: 1 line for bill 3, then 2 for bill 2, then
        // 1 for bill 1.
        sendKey(grid, Qt::Key_Down);
        linesShown << gridD->model()->rowCount();  // held bill 2
        for (int c = 0; c < gridD->model()->columnCount(); ++c) {
            firstLine << cell(gridD, 0, c);
        }
        sendKey(grid, Qt::Key_Down);
        linesShown << gridD->model()->rowCount();  // held bill 1
        // Deleting bill 1 leaves rows 3 and 2.
        sendKey(grid, Qt::Key_Delete);             // deleted at once, without a question
        EXPECT_EQ(grid->model()->rowCount(), 2);
        sendKey(grid, Qt::Key_Down);
        sendKey(grid, Qt::Key_Up);
        sendKey(gridD, Qt::Key_Down);  // Up and Down move in the held bills from anywhere
        // After Down, Up and Down, the current held bill is 2, even though the last key went to
        // the line grid.
        EXPECT_EQ(static_cast<TfrmUpDj*>(dlg)->qryM.asInteger(QStringLiteral("pid")), 2);
        // Return on the line grid retrieves held bill 2 and closes the list.
        sendKey(gridD, Qt::Key_Return);
    });
    UpFunction(*bill, nullptr);

    EXPECT_EQ(caption, QStringLiteral("提取单据"));
    EXPECT_EQ(masterTitles, kMasterTitles);
    EXPECT_EQ(lineTitles, kLineTitles);
    EXPECT_EQ(buttons, QStringList({QStringLiteral("提取单据[Enter]"), QStringLiteral("删除单据[Del]"),
                                    QStringLiteral("关闭[ESC]")}));
    // 33.33 + 133.33 + 200.
    EXPECT_EQ(footer, QStringLiteral("366.66"));  // 33.33 + 133.33 + 200
    EXPECT_EQ(linesShown, QList<int>({1, 2, 1}));
    EXPECT_EQ(firstLine,
              QStringList({QStringLiteral("B01"), QStringLiteral("长裤"), QStringLiteral("K2"),
                           QStringLiteral("白色"), QStringLiteral("大号"), QStringLiteral("条"),
                           QStringLiteral("1"), QStringLiteral("100.00"), QStringLiteral("1.00"),
                           QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("销售")}));
    // Deleting and retrieving through the list show no prompt at all.
    EXPECT_TRUE(prompts.entries().isEmpty());
    // Held bill 2 is on the bill; 1 was deleted; 3 is still held.
    EXPECT_EQ(billLines().size(), 2);
    EXPECT_EQ(billLines()[0].spno, QStringLiteral("B01"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select group_concat(pid) from djm3")).toString(),
              QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from djd3 where pid <> 3")), 0);
}

TEST_F(HeldBillsTest, EmptyHeldBillListRetrievesNothing)
{
    TestPrompter prompts;
    // A member is chosen first to show the bill comes back untouched.
    bill->SetMember(BillMember{QStringLiteral("M1"), QString(), QString(), 0}, QStringLiteral("ZK"));
    bool stillOpen = false;
    int rows = -1;
    whenModal([&](QWidget* dlg) {
        rows = view(dlg, "grid")->model()->rowCount();
        EXPECT_EQ(view(dlg, "gridD")->model()->rowCount(), 0);
        // With no rows, Return and Delete do nothing and the dialog stays open until Close.
        sendKey(view(dlg, "grid"), Qt::Key_Return);
        sendKey(view(dlg, "grid"), Qt::Key_Delete);
        stillOpen = dlg->isVisible();
        child<QPushButton>(dlg, QStringLiteral("btnClose"))->click();
    });
    UpFunction(*bill, nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(prompts.entries().isEmpty());
    EXPECT_FALSE(bill->hasLines());
    EXPECT_EQ(bill->member.code, QStringLiteral("M1"));  // the bill as it was
}

// The held-bill list and the receipt look-up show every column of both grids
// in their width, the last one whole.
TEST_F(HeldBillsTest, ListDialogsShowTheirLastColumnWhole)
{
    fillBill();
    HoldDj(*bill);
    // Right edge of the last visible column, in viewport coordinates.
    auto lastRight = [](DbGrid* g) {
        const QHeaderView* hh = g->horizontalHeader();
        int right = 0;
        for (int i = 0; i < g->columnCount(); ++i) {
            if (!hh->isSectionHidden(i)) {
                right = std::max(right, hh->sectionViewportPosition(i) + hh->sectionSize(i));
            }
        }
        return right;
    };
    TfrmUpDj held(conn());
    TfrmThDj lookUp(conn());
    // The same check runs on both dialogs, each shown in turn and laid out before measuring.
    for (DjListDialog* dlg : std::initializer_list<DjListDialog*>{&held, &lookUp}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        showActive(dlg);
        QApplication::processEvents();
        for (DbGrid* g : {dlg->grid, dlg->gridD}) {
            // The columns must fit the viewport, and the horizontal scroll bar must have no range.
            EXPECT_LE(lastRight(g), g->viewport()->width()) << g->objectName().toStdString();
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << g->objectName().toStdString();
        }
        dlg->hide();
    }
}

TEST_F(HeldBillsTest, RecallOfABillTakenMeanwhileIsReported)
{
    TestPrompter prompts;
    bill->AddGoods(QStringLiteral("A01"));
    HoldDj(*bill);
    whenModal([&](QWidget* dlg) {
        // Another counter takes it while the list is open.
        Transaction tx(conn());
        DeleteHeldDj(tx, 1);
        tx.commit();
        sendKey(view(dlg, "grid"), Qt::Key_Return);
    });
    UpFunction(*bill, nullptr);
    // The recall's `Refused` is shown as one prompt with the gone text, and the bill stays empty.
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.entries()[0].text, kHeldBillGone);
    EXPECT_FALSE(bill->hasLines());
}

TEST_F(HeldBillsTest, LookUpReprintsAReceipt)
{
    saveBills();
    // Writes `jxct.ini` with `Mode=1` under `[Print]`; after the F3 reprint, `pdf.files` holds one
    // printed PDF.
    writeFile(QStringLiteral("jxct.ini"), QByteArray("[Print]\r\nMode=1\r\n"));
    PdfPrinters pdf(dir());
    TestPrompter prompts;

    QString caption;
    QStringList groups, buttons;
    QDateTime sdt, edt;
    QList<int> listed;
    whenModal([&](QWidget* w) {
        auto* dlg = static_cast<TfrmThDj*>(w);
        caption = dlg->windowTitle();
        groups << dlg->gbQuery->title() << dlg->gbDj->title() << dlg->gbGoods->title();
        for (QPushButton* b : {dlg->btnQuery, dlg->btnPrint, dlg->btnTh, dlg->btnClose}) {
            buttons << b->text();
        }
        EXPECT_EQ(dlg->edtSDT->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        sdt = dlg->startTime();
        edt = dlg->endTime();
        auto* grid = view(dlg, "grid");
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            listed << dlg->qryM.valueAt(r, QStringLiteral("pid")).toInt();
        }
        EXPECT_EQ(titles(grid), kMasterTitles);
        EXPECT_EQ(titles(view(dlg, "gridD")), kLineTitles);
        // Row 1 is bill 5: total 208.00 and member M1.
        EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("208.00"));
        EXPECT_EQ(cell(grid, 1, 6), QStringLiteral("M1"));
        // 220 received on bill 5 plus 200 on bill 6.
        EXPECT_EQ(dlg->grid->footerText(3), QStringLiteral("420.00"));  // received 220 + 200
        sendKey(grid, Qt::Key_Down);                                    // bill 5
        EXPECT_EQ(cell(view(dlg, "gridD"), 2, 1), QStringLiteral("袜子"));
        // F3 reprints the current bill, 5, and leaves the dialog open; Escape then closes it
        // without a return.
        sendKey(grid, Qt::Key_F3);
        EXPECT_TRUE(dlg->isVisible());
        sendKey(grid, Qt::Key_Escape);
    });
    PrtFunction(*bill, nullptr);

    EXPECT_EQ(caption, QStringLiteral("查询单据单据"));
    EXPECT_EQ(groups, QStringList({QStringLiteral("查询条件"), QStringLiteral("单据信息[F5]"),
                                   QStringLiteral("商品列表")}));
    EXPECT_EQ(buttons, QStringList({QStringLiteral("查询[F2]"), QStringLiteral("重新打印[F3]"),
                                    QStringLiteral("整单退货[F4]"), QStringLiteral("关闭[ESC]")}));
    EXPECT_EQ(sdt, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    EXPECT_EQ(edt, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    // The default range is today, so bills 4, 7 and 8 are not listed.
    EXPECT_EQ(listed, QList<int>({6, 5}));
    EXPECT_TRUE(prompts.entries().isEmpty());
    EXPECT_FALSE(bill->hasLines());  // closed without OK: nothing returned
    ASSERT_EQ(pdf.files.size(), 1);
    ASSERT_TRUE(QFileInfo(pdf.files[0]).size() > 0);
    const QString text = pdfText(pdf.files[0]);
    for (const char* want :
         {"操作员:lisi", "日期:2024-03-05 23:59:59", "衬衫", "长裤", "袜子", "数量:6 金额:208.00",
          "银行卡:112.00", "现金:108.00", "收款:220.00 找零:12.00"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    }
}

TEST_F(HeldBillsTest, LookUpKeysAndQueryByDate)
{
    saveBills();
    TestPrompter prompts;
    QList<int> listed;
    bool sdtFocused = false, gridFocused = false, movedOn = false;
    whenModal([&](QWidget* w) {
        auto* dlg = static_cast<TfrmThDj*>(w);
        auto* grid = view(dlg, "grid");
        // F1 puts the focus in the start date.
        sendKey(grid, Qt::Key_F1);
        QWidget* fw = dlg->focusWidget();
        ASSERT_NE(fw, nullptr);
        sdtFocused = fw == dlg->edtSDT || dlg->edtSDT->isAncestorOf(fw);
        sendKey(fw, Qt::Key_Return);  // Enter moves on instead of closing the dialog
        fw = dlg->focusWidget();
        ASSERT_NE(fw, nullptr);
        movedOn = dlg->isVisible() && fw != dlg->edtSDT && !dlg->edtSDT->isAncestorOf(fw);
        // F5 takes the focus back to the master grid.
        sendKey(fw, Qt::Key_F5);
        gridFocused = dlg->focusWidget() == grid;
        // The day before and today.
        dlg->edtSDT->setDate(QDate(2024, 3, 4));
        EXPECT_EQ(dlg->startTime(), QDateTime(QDate(2024, 3, 4), QTime(0, 0, 0)));
        // F2 queries again; from 2024-03-04 to today it lists bills 6, 5 and 4.
        sendKey(grid, Qt::Key_F2);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            listed << dlg->qryM.valueAt(r, QStringLiteral("pid")).toInt();
        }
        // Tomorrow: bill 7 only.
        dlg->edtSDT->setDate(QDate(2024, 3, 6));
        dlg->edtEDT->setDate(QDate(2024, 3, 6));
        sendKey(grid, Qt::Key_F2);
        EXPECT_EQ(grid->model()->rowCount(), 1);
        dlg->edtEDT->setDate(QDate(2024, 3, 9));
        dlg->edtSDT->setDate(QDate(2024, 3, 8));
        // A range with no bills empties both grids.
        sendKey(grid, Qt::Key_F2);  // no bills: no lines either
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(view(dlg, "gridD")->model()->rowCount(), 0);
        // F3 and F4 do nothing with no bill chosen, and the dialog stays open.
        sendKey(grid, Qt::Key_F3);  // nothing to reprint
        sendKey(grid, Qt::Key_F4);  // nothing to return
        EXPECT_TRUE(dlg->isVisible());
        dlg->btnClose->click();
    });
    PrtFunction(*bill, nullptr);
    EXPECT_TRUE(sdtFocused);
    EXPECT_TRUE(movedOn);
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(listed, QList<int>({6, 5, 4}));
    EXPECT_TRUE(prompts.entries().isEmpty());
    EXPECT_FALSE(bill->hasLines());
}

TEST_F(HeldBillsTest, PrtReturnsTheChosenBillIntoAnEmptyBillOnly)
{
    saveBills();
    TestPrompter prompts;
    // Down moves to row 1, bill 5; F4 then returns it whole.
    auto chooseBill5 = [](QWidget* dlg) {
        auto* grid = view(dlg, "grid");
        sendKey(grid, Qt::Key_Down);
        sendKey(grid, Qt::Key_F4);
    };

    bill->AddGoods(QStringLiteral("A01"));
    whenModal(chooseBill5);
    PrtFunction(*bill, nullptr);
    // Returning into a bill with lines shows "请先清空商品" with an information icon and an empty
    // caption, and keeps the one line.
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.entries()[0].caption, QString());
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("请先清空商品"));
    EXPECT_EQ(billLines().size(), 1);

    prompts.clear();
    // On a fresh empty bill the same steps copy bill 5's three lines negated, totalling -208.
    bill->NewDj();
    whenModal(chooseBill5);
    PrtFunction(*bill, nullptr);
    EXPECT_TRUE(prompts.entries().isEmpty());
    ASSERT_EQ(billLines().size(), 3);
    EXPECT_EQ(billLines()[0], (Line{QStringLiteral("A01"), -2, 59, 1, 59, -118, QStringLiteral("销售")}));
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -208);
}

TEST_F(HeldBillsTest, DialogsAreRegisteredByClassName)
{
    FormRegistry registry;
    // Once the documents forms are registered, each dialog is created from its class name as a
    // string.
    registerDocumentsForms(registry);
    std::unique_ptr<QWidget> up(registry.create(QStringLiteral("TfrmUpDj")));
    std::unique_ptr<QWidget> th(registry.create(QStringLiteral("TfrmThDj")));
    EXPECT_NE(dynamic_cast<TfrmUpDj*>(up.get()), nullptr);
    EXPECT_NE(dynamic_cast<TfrmThDj*>(th.get()), nullptr);
}

}  // namespace
