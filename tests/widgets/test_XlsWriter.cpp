/*
 * Tests XlsWriter by saving workbooks into a temporary directory and reading them back through an
 * external python3 with xlrd, using the xlsread helpers. The checks compare text, numbers, number
 * formats, bold, merges and sheet names. The fixture's SetUp skips a test when no such interpreter
 * is found, so `python` is set whenever a test body runs. saveAndRead bundles a save and a read of
 * the first sheet. The tests cover cell contents, a shared-string table spread over many records,
 * failed and repeated saves, and row and column limits with a second sheet.
 */
#include "XlsRead.h"
#include "widgets/XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class XlsWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below is built inside this directory, which QTemporaryDir removes with its
        // files when the fixture is destroyed.
        ASSERT_TRUE(tmp.isValid());
        const auto py = xlsread::pythonWithXlrd();
        if (!py) {
            GTEST_SKIP() << "python3 with xlrd is not installed";
        }
        python = *py;
    }

    // Does not check `error`, so each caller asserts that it is empty before looking at cells.
    xlsread::Sheet saveAndRead(const XlsWriter& xls, const QString& name)
    {
        const QString path = tmp.filePath(name);
        xls.save(path);
        return xlsread::read(python, path);
    }

    QTemporaryDir tmp;
    QString python;
};

}  // namespace

TEST_F(XlsWriterTest, CellsFormatsFontsAndMergesReadBack)
{
    XlsWriter xls;
    // The trailing `true` makes the cell bold, as `s.bold(0, 0)` checks below; cells written
    // without it read back not bold.
    xls.setText(0, 0, u"期初"_s, true);
    // The last row and column are inclusive here: (0, 0, 0, 1) covers one row and two columns,
    // which xlrd reports as (0, 1, 0, 2).
    xls.mergeCells(0, 0, 0, 1);
    xls.setText(1, 0, u"数量"_s, true);
    xls.setText(1, 1, u"成本金额"_s, true);
    xls.setText(2, 0, u"红色 T恤 — XL"_s);
    xls.setNumber(2, 1, 1234.5678, u"0.00"_s);
    xls.setNumber(3, 0, -7, u"0"_s);
    // No format argument gives the "General" format, and 0.1 + 0.2 checks that the full double
    // comes back, not a rounded one.
    xls.setNumber(3, 1, 0.1 + 0.2);
    xls.setNumber(4, 1, 98765.4321, u"#,##0.00"_s);
    xls.setText(4, 0, u"红色 T恤 — XL"_s);  // the same string twice is shared
    xls.setColumnWidth(0, 120);

    const QString path = tmp.filePath(u"cells.xls"_s);
    xls.save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first eight bytes must be the compound-document signature, or xlrd would not get as far
    // as the cells.
    EXPECT_EQ(f.read(8), QByteArray::fromHex("d0cf11e0a1b11ae1")) << "not a compound document";
    f.close();

    const xlsread::Sheet s = xlsread::read(python, path);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_EQ(s.doc.value(u"sheets"_s).toInt(), 1);
    EXPECT_EQ(s.doc.value(u"codepage"_s).toInt(), 1200);
    // Rows 0 to 4 were written, so exactly five rows must come back.
    ASSERT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.text(0, 0), u"期初"_s);
    EXPECT_TRUE(s.bold(0, 0));
    EXPECT_EQ(s.text(1, 1), u"成本金额"_s);
    // xlrd reports type 1 for a text cell and 2 for a number cell.
    EXPECT_EQ(s.type(2, 0), 1);
    EXPECT_EQ(s.text(2, 0), u"红色 T恤 — XL"_s);
    EXPECT_FALSE(s.bold(2, 0));
    EXPECT_EQ(s.type(2, 1), 2);
    EXPECT_DOUBLE_EQ(s.number(2, 1), 1234.5678);
    EXPECT_EQ(s.format(2, 1), u"0.00"_s);
    EXPECT_DOUBLE_EQ(s.number(3, 0), -7.0);
    EXPECT_EQ(s.format(3, 0), u"0"_s);
    EXPECT_DOUBLE_EQ(s.number(3, 1), 0.1 + 0.2);
    EXPECT_EQ(s.format(3, 1), u"General"_s);
    EXPECT_EQ(s.format(4, 1), u"#,##0.00"_s);
    EXPECT_EQ(s.text(4, 0), u"红色 T恤 — XL"_s);
    EXPECT_EQ(s.type(4, 0), 1);
    const QJsonArray merged = s.doc.value(u"merged"_s).toArray();
    ASSERT_EQ(merged.size(), 1);
    // xlrd gives (first row, last row + 1, first column, last column + 1).
    EXPECT_EQ(merged.at(0).toArray(), QJsonArray({0, 1, 0, 2}));
}

// The shared-string table spans many records: strings that straddle a record
// boundary, and one longer than a whole record, must come back intact.
TEST_F(XlsWriterTest, SharedStringsLongerThanOneRecordReadBack)
{
    XlsWriter xls;
    QStringList expect;
    // 3000 distinct strings of about twenty characters each, far more text than one record holds,
    // so the table must continue across records.
    for (int i = 0; i < 3000; ++i) {
        expect << u"商品名称%1号款式颜色尺码说明文字"_s.arg(i);
    }
    QString huge;
    // 5000 characters cycling through 500 code points from U+4E00: a single string longer than a
    // whole record.
    for (int i = 0; i < 5000; ++i) {
        huge += QChar(0x4E00 + (i % 500));
    }
    // An empty string is the last entry, so a zero-length string must read back empty.
    expect << huge << QString();
    for (int i = 0; i < expect.size(); ++i) {
        xls.setText(i, 0, expect[i]);
        // A number in each row checks that the text still lines up with its row after the long
        // strings.
        xls.setNumber(i, 1, i);
    }
    const xlsread::Sheet s = saveAndRead(xls, u"long.xls"_s);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    ASSERT_EQ(s.rowCount(), expect.size());
    for (int i = 0; i < expect.size(); ++i) {
        ASSERT_EQ(s.text(i, 0), expect[i]) << "row " << i;
        ASSERT_DOUBLE_EQ(s.number(i, 1), i) << "row " << i;
    }
}

TEST_F(XlsWriterTest, UnwritableTargetThrowsAndReplacingWorks)
{
    XlsWriter xls;
    xls.setText(0, 0, u"甲"_s);
    // A missing parent folder is not created: save throws std::runtime_error.
    EXPECT_THROW(xls.save(tmp.filePath(u"no-such-folder/a.xls"_s)), std::runtime_error);

    const QString path = tmp.filePath(u"same.xls"_s);
    xls.save(path);
    XlsWriter second;
    second.setText(0, 0, u"乙"_s);
    // Saving a second writer to the same path replaces the file, so only the second sheet's text
    // is read back.
    second.save(path);
    const xlsread::Sheet s = xlsread::read(python, path);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_EQ(s.text(0, 0), u"乙"_s);
}

TEST_F(XlsWriterTest, SheetLimitsAndFurtherSheets)
{
    // The constructor's name becomes the first sheet's name, as the "names" check shows.
    XlsWriter xls(u"Sheet1"_s);
    // kMaxRows and kMaxCols are exclusive bounds and negative indices are rejected too, each with
    // std::out_of_range.
    EXPECT_THROW(xls.setText(XlsWriter::kMaxRows, 0, u"x"_s), std::out_of_range);
    EXPECT_THROW(xls.setNumber(0, XlsWriter::kMaxCols, 1.0), std::out_of_range);
    EXPECT_THROW(xls.setText(-1, 0, u"x"_s), std::out_of_range);
    xls.setText(XlsWriter::kMaxRows - 1, 0, u"最后一行"_s);
    // addSheet returns the new sheet's index, and the later set calls land on that sheet, as the
    // read of sheet 1 shows.
    EXPECT_EQ(xls.addSheet(u"第二页"_s), 1);
    xls.setNumber(0, XlsWriter::kMaxCols - 1, 5.0);
    xls.setText(1, 0, u"最后一行"_s);  // shared with the first sheet
    xls.setNumber(2, 0, 2.5, u"0.00"_s);
    xls.setNumber(2, 0, 3.5, u"0.00"_s);  // set again: the last value counts

    const QString path = tmp.filePath(u"sheets.xls"_s);
    xls.save(path);
    const xlsread::Sheet first = xlsread::read(python, path, 0);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.doc.value(u"sheets"_s).toInt(), 2);
    EXPECT_EQ(first.doc.value(u"names"_s).toArray(), QJsonArray({u"Sheet1"_s, u"第二页"_s}));
    // Writing the last allowed row makes the first sheet exactly kMaxRows rows long.
    ASSERT_EQ(first.rowCount(), XlsWriter::kMaxRows);
    EXPECT_EQ(first.text(XlsWriter::kMaxRows - 1, 0), u"最后一行"_s);

    const xlsread::Sheet second = xlsread::read(python, path, 1);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    ASSERT_EQ(second.rowCount(), 3);
    EXPECT_DOUBLE_EQ(second.number(0, XlsWriter::kMaxCols - 1), 5.0);
    EXPECT_EQ(second.text(1, 0), u"最后一行"_s);
    EXPECT_DOUBLE_EQ(second.number(2, 0), 3.5);
}
