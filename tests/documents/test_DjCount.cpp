#include "documents/DjDocument.h"

#include "core/MainDM.h"

#include "support/DjFixture.h"

namespace {

const DjNotice kAborted{true, "提示", "单据保存失败(Operation aborted)"};

DjNotice shortOf(const QString& spno)
{
    return {true, "提示", "商品" + spno + "库存不足"};
}

class CountTest : public DjFixture {
protected:
    void SetUp() override
    {
        DjFixture::SetUp();
        doc = makeCount();
        // No message may wait for the user while the save holds the write lock.
        doc->notify = [this](const DjNotice& n) {
            EXPECT_FALSE(conn().inTransaction()) << n.text.toStdString();
            seen.append(n);
        };
    }
    void TearDown() override
    {
        doc.reset();
        DjFixture::TearDown();
    }

    void setKc(const QString& v)
    {
        conn().exec("update params set pvalue = :v where pcode = 'KC'", {{":v", v}});
    }
    void setStock(const QString& spno, double qty)
    {
        conn().exec(
            "insert into bala (spno, qcsl) values (:s, :q) on conflict (spno) do update set qcsl = :q2",
            {{":s", spno}, {":q", qty}, {":q2", qty}});
    }

    void addLine(const QString& spno, double sl)
    {
        doc->AppendLine();
        doc->qryD.setValue("spno", spno);
        doc->qryD.setValue("sl", sl);
        doc->qryD.post();
    }
    // The stored line that carries the goods goes to the new quantity (and code).
    void changeLine(int row, const QString& spno, double sl)
    {
        doc->qryD.moveTo(row);
        doc->qryD.edit();
        doc->qryD.setValue("spno", spno);
        doc->qryD.setValue("sl", sl);
        doc->qryD.post();
    }
    // A saved count of the lines, then opened for modifying.
    void savedCount(const std::vector<std::pair<QString, double>>& lines)
    {
        setKc("0");
        doc->Append();
        for (const auto& [spno, sl] : lines) {
            addLine(spno, sl);
        }
        ASSERT_TRUE(doc->Save());
        ASSERT_TRUE(doc->Modify());
        seen.clear();
    }

    std::unique_ptr<DjDocument> doc;
    QList<DjNotice> seen;
};

TEST_F(CountTest, NewLineDefaultsAndWhatASavedLineCarries)
{
    conn().exec("update goods set inprice = 12.5 where spno = 'A01'");
    doc->Append();
    EXPECT_EQ(doc->qryM.asString("djno"), "PD000001");
    doc->AppendLine();
    EXPECT_EQ(doc->qryD.asFloat("sl"), 1);
    EXPECT_EQ(doc->qryD.asFloat("price"), 0);
    EXPECT_EQ(doc->qryD.asFloat("je"), 0);
    doc->qryD.setValue("spno", "A01");
    EXPECT_EQ(doc->qryD.asFloat("price"), 12.5);
    EXPECT_EQ(doc->qryD.asFloat("je"), 12.5);
    doc->qryD.post();
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(rows("select xh, spno, sl, price, je, inprice, zkd, pccode from djd"),
              QStringList{"1|A01|1|12.5|12.5|12.5||302PD000001-1"});
    EXPECT_EQ(rows("select djtype, djno, sellerno, hjje from djm"), QStringList{"302|PD000001||12.5"});
    EXPECT_EQ(scalarText("select pdsl from bala where spno = 'A01'"), "1");
}

TEST_F(CountTest, StockCheckByTheShopParameter)
{
    struct Case {
        const char* kc;
        bool saved;
        QList<DjNotice> messages;
    };
    const Case cases[] = {
        {"1", true, {shortOf("A01")}},
        {"2", false, {shortOf("A01"), kAborted}},
        {"0", true, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kc);
        conn().exec("delete from djm");
        conn().exec("delete from djd");
        conn().exec("delete from bala");
        conn().exec("update djparams set maxno = 0 where djtype = '302'");
        setStock("A01", 2);
        setKc(c.kc);
        seen.clear();
        doc->Append();
        addLine("A01", -3);
        const QStringList before = snapshot();
        EXPECT_EQ(doc->Save(), c.saved);
        EXPECT_EQ(seen, c.messages);
        if (c.saved) {
            EXPECT_EQ(rows("select djno from djm"), QStringList{"PD000001"});
            EXPECT_EQ(scalarText("select pdsl from bala where spno = 'A01'"), "-3");
            EXPECT_EQ(scalarText("select maxno from djparams where djtype = '302'"), "1");
        } else {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(doc->FDjMode, 1);
            EXPECT_EQ(doc->qryD.recordCount(), 1);
        }
    }
}

TEST_F(CountTest, ChangesAddUpPerGoodsCode)
{
    setStock("A01", 1);
    setStock("A02", 1);
    setKc("1");
    doc->Append();
    // A01: -1 and -1 against 1, reported once; A02: -1.5 and +0.5 against 1,
    // not reported; B01 (no stock) after them.
    addLine("A01", -1);
    addLine("A02", -1.5);
    addLine("B01", -2);
    addLine("A01", -1);
    addLine("A02", 0.5);
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{shortOf("A01"), shortOf("B01")}));
}

// One goods item spelt in two letter cases is one code: its changes add up in
// the stock check, named as its first line spells it, and after the save every
// line of it shows the one stock of its bala row.
TEST_F(CountTest, ACodeSpeltInTwoLetterCasesIsOneItem)
{
    setStock("A01", 4);
    setKc("1");
    doc->Append();
    addLine("a01", -3);
    addLine("A02", 1);
    addLine("A01", -2);
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(seen, QList<DjNotice>{shortOf("a01")});
    EXPECT_EQ(rows("select spno, qcsl, pdsl from bala order by spno"), (QStringList{"A01|4|-5", "A02||1"}));
    for (int row : {0, 2}) {
        EXPECT_EQ(doc->qryD.valueAt(row, "_kc").toDouble(), -1) << row;
        EXPECT_EQ(doc->qryD.valueAt(row, "_spname").toString(), doc->qryD.valueAt(0, "_spname").toString());
    }
    EXPECT_EQ(doc->qryD.valueAt(1, "_kc").toDouble(), 1);
}

// A fraction below zero is stock that is not there: the change is compared as
// it will be posted, not rounded to whole pieces.
TEST_F(CountTest, StockCheckSeesFractions)
{
    struct Case {
        std::vector<double> lines;  // of A01, against a stock of 5
        bool saved;
    };
    const Case cases[] = {
        {{-5.4}, false},        {{-5.5}, false},         {{-5.0001}, false},
        {{-5}, true},           {{-2.7, -2.3}, true},    {{-4.9999}, true},
        {{-2.7, -2.3001}, false},
    };
    setKc("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        conn().exec("delete from djm");
        conn().exec("delete from djd");
        conn().exec("delete from bala");
        setStock("A01", 5);
        seen.clear();
        doc->Append();
        for (const double sl : c.lines) {
            addLine("A01", sl);
        }
        EXPECT_EQ(doc->Save(), c.saved);
        if (c.saved) {
            EXPECT_TRUE(seen.isEmpty());
            EXPECT_GE(scalarText("select qcsl + pdsl from bala where spno = 'A01'").toDouble(), -1e-9);
        } else {
            EXPECT_EQ(seen, (QList<DjNotice>{shortOf("A01"), kAborted}));
            EXPECT_EQ(rows("select count(*) from djm"), QStringList{"0"});
            doc->Cancel();
        }
    }

    // Modifying a stored -2 (stock now 3) to -5.4 takes 3.4 of the 3 there.
    conn().exec("delete from djm");
    conn().exec("delete from djd");
    conn().exec("delete from bala");
    setStock("A01", 5);
    savedCount({{"A01", -2}});
    setKc("2");
    changeLine(0, "A01", -5.4);
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{shortOf("A01"), kAborted}));
    EXPECT_EQ(scalarText("select pdsl from bala where spno = 'A01'"), "-2");
}

TEST_F(CountTest, ModifyingChecksOnlyWhatChanges)
{
    setStock("A01", 3);
    savedCount({{"A01", -2}});  // stock now 1
    setKc("2");
    changeLine(0, "A01", -3);
    ASSERT_TRUE(doc->Save());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(scalarText("select pdsl from bala where spno = 'A01'"), "-3");

    ASSERT_TRUE(doc->Modify());
    changeLine(0, "A01", -4);
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{shortOf("A01"), kAborted}));
    EXPECT_EQ(scalarText("select pdsl from bala where spno = 'A01'"), "-3");
}

// What the save changes decides, also for a line moved to other goods and for
// a deleted line, which take stock away too.
TEST_F(CountTest, ChangedCodesAndDeletedLinesAreChecked)
{
    setStock("A01", 0);
    setStock("A02", 0);
    savedCount({{"A01", 5}, {"A02", 5}});  // stock 5 each
    setKc("1");
    // A01 +5 becomes B01 +5: A01 falls by 5 to 0, B01 rises; no message. Then
    // setting B01 to -1 leaves it at -1.
    changeLine(0, "B01", -1);
    // Deleting A02's +5 takes its stock to 0: fine; with an extra -1 line of A02 not.
    doc->qryD.moveTo(1);
    doc->DeleteLine();
    addLine("A02", -1);
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{shortOf("B01"), shortOf("A02")}));
    EXPECT_EQ(rows("select spno, coalesce(qcsl, 0) + coalesce(pdsl, 0) from bala order by spno"),
              (QStringList{"A01|0", "A02|-1", "B01|-1"}));

    // B01's line moved to A02 -5: B01 gets its 1 back and is fine, A02 is not.
    ASSERT_TRUE(doc->Modify());
    seen.clear();
    setKc("2");
    changeLine(0, "A02", -5);
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{shortOf("A02"), kAborted}));
}

TEST_F(CountTest, OwnerVoidAndReversalMovePdsl)
{
    loginAs("002", "张三");
    doc->Append();
    addLine("A01", -3);
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(scalarText("select pdsl from bala"), "-3");

    loginAs("003", "admin");
    EXPECT_FALSE(doc->CanReverse());
    EXPECT_EQ(seen, QList<DjNotice>{(DjNotice{true, "错误", "不能红冲别人做的单子"})});
    loginAs("004", "李四");
    ASSERT_TRUE(doc->Modify());
    changeLine(0, "A01", -2);
    seen.clear();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(seen, (QList<DjNotice>{{true, "错误", "不能修改别人的单据"}, kAborted}));
    doc->Cancel();

    loginAs("002", "张三");
    ASSERT_TRUE(doc->Reverse());
    EXPECT_EQ(doc->qryM.asString("djno"), "PD000002");
    EXPECT_EQ(scalarText("select pdsl from bala"), "0");
    ASSERT_TRUE(doc->Void());
    EXPECT_EQ(scalarText("select pdsl from bala"), "-3");
    EXPECT_EQ(rows("select djno from djm2"), QStringList{"PD000002"});
}

TEST_F(CountTest, CancelOnAnEmptyDatabaseAndEnterOnAStoredCode)
{
    doc->Append();
    addLine("A01", 1);
    doc->Cancel();
    EXPECT_FALSE(doc->hasDj());
    EXPECT_EQ(doc->FDjMode, 3);

    savedCount({{"A01", 1}});
    using E = DjDocument::CodeEntry;
    // The stored code does nothing; a new line has no stored code yet.
    EXPECT_EQ(doc->EnterCode("A01"), E::Nothing);
    doc->AppendLine();
    EXPECT_EQ(doc->EnterCode("A01"), E::Set);
    EXPECT_EQ(doc->qryD.asString("spno"), "A01");
}

}  // namespace
