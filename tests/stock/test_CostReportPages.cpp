/*
 * Drives the stock cost page TfrmKcSumCb and the margin page TfrmSpMlb as a user would: query,
 * then read grid cells and footers, printed text, the Excel export, and a category picked through
 * its dialog. The fixture pins the clock so each page's default period is known. addSales seeds
 * master data, opening balances and one sale bill of three lines whose third decimals test the
 * rounding. TearDown clears the print and file seams the tests install before the base teardown
 * runs.
 */
#include "core/Clock.h"
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "stock/ui/TfrmKcSumCb.h"
#include "stock/ui/TfrmSpMlb.h"
#include "support/ModalDriver.h"
#include "support/PdfPrinter.h"
#include "support/ReportData.h"
#include "widgets/CodeTree.h"
#include "widgets/PickEdit.h"
#include "widgets/PrintSeam.h"
#include "widgets/Seams.h"
#include "widgets/XlsRead.h"

#include <QAction>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CostReportPagesTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        // The pages take their default period from the clock, so pinning it to the test day makes
        // edtEDT end at 23:59:59 of day().
        Clock::setNow(QDateTime(day(), QTime(18, 30, 0)));
    }
    void TearDown() override
    {
        // The chooser a test installs is a local object, so the process-wide pointers must be
        // cleared before the next test can reach them.
        setPrintSeam(nullptr);
        setFileChooser(nullptr);
        ReportDataTest::TearDown();
    }

    void addSales()
    {
        addMasterData();
        // G1 opens at 10 pieces worth 100 and G2 at 4 worth 48; G3 has no balance row.
        conn().exec(u"insert into bala (spno, qcsl, qcje) values ('G1', 10, 100), ('G2', 4, 48)"_s);
        addBill(1, u"203"_s, u"LS1"_s, at(0, u"10:00:00"_s));
        addLine(1, 1, u"G1"_s, 2, 30, 60, u"销售"_s, 20);
        // Sold for 33.333 at cost 12.004, so the margin is 21.329, which shows as 21.33.
        addLine(1, 2, u"G2"_s, 1, 33.33, 33.333, u"销售"_s, 12.004);
        // Costed at 0, so the whole 10.005 is margin and rounds to 10.01.
        addLine(1, 3, u"G3"_s, 1, 10.005, 10.005, u"销售"_s, 0);
    }

};

TEST_F(CostReportPagesTest, EmptyDatabaseShowsNoRowsAndZeroFooters)
{
    TfrmKcSumCb page;
    EXPECT_EQ(page.edtSDT->value(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    EXPECT_EQ(page.edtEDT->value(), QDateTime(day(), QTime(23, 59, 59)));
    EXPECT_FALSE(page.tmp->isActive());  // nothing before 查询
    page.btnQueryClick();
    EXPECT_EQ(page.tmp->recordCount(), 0);
    EXPECT_EQ(page.grid->footerText(6), u"合计："_s);
    EXPECT_EQ(page.grid->footerText(7), u"0"_s);
    EXPECT_EQ(page.grid->footerText(8), u"0.00"_s);
    EXPECT_EQ(page.grid->footerText(16), QString());  // no footer under the unit cost
    EXPECT_FALSE(page.grid->updating());
    EXPECT_EQ(page.prg->value(), page.prg->maximum());
}

TEST_F(CostReportPagesTest, StockCostRowsExportWithTwoLevelTitlesAndPrintThePeriod)
{
    addSales();
    TfrmKcSumCb page;
    page.btnQueryClick();
    ASSERT_EQ(page.tmp->recordCount(), 3);
    // G1 opens at 10 worth 100 and sells 2 costing 20, leaving 8 worth 80.
    EXPECT_EQ(page.grid->cellText(0, 16), u"10.00"_s);  // (100 - 20) / 8
    EXPECT_EQ(page.grid->footerText(8), u"148.00"_s);
    EXPECT_EQ(page.grid->footerText(13), u"4"_s);
    EXPECT_EQ(page.grid->footerText(17), u"116.00"_s);  // 80.00 + 36.00 (35.996) + 0.00

    const QString text = printText(page);
    EXPECT_TRUE(text.contains(u"库存成本汇总表"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"日期："_s + shortDateText(QDate(2026, 3, 1)) + u" 至 "_s + shortDateText(day())))
        << text.toStdString();

    const auto python = xlsread::pythonWithXlrd();
    if (!python) {
        GTEST_SKIP() << "python3 with xlrd is not installed";
    }
    SaveAsChooser chooser(file(u"cost.xls"_s));
    setFileChooser(&chooser);
    // The export asks the installed chooser for a path, which answers cost.xls.
    page.Excel1->trigger();
    const xlsread::Sheet s = xlsread::read(*python, file(u"cost.xls"_s));
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    // Row 0 holds the group titles and row 1 their sub-titles, so data starts at row 2.
    EXPECT_EQ(s.text(0, 7), u"期初"_s);
    EXPECT_EQ(s.text(1, 7), u"数量"_s);
    EXPECT_EQ(s.text(1, 8), u"成本金额"_s);
    EXPECT_EQ(s.text(0, 15), u"期末"_s);
    EXPECT_EQ(s.text(2, 0), u"G1"_s);
    EXPECT_DOUBLE_EQ(s.number(2, 15), 8.0);
}

TEST_F(CostReportPagesTest, AFailingStatementLeavesTheGridFollowingTheRowsBuiltSoFar)
{
    addSales();
    TfrmKcSumCb page;
    // The statement containing this text runs after the rows are built, so the failure tests a
    // partly finished query.
    conn().setExecHook([](const QString& sql) {
        if (sql.contains(u"goodstype t"_s)) {
            throw DbError(u"disk I/O error"_s, sql);
        }
    });
    EXPECT_THROW(page.btnQueryClick(), DbError);
    // Cleared so that no later statement in this test or its teardown fails.
    conn().setExecHook({});
    EXPECT_FALSE(page.grid->updating());
    EXPECT_EQ(page.grid->model()->rowCount(), 3);
    EXPECT_EQ(page.grid->cellText(0, 0), u"G1"_s);
}

TEST_F(CostReportPagesTest, MarginFooterSumsTheRoundedMargins)
{
    addSales();
    TfrmSpMlb page;
    page.btnQueryClick();
    ASSERT_EQ(page.tmp->recordCount(), 3);
    EXPECT_EQ(page.grid->column(0).titleAlignment(), Qt::AlignCenter);
    // 40.00 + 21.33 (33.333 - 12.004 = 21.329) + 10.01 (10.005): the footer adds
    // the rounded margins, not the raw difference 71.334.
    EXPECT_EQ(page.grid->footerText(9), u"71.34"_s);
    EXPECT_EQ(page.grid->footerText(5), u"合计："_s);
    EXPECT_EQ(page.grid->footerText(10), QString());
    EXPECT_TRUE(page.CanClose());
    const QString text = printText(page);
    EXPECT_TRUE(text.contains(u"经营利润汇总表"_s)) << text.toStdString();
}

TEST_F(CostReportPagesTest, CategoryAndBrandFieldsTakeNoTyping)
{
    addSales();
    TfrmSpMlb page;
    showActive(&page);
    // Runs when the Return key opens the category dialog modally, and confirms node 0101.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSelGoodsType*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->AllowParent);
        dlg->tv->selectNode(NodeAtIndex(dlg->tv, FindNodeByCode(dlg->tv, u"0101"_s)));
        dlg->btnOkClick();
    });
    page.edtType->setFocus();
    QTest::keyClick(page.edtType, Qt::Key_Return);
    EXPECT_EQ(page.edtType->text(), u"衬衫"_s);
    // Typed characters are refused, so the field keeps the picked name.
    QTest::keyClicks(page.edtType, u"x"_s);
    EXPECT_EQ(page.edtType->text(), u"衬衫"_s);
    page.btnQueryClick();
    // Only one of the three sold goods is in category 0101.
    EXPECT_EQ(page.tmp->recordCount(), 1);
    showActive(&page);
    page.edtType->setFocus();
    // Delete clears the filter, so the next query lists all three rows again.
    QTest::keyClick(page.edtType, Qt::Key_Delete);
    EXPECT_TRUE(page.edtType->text().isEmpty());
    page.btnQueryClick();
    EXPECT_EQ(page.tmp->recordCount(), 3);
}

}  // namespace
