/*
 * Tests the cost calculation form TfrmCbCalc through its buttons. SetUp fixes a Chinese locale so
 * the dates in questions have a known short format, and creates goods A with an opening of 10 for
 * 100 and a sale of 2 on 2024-03-15. TestPrompter records each question and message and answers
 * from queued answers. Each click on the calculate button asks about the month after the last
 * recorded one and, on Yes, costs it and adds a row to tblCb. The delete button asks first and
 * then removes only the latest row.
 */
#include "core/Clock.h"
#include "core/DbProc.h"
#include "stock/ui/TfrmCbCalc.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/StockDocs.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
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
        // Restoring the system locale keeps the Chinese format from leaking into other tests.
        QLocale::setDefault(QLocale::system());
        DbTest::TearDown();
    }

    // Joins each row's cell texts with spaces, as the grid shows them.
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
    // With no calculation recorded yet, March 2024, the month of the documents, is the one
    // offered.
    const QString question = u"要计算2024/3/1至2024/3/31的成本吗？"_s;

    // On No only the question is shown; no period record and no cost are written.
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
    // The sale of 2 from an opening of 10 that cost 100 costs 2 × 10 = 20.
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);
    // The row shows year, month, start, end and state.
    EXPECT_EQ(rowTexts(f), QStringList{u"2024 3 2024-03-01 2024-03-31 已计算"_s});
    EXPECT_EQ(f.FSdt, QDate(2024, 3, 1));
    EXPECT_EQ(f.FEdt, QDate(2024, 3, 31));

    prompts.clear();
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    // The next click offers April, the month after the recorded one.
    EXPECT_EQ(prompts.entries()[0].text, u"要计算2024/4/1至2024/4/30的成本吗？"_s);
    EXPECT_EQ(rowTexts(f).size(), 2);
}

// A month whose last day has not passed: the question says what that means
// and Enter answers No; answering Yes still costs the month.
TEST_F(CbCalcFormTest, AMonthNotEndedIsAskedAboutWithNoPreset)
{
    const QString question = u"要计算2024/3/1至2024/3/31的成本吗？"_s;
    const QString warned = u"该月还没有结束：计算后再保存的该月单据将没有成本，直到删除该月的计算记录并重新计算。\r"_s +
                           question;
    // A month counts as ended only when today is after its last day.
    const struct {
        QDate today;
        bool ended;
    } cases[] = {
        {QDate(2024, 3, 15), false},
        {QDate(2024, 3, 31), false},  // the last day itself is not over
        {QDate(2024, 2, 10), false},  // a month still ahead (a document dated later)
        {QDate(2024, 4, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The last second of the day is used, so that even 23:59:59 on March 31 leaves March not
        // ended.
        Clock::setNow(QDateTime(c.today, QTime(23, 59, 59)));
        TfrmCbCalc f(conn());
        prompts.clear();
        prompts.answer(Answer::No);
        f.btnCalc->click();
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].caption, u"询问"_s);
        EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Question);
        EXPECT_EQ(prompts.entries()[0].text, c.ended ? question : warned);
        // The preset is the answer Enter gives: No for a month not ended, Yes otherwise.
        EXPECT_EQ(prompts.entries()[0].preset, c.ended ? Answer::Yes : Answer::No);
        EXPECT_EQ(docs.count(u"kjq"_s), 0);
        EXPECT_TRUE(docs.line(sale, 1, u"cbje"_s).isNull());
    }

    // The rest of the flow is as for any month.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    TfrmCbCalc f(conn());
    prompts.clear();
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].text, warned);
    EXPECT_EQ(prompts.last(), u"成本计算成功！"_s);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 20);
    EXPECT_EQ(rowTexts(f), QStringList{u"2024 3 2024-03-01 2024-03-31 已计算"_s});
}

// The message box itself: "否" is the default button, so Enter costs nothing.
TEST_F(CbCalcFormTest, EnterOnTheRealQuestionAboutAMonthNotEndedAnswersNo)
{
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    TfrmCbCalc f(conn());
    // With no prompter the form shows a real QMessageBox, which the handler inspects and answers
    // with Return.
    setPrompter(nullptr);
    QString defaultButton, shown;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        ASSERT_NE(box->defaultButton(), nullptr);
        defaultButton = box->defaultButton()->text();
        sendKey(box, Qt::Key_Return);
    });
    f.btnCalc->click();
    setPrompter(&prompts);
    EXPECT_EQ(defaultButton, u"否"_s);
    EXPECT_TRUE(shown.startsWith(u"该月还没有结束"_s)) << shown.toStdString();
    // In the box the warning and the question are on separate lines.
    EXPECT_TRUE(shown.endsWith(u"\n要计算2024/3/1至2024/3/31的成本吗？"_s)) << shown.toStdString();
    EXPECT_EQ(docs.count(u"kjq"_s), 0);
    EXPECT_TRUE(docs.line(sale, 1, u"cbje"_s).isNull());
}

TEST_F(CbCalcFormTest, FailedMonthIsReportedAndOfferedAgain)
{
    // CBTYPE 7 is not a valid cost method, so the calculation fails and the message names the
    // value.
    SetParam(conn(), u"CBTYPE"_s, u"7"_s);
    TfrmCbCalc f(conn());
    prompts.answer(Answer::Yes);
    f.btnCalc->click();
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[1].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[1].caption, u"提示"_s);
    EXPECT_EQ(prompts.entries()[1].text, u"计算成本失败(成本计算方法[7]无效)"_s);
    // A failed month leaves no row and no cost, so it is offered again.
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
    // first() moves to row 0; the delete must still remove the latest month.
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
    // With April's record deleted, April is offered again.
    EXPECT_EQ(prompts.entries()[0].text, u"要计算2024/4/1至2024/4/30的成本吗？"_s);
}

}  // namespace
