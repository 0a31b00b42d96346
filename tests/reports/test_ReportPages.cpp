/*
 * Drives the report pages through their widgets: each test builds a page, sets its filter fields,
 * clicks the query button and checks the record sets, grid cells, footers, printed text or
 * exported file. The fixture fixes the clock at 18:30 on day() and loads master data and retail
 * bills; tests that need receipts or stock balances add them. Printing and file choosing go
 * through replaceable seams, which TearDown resets to null after each test. A statement counter on
 * the connection's exec hook shows which actions reach the database and which work on rows already
 * loaded.
 */
#include "widgets/XlsRead.h"
#include "core/Clock.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "reports/ui/ReportsForms.h"
#include "reports/ui/TfrmCgSpSum.h"
#include "reports/ui/TfrmDjLsQry.h"
#include "reports/ui/TfrmLsskQry.h"
#include "reports/ui/TfrmLsskSum.h"
#include "reports/ui/TfrmLsspQry.h"
#include "reports/ui/TfrmLsspSum.h"
#include "stock/ui/StockForms.h"
#include "stock/ui/TfrmKcQry.h"
#include "support/ModalDriver.h"
#include "support/PdfPrinter.h"
#include "support/ReportData.h"
#include "widgets/CodeTree.h"
#include "widgets/FormRegistry.h"
#include "widgets/GridPrinter.h"
#include "widgets/PickEdit.h"
#include "widgets/PrintSeam.h"
#include "widgets/Seams.h"
#include "widgets/TfrmSetup.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ReportPagesTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        // Pages take their default dates from the clock, so a fixed time makes those defaults
        // predictable.
        Clock::setNow(QDateTime(day(), QTime(18, 30, 0)));
        addMasterData();
        addRetailBills();
    }
    void TearDown() override
    {
        // Tests may point these seams at their own locals, such as the SaveAsChooser below;
        // clearing them keeps them from outliving the test.
        setPrintSeam(nullptr);
        setFileChooser(nullptr);
        ReportDataTest::TearDown();
    }


    // Reads one field of every record as text in the set's current order, so comparing the lists
    // also checks the row order.
    static QStringList values(RecordSet* rs, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r) {
            out << rs->valueAt(r, field).toString();
        }
        return out;
    }
};

TEST_F(ReportPagesTest, EveryPageRegistersByClassName)
{
    FormRegistry registry;
    registerReportsForms(registry);
    registerStockForms(registry);
    for (const QString& name : {u"TfrmDjLsQry"_s, u"TfrmLsskQry"_s, u"TfrmLsskSum"_s, u"TfrmLsspQry"_s,
                                u"TfrmLsspSum"_s, u"TfrmCgSpSum"_s, u"TfrmKcQry"_s}) {
        // The registry hands back a new widget owned by this test; unique_ptr deletes it at the
        // end of each pass.
        std::unique_ptr<QWidget> w(registry.create(name));
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(w->objectName(), name);
        auto* page = qobject_cast<ReportPage*>(w.get());
        ASSERT_NE(page, nullptr);
        // Nothing is queried before the button.
        EXPECT_FALSE(page->grid->dataSet()->isActive()) << name.toStdString();
    }
}

TEST_F(ReportPagesTest, BillsWithTheLinesAndPaymentsOfTheCurrentBill)
{
    TfrmDjLsQry page;
    // The period defaults to the whole current day, from 00:00:00 to 23:59:59.
    EXPECT_EQ(page.edtSDT->value(), QDateTime(day(), QTime(0, 0, 0)));
    EXPECT_EQ(page.edtEDT->value(), QDateTime(day(), QTime(23, 59, 59)));

    // A day without bills: lower grids empty, footer sums off.
    page.edtSDT->setDate(day().addDays(-30));
    page.edtEDT->setDate(day().addDays(-30));
    // Thirty days back holds no bills, so the master set opens empty and the two detail sets stay
    // closed.
    page.btnQueryClick();
    EXPECT_TRUE(page.qryM->isEmpty());
    EXPECT_FALSE(page.qryD->isActive());
    EXPECT_FALSE(page.qrySk->isActive());
    EXPECT_FALSE(page.grid->sumsActive());
    EXPECT_EQ(page.grid->footerText(2), QString());

    page.edtSDT->setDate(day());
    page.edtEDT->setDate(day());
    page.btnQueryClick();
    // Bills come in date, then id order, which is why LS0003 is last although its number is lower
    // than LS0004's.
    EXPECT_EQ(values(page.qryM, u"djno"_s), (QStringList{u"LS0002"_s, u"LS0004"_s, u"LS0005"_s, u"LS0003"_s}));
    EXPECT_TRUE(page.grid->sumsActive());
    // Footer column 2 shows 150.00 for the day's bills, formatted with two decimals.
    EXPECT_EQ(page.grid->footerText(2), u"150.00"_s);
    // After a query the detail sets follow the first bill, LS0002.
    EXPECT_EQ(values(page.qryD, u"spno"_s), (QStringList{u"G1"_s, u"G2"_s}));
    EXPECT_EQ(values(page.qrySk, u"skno"_s), (QStringList{u"BANK"_s, u"CASH"_s}));

    // moveTo counts from 0: record 3 is LS0003, the bill with five lines and a single payment of
    // 50.
    page.qryM->moveTo(3);
    EXPECT_EQ(values(page.qryD, u"xh"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(values(page.qrySk, u"skje"_s), (QStringList{u"50"_s}));
    page.qryM->moveTo(1);  // a bill without lines or payments
    // Moving to a bill with no lines reopens the detail set empty rather than closing it, unlike
    // the empty query above.
    EXPECT_TRUE(page.qryD->isActive());
    EXPECT_EQ(page.qryD->recordCount(), 0);
    page.qryM->moveTo(3);

    // Printing walks the bills without moving the current one or querying.
    int statements = 0;
    // Every statement the connection executes increments the counter until the hook is cleared.
    conn().setExecHook([&](const QString&) { ++statements; });
    const QString text = printText(page);
    conn().setExecHook({});
    // Zero statements shows that printing reads the rows already loaded.
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(page.qryM->recNo(), 3);
    EXPECT_FALSE(page.FPrinting);
    EXPECT_TRUE(text.contains(u"零售单据列表"_s)) << text.toStdString();
    // The heading shows the period in the short date format; both ends are day().
    EXPECT_TRUE(text.contains(u"日期："_s + shortDateText(day()) + u" 至 "_s + shortDateText(day())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"LS0005"_s));

    // Closing the page also closes all three record sets.
    EXPECT_TRUE(page.CanClose());
    EXPECT_FALSE(page.qryM->isActive());
    EXPECT_FALSE(page.qryD->isActive());
    EXPECT_FALSE(page.qrySk->isActive());
}

TEST_F(ReportPagesTest, TypedFiltersFindOnlyTheirExactText)
{
    TfrmDjLsQry page;
    // A prefix, a trailing quote and a lone percent sign must each find no bill without throwing:
    // bill numbers are compared whole and passed as values.
    for (const QString& typed : {u"LS000"_s, u"LS0002'"_s, u"%"_s}) {
        page.edtDjno->setText(typed);
        ASSERT_NO_THROW(page.btnQueryClick());
        EXPECT_TRUE(page.qryM->isEmpty()) << typed.toStdString();
    }
    page.edtDjno->clear();
    // Bills keep the operator's name, so the operator code 001 finds nothing.
    page.edtPsn->setText(u"001"_s);
    page.btnQueryClick();
    EXPECT_TRUE(page.qryM->isEmpty());
}

TEST_F(ReportPagesTest, PaymentPagesWithTheirKindList)
{
    TfrmLsskQry lines;
    // The kind list holds an all-kinds entry plus the two payment kinds read from the database,
    // with all kinds selected.
    ASSERT_EQ(lines.cboType->count(), 3);
    EXPECT_EQ(lines.cboType->currentText(), u"全部"_s);
    lines.btnQueryClick();
    EXPECT_EQ(lines.qryM->recordCount(), 3);
    // The footer labels column 3 and totals column 4, the day's payments: 30 in cash plus 120 by
    // card gives 150.00.
    EXPECT_EQ(lines.grid->footerText(3), u"合计："_s);
    EXPECT_EQ(lines.grid->footerText(4), u"150.00"_s);

    TfrmLsskSum sum;
    sum.btnQueryClick();
    // The summary has one row per payment kind; cash comes first here.
    EXPECT_EQ(values(sum.qryM, u"skname"_s), (QStringList{u"现金"_s, u"银行卡"_s}));
    EXPECT_EQ(sum.grid->cellText(0, 3), u"30.00"_s);
    // Column 4 counts the payments: two in cash and one by card, three in the footer.
    EXPECT_EQ(sum.grid->cellText(0, 4), u"2"_s);
    EXPECT_EQ(sum.grid->cellText(1, 3), u"120.00"_s);
    EXPECT_EQ(sum.grid->footerText(4), u"3"_s);
    // Choosing a kind by its text limits the next query to that kind.
    sum.cboType->setCurrentIndex(sum.cboType->findText(u"银行卡"_s));
    sum.btnQueryClick();
    EXPECT_EQ(values(sum.qryM, u"skname"_s), (QStringList{u"银行卡"_s}));
}

TEST_F(ReportPagesTest, PickFieldsOpenOnTheButtonOrEnterAndClearOnBackspace)
{
    TfrmLsspQry page;
    // The page must be the active window for focus and key clicks to reach the field.
    showActive(&page);
    PickEdit* type = page.edtType;
    // The text cannot be typed; name and code are set only by picking or setPick.
    EXPECT_TRUE(type->isReadOnly());
    // Runs on the dialog that Enter opens next: it must allow picking a parent node, picks
    // category 01 and confirms.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSelGoodsType*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->AllowParent);
        dlg->tv->selectNode(NodeAtIndex(dlg->tv, FindNodeByCode(dlg->tv, u"01"_s)));
        dlg->btnOkClick();
    });
    type->setFocus();
    // With the field empty, Enter opens the picker.
    QTest::keyClick(type, Qt::Key_Return);
    EXPECT_EQ(type->text(), u"男装"_s);
    EXPECT_EQ(type->code(), u"01"_s);
    page.btnQueryClick();
    // Category 01 takes in its subcategories, so G2 of 0102 is listed with G1; each row is a sold
    // line, so G1 appears three times.
    EXPECT_EQ(values(page.qryM, u"spno"_s), (QStringList{u"G1"_s, u"G2"_s, u"G1"_s, u"G1"_s}));
    // Footers 10 and 14 total the four lines: 4 and 250.00.
    EXPECT_EQ(page.grid->footerText(10), u"4"_s);
    EXPECT_EQ(page.grid->footerText(14), u"250.00"_s);

    // Enter in a field with a text goes on to the next control.
    showActive(&page);
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Return);
    // The focus moves on to the goods field.
    EXPECT_EQ(QApplication::focusWidget(), page.edtSp);

    // Backspace clears name and code wherever the cursor is.
    type->setFocus();
    type->setCursorPosition(0);
    // With the cursor at position 0 a plain edit would delete nothing; here Backspace clears the
    // whole pick.
    QTest::keyClick(type, Qt::Key_Backspace);
    EXPECT_TRUE(type->text().isEmpty());
    EXPECT_TRUE(type->code().isEmpty());
    page.btnQueryClick();
    // Without the category, all six sold lines of the day are listed.
    EXPECT_EQ(page.qryM->recordCount(), 6);

    // The button opens the picker too; Cancel keeps the field empty.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A rejected picker leaves the empty field as it was.
    type->button()->click();
    EXPECT_TRUE(type->text().isEmpty());
}

TEST_F(ReportPagesTest, GoodsSummaryStartsWithTheMonth)
{
    TfrmLsspSum page;
    // day() falls in March 2026, so the start is March 1 and the end is day().
    EXPECT_EQ(page.edtSDT->date(), QDate(2026, 3, 1));
    EXPECT_EQ(page.edtEDT->date(), day());
    // setPick fills name and code directly, without opening the picker.
    page.edtType->setPick(u"01"_s, u"男装"_s);
    page.btnQueryClick();
    EXPECT_EQ(values(page.qryM, u"spno"_s), (QStringList{u"G1"_s, u"G2"_s}));
    // Row 0 is G1: a quantity of 3 and an amount of 200.00.
    EXPECT_EQ(page.grid->cellText(0, 7), u"3"_s);
    EXPECT_EQ(page.grid->cellText(0, 8), u"200.00"_s);
    EXPECT_EQ(page.grid->footerText(6), u"合计："_s);
}

TEST_F(ReportPagesTest, StoredColumnsAreHiddenAndTheExportReadsBack)
{
    // A stored 0 for col1 in the LsskSum section hides column 1 when the page is built.
    WriteIniStr(u"LsskSum"_s, u"col1"_s, u"0"_s);
    TfrmLsskSum page;
    EXPECT_FALSE(page.grid->column(1).visible());
    EXPECT_TRUE(page.grid->column(0).visible());
    ASSERT_NE(page.N1, nullptr);
    EXPECT_EQ(page.N1->text(), u"设置显示项目"_s);
    EXPECT_EQ(page.Excel1->text(), u"导出到 Excel"_s);
    page.btnQueryClick();

    // The export is checked by reading the file back through python3 with xlrd; without them the
    // rest of the test is skipped.
    const auto python = xlsread::pythonWithXlrd();
    if (!python) {
        GTEST_SKIP() << "python3 with xlrd is not installed";
    }
    // The chooser gives a name without an extension, and the export writes sum.xls.
    SaveAsChooser chooser(file(u"sum"_s));
    setFileChooser(&chooser);
    page.Excel1->trigger();
    const xlsread::Sheet sheet = xlsread::read(*python, file(u"sum.xls"_s));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.text(0, 0), u"单据日期"_s);
    EXPECT_EQ(sheet.text(0, 1), u"收款方式"_s);  // the hidden operator column is left out
    EXPECT_EQ(sheet.text(1, 1), u"现金"_s);
    // The amounts are written as numbers, not as text.
    EXPECT_DOUBLE_EQ(sheet.number(1, 2), 30.0);
    EXPECT_DOUBLE_EQ(sheet.number(2, 2), 120.0);
}

TEST_F(ReportPagesTest, ColumnChooserWorksOnThePagesSectionAndGrid)
{
    TfrmKcQry page;
    bool shown = false;
    // The chooser gets the page's ini section and grid; unchecking item 2 and closing applies the
    // change at once.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSetup*>(w);
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->Section, u"KcQry"_s);
        EXPECT_EQ(dlg->Grid, page.grid);
        dlg->lstCols->item(2)->setCheckState(Qt::Unchecked);
        dlg->close();
    });
    page.N1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(page.grid->column(2).visible());
    // A new page reads the stored choice, so the hidden column stays hidden for every later page.
    TfrmKcQry again;
    EXPECT_FALSE(again.grid->column(2).visible());
    EXPECT_TRUE(again.grid->column(3).visible());
}

TEST_F(ReportPagesTest, PurchaseSummarySortsByTitleAndPrintsBothHeadingLines)
{
    // The purchase page needs receipts, which this fixture does not add by itself.
    addReceipts();
    TfrmCgSpSum page;
    EXPECT_EQ(page.N1, nullptr);  // no column chooser on this page
    // Unlike the retail bill list, this page starts at the first of the month.
    EXPECT_EQ(page.edtSDT->value(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    page.edtSDT->setDate(day().addDays(-10));
    page.btnQueryClick();
    const QStringList statementOrder = values(page.ADOQuery1, u"spno"_s);
    ASSERT_EQ(statementOrder.size(), 4);
    // Footer 7 totals the amounts of the four goods.
    EXPECT_EQ(page.grid->footerText(7), u"122.67"_s);

    // Header clicks need a shown and exposed window, so that the sections have real positions.
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QHeaderView* h = page.grid->horizontalHeader();
    // Clicks 5 pixels into a section, halfway down the header.
    auto clickTitle = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    };
    int statements = 0;
    conn().setExecHook([&](const QString&) { ++statements; });
    clickTitle(6);
    // The first click sorts ascending and the second descending, both in memory: the hook counts
    // no statements.
    EXPECT_EQ(values(page.ADOQuery1, u"sl"_s), (QStringList{u"0"_s, u"1"_s, u"9"_s, u"10"_s}));
    clickTitle(6);
    EXPECT_EQ(values(page.ADOQuery1, u"sl"_s), (QStringList{u"10"_s, u"9"_s, u"1"_s, u"0"_s}));
    clickTitle(3);  // colour has no title button
    EXPECT_EQ(values(page.ADOQuery1, u"sl"_s), (QStringList{u"10"_s, u"9"_s, u"1"_s, u"0"_s}));
    conn().setExecHook({});
    EXPECT_EQ(statements, 0);
    // A new query drops the sort and gives back the statement's own order.
    page.btnQueryClick();
    EXPECT_EQ(values(page.ADOQuery1, u"spno"_s), statementOrder);
    EXPECT_EQ(page.grid->sortColumn(), -1);

    QString text = printText(page);
    EXPECT_TRUE(text.contains(u"商品进货汇总表"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"日期："_s + shortDateText(day().addDays(-10)) + u" 至 "_s + shortDateText(day())));
    // With no supplier picked the supplier line shows the all-suppliers text; after a pick it
    // shows that supplier's name.
    EXPECT_TRUE(text.contains(u"厂商：全部"_s)) << text.toStdString();

    page.edtSeller->setPick(u"S2"_s, u"二厂"_s);
    page.btnQueryClick();
    EXPECT_EQ(values(page.ADOQuery1, u"spno"_s), (QStringList{u"G5"_s}));
    text = printText(page);
    EXPECT_TRUE(text.contains(u"厂商：二厂"_s)) << text.toStdString();
}

TEST_F(ReportPagesTest, StockQueryByCategoryPrintsWithoutPeriod)
{
    // G1 has all four figures, G2 only the second, and G3 is outside category 01.
    addBala(u"G1"_s, 10, 5, -1, 3);
    addBala(u"G2"_s, {}, 5, {}, {});
    addBala(u"G3"_s, 2, {}, {}, {});
    TfrmKcQry page;
    // The stock page has no period fields.
    EXPECT_EQ(page.edtSDT, nullptr);
    page.edtType->setPick(u"01"_s, u"男装"_s);
    page.btnQueryClick();
    EXPECT_EQ(values(page.qryM, u"spno"_s), (QStringList{u"G1"_s, u"G2"_s}));
    // Column 11 shows 11 for G1's figures 10, 5, -1 and 3, and 5 for G2's single 5.
    EXPECT_EQ(page.grid->cellText(0, 11), u"11"_s);
    EXPECT_EQ(page.grid->cellText(1, 7), QString());  // an empty opening stays empty
    EXPECT_EQ(page.grid->cellText(1, 11), u"5"_s);
    const QString text = printText(page);
    EXPECT_TRUE(text.contains(u"库存数量汇总表"_s)) << text.toStdString();
    // With no period, the print has no date line.
    EXPECT_FALSE(text.contains(u"日期："_s));
    EXPECT_TRUE(page.CanClose());
    // CanClose also closes the query.
    EXPECT_FALSE(page.qryM->isActive());
}

}  // namespace
