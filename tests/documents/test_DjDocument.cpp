#include "documents/DjDocument.h"

#include "core/DbError.h"
#include "core/DjStore.h"
#include "core/MainDM.h"

#include "support/DjFixture.h"

#include <QSqlRecord>

namespace {

class ReceiptTest : public DjFixture {
protected:
    void SetUp() override
    {
        DjFixture::SetUp();
        doc = makeReceipt();
    }
    void TearDown() override
    {
        doc.reset();
        DjFixture::TearDown();
    }

    // A new receipt from supplier S01 with the given lines (goods, quantity, price).
    void newReceipt(const std::vector<std::tuple<QString, double, double>>& lines)
    {
        doc->Append();
        doc->setMaster(QStringLiteral("sellerno"), QStringLiteral("S01"));
        for (const auto& [spno, sl, price] : lines) {
            doc->AppendLine();
            doc->qryD.setValue(QStringLiteral("spno"), spno);
            doc->qryD.setValue(QStringLiteral("sl"), sl);
            doc->qryD.setValue(QStringLiteral("price"), price);
            doc->qryD.post();
        }
    }

    std::unique_ptr<DjDocument> doc;
};

TEST_F(ReceiptTest, NewReceiptDrawsItsIdAndNumberInsideTheSave)
{
    newReceipt({{"A01", 3, 0.333}, {"A02", 2, 20}});
    EXPECT_EQ(doc->qryM.asString("djno"), "JH000001");
    // Another workstation saves meanwhile with the provisional id and number.
    conn().exec(
        "insert into djm (pid, djtype, djno, djdate, psn_dj) values (1, '101', 'JH000001', "
        "'2026-01-01 00:00:00', 'x')");
    conn().exec("update djparams set maxno = 1 where djtype = '101'");
    conn().exec("insert into bala (spno, grsl) values ('A02', 5)");

    ASSERT_TRUE(doc->Save()) << doc->notices().size();
    EXPECT_TRUE(doc->notices().isEmpty());
    EXPECT_EQ(doc->FDjMode, 3);
    EXPECT_EQ(rows("select pid, djno, sellerno, psn_dj, hjje from djm where pid = 2"),
              QStringList{"2|JH000002|S01|admin|41"});
    EXPECT_EQ(scalarText("select maxno from djparams where djtype = '101'"), "2");
    // je of 3 x 0.333 is 1; what the cost methods read is on every line.
    EXPECT_EQ(rows("select xh, spno, sl, price, je, inprice, zkd, pccode from djd where pid = 2 order by xh"),
              (QStringList{"1|A01|3|0.333|1|0.333|0|101JH000002-1", "2|A02|2|20|40|20|0|101JH000002-2"}));
    // A missing bala row is made, an existing one added to.
    EXPECT_EQ(rows("select spno, grsl from bala order by spno"), (QStringList{"A01|3", "A02|7"}));
    // The lines are read again with their stock.
    EXPECT_EQ(doc->qryD.recordCount(), 2);
    EXPECT_EQ(doc->qryD.valueAt(1, "_kc").toDouble(), 7);
}

TEST_F(ReceiptTest, ModifyingMovesStockByTheDifference)
{
    newReceipt({{"A01", 5, 10}});
    ASSERT_TRUE(doc->Save());
    ASSERT_EQ(scalarText("select grsl from bala where spno = 'A01'"), "5");
    ASSERT_TRUE(doc->Modify());
    doc->qryD.first();
    doc->qryD.edit();
    doc->qryD.setValue("sl", 3.0);
    doc->qryD.post();
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(scalarText("select grsl from bala where spno = 'A01'"), "3");
    EXPECT_EQ(rows("select sl, je from djd"), QStringList{"3|30"});
    EXPECT_EQ(scalarText("select hjje from djm"), "30");
}

TEST_F(ReceiptTest, OnlyTheMakerOrAdminMayChangeEvenWhenTheTotalStaysTheSame)
{
    loginAs("002", "张三");
    newReceipt({{"A01", 1, 10}, {"A02", 1, 20}});
    ASSERT_TRUE(doc->Save());
    const int pid = doc->pid();

    struct Case {
        const char* operno;
        const char* opername;
        bool allowed;
    };
    for (const Case& c : {Case{"002", "张三", true}, Case{"003", "李四", false}, Case{"004", "Admin", true},
                          Case{"005", "ADMIN", true}, Case{"006", "张三 ", false}}) {
        SCOPED_TRACE(c.opername);
        loginAs(c.operno, c.opername);
        doc->clearNotices();
        doc->LoadDj(pid);
        ASSERT_TRUE(doc->Modify());
        // Two prices swapped: the total comes out the same.
        const double p1 = doc->qryD.valueAt(0, "price").toDouble();
        const double p2 = doc->qryD.valueAt(1, "price").toDouble();
        for (int row : {0, 1}) {
            doc->qryD.moveTo(row);
            doc->qryD.edit();
            doc->qryD.setValue("price", row == 0 ? p2 : p1);
            doc->qryD.post();
        }
        const QStringList before = snapshot();
        EXPECT_EQ(doc->Save(), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(doc->notices().isEmpty());
        } else {
            EXPECT_EQ(doc->notices(), (QList<DjNotice>{{true, "错误", "不能修改别人的单据"},
                                                       {true, "提示", "单据保存失败(Operation aborted)"}}));
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(doc->FDjMode, 2);
            doc->Cancel();
        }
    }

    // Voiding and reversal: the maker only, "admin" included.
    for (const char* name : {"admin", "Admin", "李四"}) {
        loginAs("009", name);
        doc->clearNotices();
        doc->LoadDj(pid);
        EXPECT_FALSE(doc->CanVoid());
        EXPECT_FALSE(doc->CanReverse());
        EXPECT_EQ(doc->notices(), (QList<DjNotice>{{true, "错误", "不能作废别人做的单子"},
                                                   {true, "错误", "不能红冲别人做的单子"}}));
    }
}

TEST_F(ReceiptTest, RefusalsLeaveEverythingAsItWasThenACorrectedSaveWrites)
{
    conn().exec("insert into bala (spno, grsl) values ('A01', 4)");
    doc->Append();
    doc->clearNotices();
    const QStringList before = snapshot();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices(), QList<DjNotice>{(DjNotice{true, "提示", "请输入分录"})});

    // A line the grid appended and nobody typed in is dropped, not refused.
    doc->AppendLine();
    doc->clearNotices();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices(), QList<DjNotice>{(DjNotice{true, "提示", "请输入分录"})});
    EXPECT_EQ(doc->qryD.recordCount(), 0);

    // A line without goods, then one with an unknown code, stay unposted.
    doc->AppendLine();
    doc->qryD.setValue("sl", 2.0);
    doc->clearNotices();
    EXPECT_FALSE(doc->Save());
    doc->qryD.setValue("spno", "NOPE");
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices(), (QList<DjNotice>{{true, "错误", "请选择商品"}, {true, "提示", "商品不存在"}}));
    doc->qryD.setValue("spno", "A01");
    EXPECT_EQ(doc->qryD.asFloat("price"), 12.5);
    // An amount beyond what money may be.
    doc->qryD.setValue("price", 1000.0);
    doc->qryD.setValue("sl", 99999.0);
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices().last(),
              (DjNotice{true, "提示", "金额超出范围，必须在-9999999.99到9999999.99之间"}));
    doc->qryD.setValue("sl", 2.0);
    doc->qryD.setValue("price", 12.5);

    // No supplier, then no date: refused inside the transaction.
    doc->clearNotices();
    EXPECT_FALSE(doc->Save());
    doc->setMaster("sellerno", "S01");
    doc->setMaster("djdate", QVariant());
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices(), (QList<DjNotice>{{true, "错误", "请选择厂商"},
                                               {true, "提示", "单据保存失败(Operation aborted)"},
                                               {true, "错误", "请填写单据日期"},
                                               {true, "提示", "单据保存失败(Operation aborted)"}}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(doc->FDjMode, 1);
    EXPECT_EQ(doc->qryD.recordCount(), 1);

    doc->setMaster("djdate", "2026-03-04 00:00:00");
    doc->clearNotices();
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(rows("select pid, djno, djdate from djm"), QStringList{"1|JH000001|2026-03-04 00:00:00"});
    EXPECT_EQ(rows("select pid, xh, spno, sl, pccode from djd"), QStringList{"1|1|A01|2|101JH000001-1"});
    EXPECT_EQ(scalarText("select grsl from bala where spno = 'A01'"), "6");
}

TEST_F(ReceiptTest, AFailureAtAnyStatementLeavesNothingAndTheNextSaveWritesOnce)
{
    newReceipt({{"A01", 2, 10}, {"A02", 1, 20}});
    const QStringList before = snapshot();
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        // Every statement of the save up to its commit (the re-read after it is
        // no part of the save).
        int n = 0;
        bool committed = false;
        conn().setExecHook([&](const QString& sql) {
            if (!committed && ++n == failAt) {
                throw DbError("disk I/O error");
            }
            committed = committed || sql == "commit";
        });
        doc->clearNotices();
        const bool saved = doc->Save();
        conn().setExecHook({});
        if (saved) {
            ASSERT_GT(failAt, 3);
            break;
        }
        ASSERT_LT(failAt, 200);
        EXPECT_EQ(doc->notices().last().text, "单据保存失败(disk I/O error)");
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(doc->FDjMode, 1);
        EXPECT_EQ(doc->qryD.recordCount(), 2);
    }
    EXPECT_EQ(rows("select pid, djno from djm"), QStringList{"1|JH000001"});
    EXPECT_EQ(rows("select pid, xh, pccode from djd order by xh"),
              (QStringList{"1|1|101JH000001-1", "1|2|101JH000001-2"}));
    EXPECT_EQ(rows("select spno, grsl from bala order by spno"), (QStringList{"A01|2", "A02|1"}));
    EXPECT_EQ(scalarText("select maxno from djparams where djtype = '101'"), "1");
}

TEST_F(ReceiptTest, VoidAndReversal)
{
    newReceipt({{"A01", 4, 10}});
    ASSERT_TRUE(doc->Save());
    ASSERT_TRUE(doc->CanReverse());
    ASSERT_TRUE(doc->Reverse());
    EXPECT_EQ(doc->notices().last(), (DjNotice{false, "提示", "红冲成功"}));
    // The reversal is shown: negated, with the original's batch code.
    EXPECT_EQ(doc->qryM.asString("djno"), "JH000002");
    EXPECT_EQ(rows("select pid, sl, je, inprice, pccode from djd order by pid"),
              (QStringList{"1|4|40|10|101JH000001-1", "2|-4|-40|10|101JH000001-1"}));
    EXPECT_EQ(scalarText("select grsl from bala"), "0");

    doc->LoadDj(1);
    ASSERT_TRUE(doc->CanVoid());
    ASSERT_TRUE(doc->Void());
    EXPECT_EQ(doc->notices().last(), (DjNotice{false, "提示", "作废成功"}));
    EXPECT_EQ(doc->pid(), 2);  // the last receipt is shown
    EXPECT_EQ(rows("select pid from djm2"), QStringList{"1"});
    EXPECT_EQ(scalarText("select grsl from bala"), "-4");

    // Voiding what another workstation voided already fails.
    doc->LoadDj(2);
    conn().exec("delete from djm where pid = 2");
    EXPECT_FALSE(doc->Void());
    EXPECT_EQ(doc->notices().last(), (DjNotice{true, "提示", "作废失败"}));
}

// Another workstation saving between drawing the reversal's id and number and
// its transaction does not make the reversal fail: it takes the next ones.
TEST_F(ReceiptTest, ReversalAfterAnotherWorkstationSavedMeanwhile)
{
    newReceipt({{"A01", 4, 10}});
    ASSERT_TRUE(doc->Save());
    Connection other;
    other.open(conn().path());
    // Busy counters can take the drawn id many times in a row.
    constexpr int kOtherSaves = 12;
    int saves = 0;
    conn().setExecHook([&](const QString& sql) {
        if (sql == QLatin1String("begin immediate") && saves < kOtherSaves) {
            ++saves;
            const int pid = NewPid(other);
            other.exec("insert into djm (pid, djtype, djno, djdate, psn_dj) values (:pid, '101', :no, "
                       "'2026-01-01 00:00:00', 'x')",
                       {{":pid", pid}, {":no", GetNextBillNo(other, "101")}});
            other.exec("insert into djd (pid, xh, spno, sl) values (:pid, 1, 'A02', 1)", {{":pid", pid}});
            other.exec("update djparams set maxno = maxno + 1 where djtype = '101'");
        }
    });
    EXPECT_TRUE(doc->Reverse());
    conn().setExecHook({});
    EXPECT_EQ(saves, kOtherSaves);
    const int reversal = 2 + kOtherSaves;
    EXPECT_EQ(rows("select count(*) from djm where pid > 1"), QStringList{QString::number(kOtherSaves + 1)});
    EXPECT_EQ(rows("select djno from djm where pid = " + QString::number(reversal)),
              QStringList{QStringLiteral("JH%1").arg(reversal, 6, 10, QLatin1Char('0'))});
    EXPECT_EQ(rows("select pid, sl from djd where spno = 'A01' order by pid"),
              (QStringList{"1|4", QStringLiteral("%1|-4").arg(reversal)}));
}

// A document voided at another workstation while it is modified here: its
// save fails with a reason the user can read, and nothing is written.
TEST_F(ReceiptTest, ModifyingADocumentVoidedElsewhereFailsInChinese)
{
    newReceipt({{"A01", 4, 10}});
    ASSERT_TRUE(doc->Save());
    ASSERT_TRUE(doc->Modify());
    doc->qryD.edit();
    doc->qryD.setValue(QStringLiteral("sl"), 5.0);
    doc->qryD.post();
    Connection other;
    other.open(conn().path());
    ASSERT_TRUE(VoidDj(other, doc->pid()));
    const QStringList before = snapshot();
    doc->clearNotices();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices(),
              QList<DjNotice>{(DjNotice{true, "提示", "单据保存失败(数据已被其他电脑修改或删除，请重新打开后再试)"})});
    EXPECT_EQ(snapshot(), before);
}

// A document voided by another workstation while this one reads it shows
// whole or not at all: never its header without its lines.
TEST_F(ReceiptTest, ShownDocumentIsReadAsItStoodAtOneMoment)
{
    newReceipt({{"A01", 4, 10}, {"A02", 1, 5}});
    ASSERT_TRUE(doc->Save());
    Connection other;
    other.open(conn().path());
    for (const bool navigate : {true, false}) {
        SCOPED_TRACE(navigate ? "last document" : "document by id");
        if (!navigate) {
            newReceipt({{"A01", 2, 10}, {"A02", 3, 5}});
            ASSERT_TRUE(doc->Save());
        }
        const int pid = doc->pid();
        bool voided = false;
        conn().setExecHook([&](const QString& sql) {
            if (!voided && sql.contains(QLatin1String("from djd"))) {
                voided = VoidDj(other, pid);
            }
        });
        if (navigate) {
            doc->NavigateDj(4);
        } else {
            doc->LoadDj(pid);
        }
        conn().setExecHook({});
        ASSERT_TRUE(voided);
        EXPECT_EQ(doc->pid(), pid);
        EXPECT_EQ(doc->qryD.recordCount(), 2);
        EXPECT_EQ(rows("select count(*) from djd2 where pid = " + QString::number(pid)), QStringList{"2"});
    }
}

TEST_F(ReceiptTest, CancelOnAnEmptyDatabaseShowsNoDocument)
{
    EXPECT_FALSE(doc->hasDj());
    doc->Append();
    EXPECT_TRUE(doc->masterChanged());
    doc->AddGoodsLine("A01");
    doc->Cancel();
    EXPECT_EQ(doc->FDjMode, 3);
    EXPECT_FALSE(doc->hasDj());
    EXPECT_EQ(doc->qryD.recordCount(), 0);
    EXPECT_FALSE(doc->Modify());
    EXPECT_FALSE(doc->CanVoid());
    EXPECT_FALSE(doc->CanReverse());
    EXPECT_TRUE(snapshot().filter("djm").isEmpty());
}

TEST_F(ReceiptTest, GoodsCellEnter)
{
    conn().exec("insert into goods (spno, spname, inprice) values ('C01', '外套', 80), ('C02', '外套', 90)");
    doc->Append();
    doc->AppendLine();
    using E = DjDocument::CodeEntry;
    EXPECT_EQ(doc->EnterCode(""), E::Picker);
    EXPECT_EQ(doc->EnterCode("外套"), E::PickerWithText);
    EXPECT_EQ(doc->EnterCode("长裤"), E::Set);
    EXPECT_EQ(doc->qryD.asString("spno"), "B01");
    EXPECT_EQ(doc->qryD.asFloat("price"), 0.333);
    EXPECT_EQ(doc->qryD.value("_spname").toString(), "长裤");
    // The price typed afterwards stays until the code changes again.
    doc->qryD.setValue("price", 7.0);
    EXPECT_EQ(doc->EnterCode("B01"), E::Nothing);
    EXPECT_EQ(doc->qryD.asFloat("price"), 7.0);
    EXPECT_EQ(doc->EnterCode("C01"), E::Set);
    EXPECT_EQ(doc->qryD.asFloat("price"), 80.0);
    // No hit clears the code without a message.
    EXPECT_EQ(doc->EnterCode("zzz"), E::Set);
    EXPECT_EQ(doc->qryD.asString("spno"), "");
    EXPECT_TRUE(doc->notices().isEmpty());
}

// Each line reads its goods item when it takes the code: the purchase price and
// the stock as they stand now, and whether the item still exists, on the
// receipt and the count alike.
TEST_F(ReceiptTest, LinesReadTheirGoodsEachTimeAndTheSaveChecksThem)
{
    const std::function<std::unique_ptr<DjDocument>()> makers[] = {[this] { return makeReceipt(); },
                                                                   [this] { return makeCount(); }};
    for (const auto& make : makers) {
        doc = make();
        SCOPED_TRACE(doc->FDjType.toStdString());
        conn().exec("delete from goods where spno = 'C01'");
        conn().exec("delete from bala");
        conn().exec("insert into goods (spno, spname, inprice) values ('C01', '外套', 10)");
        doc->Append();
        doc->setMaster(QStringLiteral("sellerno"), QStringLiteral("S01"));
        doc->AddGoodsLine("C01");
        EXPECT_EQ(doc->qryD.asFloat("price"), 10);
        EXPECT_EQ(doc->qryD.asFloat("_kc"), 0);

        // Another workstation: a new price and stock received.
        conn().exec("update goods set inprice = 12.5 where spno = 'C01'");
        conn().exec("insert into bala (spno, grsl) values ('C01', 4)");
        doc->AddGoodsLine("C01");
        EXPECT_EQ(doc->qryD.asFloat("price"), 12.5);
        EXPECT_EQ(doc->qryD.asFloat("je"), 12.5);
        EXPECT_EQ(doc->qryD.asFloat("_kc"), 4);
        doc->qryD.first();
        EXPECT_EQ(doc->qryD.asFloat("price"), 10) << "a line keeps the price it took";

        // The goods item deleted elsewhere: no further line takes it, and the
        // lines that did are not saved.
        conn().exec("delete from goods where spno = 'C01'");
        doc->clearNotices();
        EXPECT_THROW(doc->AddGoodsLine("C01"), Aborted);
        EXPECT_EQ(doc->notices().size(), 1);
        EXPECT_EQ(doc->notices().value(0).text, "商品不存在");
        EXPECT_EQ(doc->qryD.recordCount(), 2);
        const QStringList before = snapshot();
        doc->clearNotices();
        EXPECT_FALSE(doc->Save());
        ASSERT_EQ(doc->notices().size(), 2);
        EXPECT_EQ(doc->notices()[0].text, "商品C01不存在");
        EXPECT_EQ(doc->notices()[1].text, "单据保存失败(Operation aborted)");
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(doc->FDjMode, 1);
        doc->Cancel();
    }
}

// Backup and restore close the connection and open it again while a document
// stays open on its page: its next lines read their goods and it saves.
TEST_F(ReceiptTest, ADocumentOpenAcrossAReconnectTakesLinesAndSaves)
{
    doc->Append();
    doc->setMaster(QStringLiteral("sellerno"), QStringLiteral("S01"));
    doc->AddGoodsLine("A01");
    const QString path = conn().path();
    conn().close();
    conn().open(path);
    doc->AddGoodsLine("A02");
    ASSERT_EQ(doc->qryD.recordCount(), 2);
    EXPECT_EQ(doc->qryD.asFloat("price"), 20);
    EXPECT_EQ(doc->qryD.asString("_spname"), "衬衫");
    ASSERT_TRUE(doc->Save()) << (doc->notices().isEmpty() ? std::string() : doc->notices().last().text.toStdString());
    EXPECT_EQ(rows("select spno, sl, price from djd order by xh"), QStringList({"A01|1|12.5", "A02|1|20"}));
}

TEST_F(ReceiptTest, ScanningTheSameGoodsTwiceGivesTwoLines)
{
    doc->Append();
    doc->AddGoodsLine("A01");
    doc->AddGoodsLine("A01");
    ASSERT_EQ(doc->qryD.recordCount(), 2);
    EXPECT_EQ(doc->qryD.valueAt(1, "xh").toInt(), 2);
    EXPECT_EQ(doc->qryD.valueAt(1, "sl").toDouble(), 1);
    EXPECT_EQ(doc->qryM.asFloat("hjje"), 25.0);
}

}  // namespace
