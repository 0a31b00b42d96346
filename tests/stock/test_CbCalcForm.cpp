#include "core/DbProc.h"
#include "stock/ui/TfrmCbCalc.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"
#include "support/TestPrompter.h"

#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CbCalcFormTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Dates in questions follow the workstation's short date format.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        docs.attach(conn());
        docs.goods(u"A"_s);
        docs.opening(u"A"_s, 10, 100);
        sale = docs.doc(u"203"_s, u"2024-03-15 09:00:00"_s, {{u"A"_s, 2, 40}});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        DbTest::TearDown();
    }

    static QStringList rowTexts(const TfrmCbCalc& f)
    {
        QStringList rows;
        for (int r = 0; r < f.tblCb.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < f.DBGridEh1->columnCount(); ++c) {
                cells << f.DBGridEh1->cellText(r, c);
            }
            rows << cells.join(u' ');
        }
        return rows;
    }

    TestPrompter prompts;
    StockDocs docs;
    int sale = 0;
};

TEST_F(CbCalcFormTest, CalculatesTheNextMonthAfterAsking)
{
    TfrmCbCalc f(conn());
    EXPECT_EQ(f.windowTitle(), u"成本计算"_s);
    EXPECT_TRUE(f.DBGridEh1->readOnly());
    EXPECT_TRUE(rowTexts(f).isEmpty());
    const QString question = u"要计算2024/3/1至2024/3/31的成本吗？"_s;

    prompts.answer(Answer::No);
    f.btnCalc->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
    EXPECT_EQ(prompts.entries()[0].text, question);
    EXPECT_TRUE(prompts.entries()[0].isQuestion);
    EXPECT_EQ(docs.count(u"kjq"_s), 0);
    EXPECT_TRUE(docs.line(sale, 1, u"cbje"_s).isNull());

    prompts.clear();
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].text, question);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.entries()[1].caption, u"提示"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"成本计算成功！"_s);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);
    EXPECT_EQ(rowTexts(f), QStringList{u"2024 3 2024-03-01 2024-03-31 已计算"_s});
    EXPECT_EQ(f.FSdt, QDate(2024, 3, 1));
    EXPECT_EQ(f.FEdt, QDate(2024, 3, 31));

    prompts.clear();
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    EXPECT_EQ(prompts.entries()[0].text, u"要计算2024/4/1至2024/4/30的成本吗？"_s);
    EXPECT_EQ(rowTexts(f).size(), 2);
}

TEST_F(CbCalcFormTest, FailedMonthIsReportedAndOfferedAgain)
{
    SetParam(conn(), u"CBTYPE"_s, u"7"_s);
    TfrmCbCalc f(conn());
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[1].caption, u"提示"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"计算成本失败(成本计算方法[7]无效)"_s);
    EXPECT_TRUE(rowTexts(f).isEmpty());
    EXPECT_TRUE(docs.line(sale, 1, u"cbje"_s).isNull());

    SetParam(conn(), u"CBTYPE"_s, u"0"_s);
    prompts.clear();
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    EXPECT_EQ(prompts.entries()[0].text, u"要计算2024/3/1至2024/3/31的成本吗？"_s);
    EXPECT_EQ(prompts.last(), u"成本计算成功！"_s);
}

TEST_F(CbCalcFormTest, DeletesOnlyTheLatestRecordAfterAsking)
{
    TfrmCbCalc f(conn());
    f.btnDel->click();  // no rows: nothing asked
    EXPECT_TRUE(prompts.entries().isEmpty());

    for (int i = 0; i < 2; ++i) {
        prompts.answer(Answer::Yes);
        f.btnCalc->click();
    }
    ASSERT_EQ(rowTexts(f).size(), 2);
    f.tblCb.first();
    prompts.clear();
    prompts.answer(Answer::No);
    f.btnDel->click();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
    EXPECT_EQ(prompts.entries()[0].text, u"确认要删除最近一次计算吗？"_s);
    EXPECT_EQ(rowTexts(f).size(), 2);
    EXPECT_EQ(f.tblCb.recNo(), 1);  // moved to the latest month before asking

    prompts.answer(Answer::Yes);
    f.btnDel->click();
    EXPECT_EQ(rowTexts(f), QStringList{u"2024 3 2024-03-01 2024-03-31 已计算"_s});
    EXPECT_EQ(docs.count(u"kjq"_s), 1);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);  // the costs stay

    prompts.clear();
    prompts.answer(Answer::No);
    f.btnCalc->click();
    EXPECT_EQ(prompts.entries()[0].text, u"要计算2024/4/1至2024/4/30的成本吗？"_s);
}

}  // namespace
