/*
 * Tests that GridPrinter puts a DbGrid's page heading, substituted heading lines, titles, cells
 * and footer into a PDF. Preview goes through a PdfPrintSeam installed in SetUp, and the file is
 * then read back with the poppler command-line tools. Each fixture builds three columns over an
 * empty record set, with a text footer on the first column and a two-decimal sum footer on the
 * amount column. Tests append rows, configure a printer, call preview() and inspect the extracted
 * text or the page count. TearDown removes the seam, and the last test clears it itself to reach
 * the real preview dialog.
 */
#include "core/RecordSet.h"
#include "support/ModalDriver.h"
#include "widgets/DbGrid.h"
#include "widgets/GridPrinter.h"
#include "widgets/PrintSeam.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text of a PDF as poppler reads it; empty when pdftotext is missing.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // A timeout of 30 seconds or a nonzero exit gives an empty string, which the callers' isEmpty
    // checks treat as a failure rather than as an empty page.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. It returns -1 when the tool fails, times out
// or prints no such line, so a comparison with an expected count fails instead of passing by
// chance.
int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return -1;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class GridPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only pdftotext is checked here. pdfPages relies on pdfinfo and returns -1 without it.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        }
        ASSERT_TRUE(tmp.isValid());
        rs.addField(u"djno"_s);
        rs.addField(u"psn_dj"_s);
        rs.addField(u"hjje"_s, QMetaType::Double);
        rs.openEmpty();
        grid.setDataSet(&rs);
        grid.addColumn(u"djno"_s, u"单据编号"_s, 110).setFooter(FooterKind::Text, u"合计："_s);
        grid.addColumn(u"psn_dj"_s, u"操作员"_s, 80);
        DbGridColumn& je = grid.addColumn(u"hjje"_s, u"合计金额"_s, 90);
        je.setDisplayFormat(u"0.00"_s);
        je.setFooter(FooterKind::Sum, u"0.00"_s);
        grid.setFooterVisible(true);
        // The seam must be installed before any preview() so that printing goes to out.pdf instead
        // of a dialog. Each preview writes the same path again.
        pdf = std::make_unique<PdfPrintSeam>(tmp.filePath(u"out.pdf"_s));
        setPrintSeam(pdf.get());
    }

    void TearDown() override { setPrintSeam(nullptr); }

    void addBills(int n)
    {
        for (int i = 1; i <= n; ++i) {
            rs.append();
            rs.setValue(u"djno"_s, u"LS%1"_s.arg(i, 6, 10, QLatin1Char('0')));
            rs.setValue(u"psn_dj"_s, u"张三"_s);
            // Amounts are 10.005 * i, so with the "0.00" format row 2 shows 20.01 and three rows
            // sum to 10.005 * 6 = 60.03, the figures the first test looks for.
            rs.setValue(u"hjje"_s, 10.005 * i);
            rs.post();
        }
    }

    QTemporaryDir tmp;
    RecordSet rs;
    DbGrid grid;
    std::unique_ptr<PdfPrintSeam> pdf;
};

}  // namespace

TEST_F(GridPrinterTest, PrintedGridHoldsTheHeadingLineWithItsPlaceholdersReplaced)
{
    addBills(3);
    GridPrinter prt(&grid);
    prt.pageHeader = u"零售单据列表"_s;
    prt.textBefore = {u"   %[v1]"_s, u"   %[v2]"_s};
    prt.setSubstitute(u"%[v1]"_s, u"日期：2024-01-01 至 2024-01-31"_s);
    prt.setSubstitute(u"%[v2]"_s, u"厂商："_s + u"全部"_s);
    prt.preview();
    // previews() counts calls through the seam, so exactly one shows that preview() printed once
    // without opening a dialog.
    ASSERT_EQ(pdf->previews(), 1);
    ASSERT_TRUE(QFile::exists(pdf->path()));

    const QString text = pdfText(pdf->path());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(u"零售单据列表"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"日期：2024-01-01 至 2024-01-31"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"厂商：全部"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"%["_s)) << "no placeholder is left";
    EXPECT_TRUE(text.contains(u"单据编号"_s));
    EXPECT_TRUE(text.contains(u"LS000002"_s));
    EXPECT_TRUE(text.contains(u"20.01"_s)) << "cells print as the grid shows them";
    EXPECT_TRUE(text.contains(u"合计："_s));
    EXPECT_TRUE(text.contains(u"60.03"_s)) << "the footer prints its total";
    EXPECT_EQ(pdfPages(pdf->path()), 1);
}

TEST_F(GridPrinterTest, LongGridsGoOnToMorePagesWithTheirTitles)
{
    addBills(150);
    // Column 1 holds the same operator name in every row, so hiding it must leave that text off
    // every page.
    grid.column(1).setVisible(false);
    GridPrinter prt(&grid);
    prt.pageHeader = u"零售单据列表"_s;
    prt.textBefore = {u"   %[v1]"_s};
    prt.setSubstitute(u"%[v1]"_s, u"日期：2024-01-01 至 2024-01-31"_s);
    prt.preview();
    const int pages = pdfPages(pdf->path());
    ASSERT_GT(pages, 1);
    const QString text = pdfText(pdf->path());
    EXPECT_EQ(text.count(u"零售单据列表"_s), pages) << "the page heading is on every page";
    EXPECT_EQ(text.count(u"单据编号"_s), pages) << "the titles are on every page";
    EXPECT_EQ(text.count(u"日期：2024-01-01"_s), 1) << "the heading line only above the grid";
    EXPECT_TRUE(text.contains(u"LS000150"_s));
    EXPECT_FALSE(text.contains(u"张三"_s)) << "hidden columns are not printed";
}

// A grid that shows a smaller font to keep its figures whole on a narrow
// screen prints in its own font: as many pages as before.
TEST_F(GridPrinterTest, AGridShowingASmallerFontPrintsInItsOwn)
{
    addBills(150);
    QFont own = grid.font();
    own.setPixelSize(14);
    grid.setFont(own);
    grid.resize(700, 300);
    grid.show();
    grid.setFiguresWhole(grid.ellipsisWidth());
    QApplication::processEvents();
    ASSERT_EQ(grid.font(), own);
    GridPrinter prt(&grid);
    prt.pageHeader = u"零售单据列表"_s;
    prt.preview();
    const int pages = pdfPages(pdf->path());
    ASSERT_GT(pages, 1);

    // Narrows the grid to its non-viewport width plus twice the ellipsis width and 60 pixels,
    // which the next assertion requires to make the grid show a font below 14 pixels. The second
    // preview must still print the same number of pages.
    grid.resize(grid.width() - grid.viewport()->width() + 2 * grid.ellipsisWidth() + 60, 300);
    QApplication::processEvents();
    ASSERT_LT(grid.font().pixelSize(), 14);
    prt.preview();
    EXPECT_EQ(pdfPages(pdf->path()), pages);
}

TEST_F(GridPrinterTest, PreviewDialogOpensWithoutTheSeam)
{
    // With no seam, preview() opens the real QPrintPreviewDialog. whenModal closes it so preview
    // returns, and the captured window title must equal the page heading.
    setPrintSeam(nullptr);
    addBills(2);
    GridPrinter prt(&grid);
    prt.pageHeader = u"库存数量汇总表"_s;
    QString title;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(w), nullptr);
        w->close();
    });
    prt.preview();
    EXPECT_EQ(title, u"库存数量汇总表"_s);
}
