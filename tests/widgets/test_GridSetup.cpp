/*
 * Tests the per-report column choice stored in jxct.ini under a section named for the report, the
 * TfrmSetup dialog that edits that choice, and the export of a grid to an .xls file. Each test
 * points AppPaths at a temporary program folder and installs StubChooser as the file chooser.
 * Settings and exported files therefore land in that folder, and the save dialog answers with a
 * scripted name. The fixture grid has eight columns: columns 0 and 7 carry Tag 1, which the tests
 * treat as fixed and never stored, and column 7 is also hidden. Exported files are read back
 * through xlsread, and those tests skip when python3 with xlrd is absent.
 */
#include "XlsRead.h"
#include "core/AppPaths.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"
#include "widgets/TfrmSetup.h"
#include "widgets/DbGrid.h"
#include "widgets/GridSetup.h"
#include "widgets/Seams.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Answers the save dialog with a scripted name and records how it was asked.
class StubChooser : public FileChooser {
public:
    // Counts every call and keeps the folder and filter it was given, so tests can check how the
    // export asked. An empty answer stands for a cancelled dialog.
    QString saveFileName(QWidget*, const QString&, const QString& dir, const QString& filter) override
    {
        ++calls;
        askedDir = dir;
        askedFilter = filter;
        return answer;
    }
    // Exports only ask for a save name, so the other two dialogs record a test failure if they are
    // ever opened.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected open dialog";
        return QString();
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected folder dialog";
        return QString();
    }

    QString answer;
    int calls = 0;
    QString askedDir;
    QString askedFilter;
};

// A report grid in a temporary program folder (jxct.ini lives there).
class GridSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The settings file path follows the program folder, so every test starts with no jxct.ini
        // until writeIni or the code under test creates one. TearDown sets the folder back to an
        // empty string.
        AppPaths::setProgramDir(tmp.path());
        setFileChooser(&chooser);

        rs.addField(u"spno"_s);
        rs.addField(u"spname"_s);
        rs.addField(u"sl"_s, QMetaType::Double);
        rs.addField(u"je"_s, QMetaType::Double);
        rs.addField(u"typename"_s);
        rs.addField(u"qmprice"_s, QMetaType::Double);
        rs.addField(u"mm"_s);
        rs.addField(u"note"_s);
        grid.setDataSet(&rs);
        // Tag 1 marks a column that the chooser never writes and stored values never change, as
        // the tests below check for columns 0 and 7.
        grid.addColumn(u"spno"_s, u"商品编码"_s).Tag = 1;  // fixed
        grid.addColumn(u"spname"_s, u"商品名称"_s, 120);
        grid.addColumn(u"sl"_s, u"数量"_s).setFooter(FooterKind::Sum);
        DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s);
        je.setDisplayFormat(u"0.00"_s);
        je.setFooter(FooterKind::Sum, u"0.00"_s);
        grid.addColumn(u"typename"_s, u"商品类别"_s).setFooter(FooterKind::Text, u"合计："_s);
        grid.addColumn(u"qmprice"_s, u"成本单价"_s).setDisplayFormat(u"0.00"_s);
        grid.addColumn(u"mm"_s, u"备注"_s);
        DbGridColumn& note = grid.addColumn(u"note"_s, u"说明"_s);
        note.Tag = 1;  // fixed and designed hidden
        note.setVisible(false);
        // The record set is not opened here, so a test that never calls fillRows exports from a
        // closed set.
        grid.setFooterVisible(true);
    }

    void TearDown() override
    {
        setFileChooser(nullptr);
        AppPaths::setProgramDir(QString());
    }

    void writeIni(const QByteArray& text)
    {
        // WriteOnly truncates the file, so the given text replaces any earlier settings in full.
        QFile f(AppPaths::iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString stored(const QString& section, int col) const
    {
        return ReadIniStr(section, u"col"_s + QString::number(col), u"<none>"_s);
    }

    QList<bool> visibility() const
    {
        QList<bool> v;
        for (int i = 0; i < grid.columnCount(); ++i) {
            v << grid.column(i).visible();
        }
        return v;
    }

    void fillRows()
    {
        rs.openEmpty();
        // qmprice is je / sl, so the first row's unit cost is 90.5 / 2 = 45.25, as checked in the
        // exported sheet. The third row has a negative quantity and amount, and a name holding a
        // space and quotes.
        auto row = [&](const QString& no, const QString& name, double sl, double je, const QString& type) {
            rs.append();
            rs.setValue(u"spno"_s, no);
            rs.setValue(u"spname"_s, name);
            rs.setValue(u"sl"_s, sl);
            rs.setValue(u"je"_s, je);
            rs.setValue(u"typename"_s, type);
            rs.setValue(u"qmprice"_s, je / sl);
            rs.post();
        };
        row(u"100101"_s, u"纯棉T恤"_s, 2, 90.5, u"男装"_s);
        row(u"100102"_s, u"牛仔裤"_s, 1, 199.125, u"男装"_s);
        row(u"200301"_s, u"连衣裙 \"夏\""_s, -1, -88, u"女装"_s);
        rs.moveTo(1);  // the grid's current row must not limit the export
    }

    QTemporaryDir tmp;
    StubChooser chooser;
    RecordSet rs;
    DbGrid grid;
};

// Clicks an item of the chooser's list on its tick box, or on its text.
void clickItem(QListWidget* list, int row, bool onTick)
{
    // The click point starts near the right edge of the item, on its text. For a tick click it is
    // replaced by the centre of the check indicator that the list's style reports for an option
    // built like the item's own, so the click lands on the box in any style.
    QListWidgetItem* item = list->item(row);
    const QRect r = list->visualItemRect(item);
    QPoint at(r.right() - 4, r.center().y());
    if (onTick) {
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        opt.rect = r;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = item->text();
        opt.font = list->font();
        opt.fontMetrics = QFontMetrics(list->font());
        opt.checkState = item->checkState();
        at = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list).center();
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

// ---------------------------------------------------------------- stored choice

TEST_F(GridSetupTest, NoStoredKeysShowEveryUserColumn)
{
    // With no stored key, LoadGridColumns shows every user column, even one hidden by design.
    // Fixed column 7 keeps its designed hidden state.
    grid.column(2).setVisible(false);  // a user column hidden by the form's design
    LoadGridColumns(u"KcQry"_s, &grid);
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true, true, true, true, true, false}));
}

TEST_F(GridSetupTest, StoredValuesDecideUserColumnsOnly)
{
    // col1 0 hides, col2 2 hides, col3 a word reads as 1, col4 1 shows, col5
    // empty reads as 1; the fixed col0 stays shown although 0 is stored, and the
    // fixed col7 stays hidden although 1 is stored.
    writeIni(
        "[KcQry]\r\ncol0=0\r\ncol1=0\r\ncol2=2\r\ncol3=abc\r\ncol4=1\r\ncol5=\r\ncol7=1\r\n"
        "[SpMlb]\r\ncol6=0\r\n");
    LoadGridColumns(u"KcQry"_s, &grid);
    EXPECT_EQ(visibility(), (QList<bool>{true, false, false, true, true, true, true, false}));

    // Another report's section is its own.
    LoadGridColumns(u"SpMlb"_s, &grid);
    // The KcQry keys no longer apply: columns 1 and 2 show again and only col6=0 hides a user
    // column. Fixed column 7 stays hidden.
    EXPECT_EQ(visibility(), (QList<bool>{true, true, true, true, true, true, false, false}));

    // ReadGridColumnFlag returns a stored number as it is (2 stays 2). It reads a word as 1 and an
    // absent key, such as col9, as 1.
    EXPECT_EQ(ReadGridColumnFlag(u"KcQry"_s, 2), 2);
    EXPECT_EQ(ReadGridColumnFlag(u"KcQry"_s, 3), 1);
    EXPECT_EQ(ReadGridColumnFlag(u"KcQry"_s, 9), 1);
}

// ---------------------------------------------------------------- chooser

TEST_F(GridSetupTest, ChooserWritesEveryUserColumnPerClickAndLeavesFixedOnesAlone)
{
    // The stored col0=0 has no effect on fixed column 0, while col6=0 hides user column 6 before
    // the dialog opens.
    writeIni("[LsspQry]\r\ncol0=0\r\ncol6=0\r\n");
    LoadGridColumns(u"LsspQry"_s, &grid);
    ASSERT_FALSE(grid.column(6).visible());

    TfrmSetup dlg;
    dlg.Section = u"LsspQry"_s;
    dlg.Grid = &grid;
    QStringList titles;
    QList<Qt::CheckState> initial;
    // whenModal runs this callback once the dialog is shown modally. All clicks and checks happen
    // inside exec(), and the Escape key ends it.
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(u"lstCols"_s);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            titles << list->item(i)->text();
            initial << list->item(i)->checkState();
        }
        // Untick "数量": the column goes at once and every user column is written.
        clickItem(list, 2, true);
        EXPECT_FALSE(grid.column(2).visible());
        EXPECT_EQ(stored(u"LsspQry"_s, 2), u"0"_s);
        for (int c : {1, 3, 4, 5}) {
            EXPECT_EQ(stored(u"LsspQry"_s, c), u"1"_s) << "col" << c;
        }
        // Column 6 is still unticked, so writing every user column stores 0 for it again.
        EXPECT_EQ(stored(u"LsspQry"_s, 6), u"0"_s);
        EXPECT_EQ(stored(u"LsspQry"_s, 7), u"<none>"_s) << "a fixed column is never written";

        // Tick "备注" back on.
        clickItem(list, 6, true);
        EXPECT_TRUE(grid.column(6).visible());
        EXPECT_EQ(stored(u"LsspQry"_s, 6), u"1"_s);

        // Untick the fixed "商品编码": nothing changes, nothing is written.
        clickItem(list, 0, true);
        // The click turns the tick of fixed column 0 from unticked to ticked. Yet column 0 keeps
        // showing and its stored 0 is left alone, which the reopened dialog shows again.
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_TRUE(grid.column(0).visible());
        EXPECT_EQ(stored(u"LsspQry"_s, 0), u"0"_s) << "still the value stored before";

        // A click on an item's text without changing its tick applies as well.
        WriteIniStr(u"LsspQry"_s, u"col4"_s, u"7"_s);
        clickItem(list, 1, false);
        // The click on item 1's text wrote every user column again, turning the 7 planted for
        // column 4 back into 1.
        EXPECT_EQ(stored(u"LsspQry"_s, 4), u"1"_s);

        sendKey(w, Qt::Key_Escape);
    });
    dlg.exec();
    // Every column is listed in grid order, including the fixed and hidden column 7.
    EXPECT_EQ(titles, (QStringList{u"商品编码"_s, u"商品名称"_s, u"数量"_s, u"金额"_s, u"商品类别"_s,
                                   u"成本单价"_s, u"备注"_s, u"说明"_s}));
    // Ticks show the stored values; a fixed column shows its stored value too.
    EXPECT_EQ(initial, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked, Qt::Checked,
                                              Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked}));
    // Only column 2 ends hidden. Column 6 was ticked back on, fixed column 0 was never hidden, and
    // column 7 keeps its designed state.
    EXPECT_EQ(visibility(), (QList<bool>{true, true, false, true, true, true, true, false}));

    // Reopened, the fixed column that was unticked shows as stored before.
    TfrmSetup again;
    again.Section = u"LsspQry"_s;
    again.Grid = &grid;
    QList<Qt::CheckState> reopened;
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(u"lstCols"_s);
        for (int i = 0; i < list->count(); ++i) {
            reopened << list->item(i)->checkState();
        }
        w->close();
    });
    again.exec();
    // Column 2 reads its stored 0 and column 6 its stored 1. Column 7 reads as ticked with no key,
    // and fixed column 0 as its old stored 0 although it was ticked before.
    EXPECT_EQ(reopened, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Checked,
                                               Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked}));
}

TEST_F(GridSetupTest, ChooserShowsAnUnwritableSettingsFile)
{
    TestPrompter prompter;
    // A folder where the settings file should be: it can be neither read nor written.
    ASSERT_TRUE(QDir().mkpath(AppPaths::iniPath()));
    TfrmSetup dlg;
    dlg.Section = u"KcQry"_s;
    dlg.Grid = &grid;
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(u"lstCols"_s);
        clickItem(list, 3, true);
        w->close();
    });
    dlg.exec();
    // A single error message is shown for the whole click, not one per column.
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].caption, u"错误"_s);
    // The first user column failed to be written; the ones after it wait.
    EXPECT_TRUE(grid.column(3).visible());
}

// ---------------------------------------------------------------- export

TEST_F(GridSetupTest, NeverQueriedReportExportsNothing)
{
    // The answer is set so that a dialog, if opened, would write r.xls. The zero call count and
    // the missing file show the export stops before asking.
    chooser.answer = tmp.filePath(u"r"_s);
    ExportGridToExcel(&grid);
    EXPECT_EQ(chooser.calls, 0) << "no save dialog for a closed record set";
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"r.xls"_s)));
}

// The program's own save dialog: Qt's texts in Chinese, and an existing file
// replaced without a question.
TEST_F(GridSetupTest, RealSaveDialogIsChineseAndReplacesWithoutAsking)
{
    TestPrompter prompter;
    fillRows();
    const QString path = tmp.filePath(u"rep.xls"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    setFileChooser(nullptr);
    QStringList buttons;
    bool asksBeforeReplacing = true;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
        // DontConfirmOverwrite being set means no overwrite question is asked. The flag starts
        // true so the test fails if the callback never runs.
        asksBeforeReplacing = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
        for (QPushButton* b : dlg->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            buttons << b->text();
        }
        dlg->selectFile(path);
        static_cast<QDialog*>(dlg)->accept();  // as the save button does
    }, 60000);  // the real dialog reads the folder first: slow on a busy machine
    ExportGridToExcel(&grid);
    EXPECT_FALSE(asksBeforeReplacing);
    EXPECT_TRUE(buttons.contains(u"取消"_s)) << buttons.join(u"|"_s).toStdString();
    EXPECT_FALSE(buttons.contains(u"Cancel"_s));
    // The old file held 3 bytes, so a larger size shows the export replaced it.
    EXPECT_GT(QFileInfo(path).size(), 3) << "the old file was replaced";
    EXPECT_TRUE(prompter.entries().isEmpty());
}

TEST_F(GridSetupTest, FileNamesGetTheExtension)
{
    struct Case {
        QString chosen;
        QString written;
    };
    // An .xls suffix is appended unless the chosen name already ends in a lowercase ".xls", so
    // "report.XLS" and "a.xlsx" both gain it.
    const Case cases[] = {
        {u"report"_s, u"report.xls"_s},
        {u"report.XLS"_s, u"report.XLS.xls"_s},
        {u"库存.xls"_s, u"库存.xls"_s},
        {u"a.xlsx"_s, u"a.xlsx.xls"_s},
    };
    fillRows();
    for (const Case& c : cases) {
        chooser.answer = tmp.filePath(c.chosen);
        ExportGridToExcel(&grid);
        EXPECT_TRUE(QFile::exists(tmp.filePath(c.written))) << c.chosen.toStdString();
    }
    // These values come from the last of the four calls; each call asks in the program folder with
    // the same filter.
    EXPECT_EQ(chooser.askedDir, AppPaths::programDir());
    EXPECT_EQ(chooser.askedFilter, u"Excel Files(*.xls)"_s);
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"report.XLS"_s)));

    chooser.answer.clear();  // cancelled
    // Counting the files before and after shows that a cancelled dialog writes nothing.
    const int before = static_cast<int>(QDir(tmp.path()).entryList(QDir::Files).size());
    ExportGridToExcel(&grid);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), before);
}

TEST_F(GridSetupTest, ExportedFileReadsBackWithTitlesRowsNumbersAndChinese)
{
    // pythonWithXlrd gives an empty result when python3 with xlrd is missing, and the test then
    // skips instead of failing.
    const auto python = xlsread::pythonWithXlrd();
    if (!python) {
        GTEST_SKIP() << "python3 with xlrd is not installed";
    }
    TestPrompter prompter;
    fillRows();
    grid.column(6).setVisible(false);  // "备注" hidden by the user
    const QString path = tmp.filePath(u"导出.xls"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file of that name");
    old.close();
    chooser.answer = path;
    ExportGridToExcel(&grid);
    EXPECT_TRUE(prompter.entries().isEmpty()) << "no message, no question";

    const xlsread::Sheet s = xlsread::read(*python, path);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    ASSERT_EQ(s.rowCount(), 5) << "title, three rows, footer";
    const QStringList titles{u"商品编码"_s, u"商品名称"_s, u"数量"_s,
                             u"金额"_s,     u"商品类别"_s, u"成本单价"_s};
    // Six columns: hidden user column 6 and designed-hidden column 7 are both left out.
    ASSERT_EQ(s.rows().at(0).toArray().size(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(s.text(0, c), titles[c]);
        EXPECT_TRUE(s.bold(0, c));
    }
    EXPECT_EQ(s.text(1, 0), u"100101"_s) << "codes stay text";
    // Types follow xlrd's cell types: 1 is text, 2 is a number and 0 is empty. Code 100101 stays
    // text although it looks like a number.
    EXPECT_EQ(s.type(1, 0), 1);
    EXPECT_EQ(s.text(2, 1), u"牛仔裤"_s);
    EXPECT_EQ(s.text(3, 1), u"连衣裙 \"夏\""_s);
    EXPECT_EQ(s.type(2, 3), 2);
    EXPECT_DOUBLE_EQ(s.number(2, 3), 199.125) << "the value itself, shown with two decimals";
    EXPECT_EQ(s.format(2, 3), u"0.00"_s);
    EXPECT_DOUBLE_EQ(s.number(3, 2), -1.0);
    // A column with no display format gets the General format.
    EXPECT_EQ(s.format(3, 2), u"General"_s);
    EXPECT_DOUBLE_EQ(s.number(1, 5), 45.25);
    EXPECT_EQ(s.text(3, 4), u"女装"_s);
    // The footer row as the grid shows it.
    EXPECT_DOUBLE_EQ(s.number(4, 2), 2.0);
    EXPECT_DOUBLE_EQ(s.number(4, 3), 90.5 + 199.125 - 88);
    EXPECT_EQ(s.format(4, 3), u"0.00"_s);
    EXPECT_EQ(s.text(4, 4), u"合计："_s);
    // Column 5 has no footer, so its cell in the footer row is empty.
    EXPECT_EQ(s.type(4, 5), 0);
}

TEST_F(GridSetupTest, TwoLevelTitlesExportOnTwoRows)
{
    const auto python = xlsread::pythonWithXlrd();
    if (!python) {
        GTEST_SKIP() << "python3 with xlrd is not installed";
    }
    fillRows();
    // A "|" in a title splits it into an upper and a lower title row. Neighbouring columns 2 and 3
    // share the upper part and so share one upper cell.
    grid.column(2).setTitle(u"期初|数量"_s);
    grid.column(3).setTitle(u"期初|成本金额"_s);
    grid.column(5).setTitle(u"期末|成本单价"_s);
    const QString path = tmp.filePath(u"two.xls"_s);
    WriteGridToXls(&grid, path);
    const xlsread::Sheet s = xlsread::read(*python, path);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_EQ(s.text(0, 0), u"商品编码"_s);
    EXPECT_EQ(s.text(0, 2), u"期初"_s);
    EXPECT_EQ(s.text(1, 2), u"数量"_s);
    EXPECT_EQ(s.text(1, 3), u"成本金额"_s);
    EXPECT_EQ(s.text(0, 5), u"期末"_s);
    EXPECT_EQ(s.text(2, 0), u"100101"_s) << "rows start under the two title rows";
    const QJsonArray merged = s.doc.value(u"merged"_s).toArray();
    // Merged ranges read as row start, row end, column start and column end, with the ends
    // exclusive. {0,1,2,4} covers row 0 over columns 2 and 3; {0,2,0,1} covers rows 0 and 1 of
    // column 0.
    EXPECT_TRUE(merged.contains(QJsonArray({0, 1, 2, 4}))) << "期初 spans its two columns";
    EXPECT_TRUE(merged.contains(QJsonArray({0, 2, 0, 1}))) << "a one-level title spans both rows";
}

TEST_F(GridSetupTest, RowsBeyondOneSheetGoOnInTheNextSheet)
{
    const auto python = xlsread::pythonWithXlrd();
    if (!python) {
        GTEST_SKIP() << "python3 with xlrd is not installed";
    }
    fillRows();
    const QString path = tmp.filePath(u"split.xls"_s);
    // Four rows a sheet: the titles, two grid rows and room for the footer.
    WriteGridToXls(&grid, path, 4);
    // With four rows a sheet, the first sheet holds the titles and rows 1 and 2 and keeps one row
    // free for a footer it does not get, so it has 3 rows. The second sheet holds the titles, row
    // 3 and the footer.
    const xlsread::Sheet first = xlsread::read(*python, path, 0);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.doc.value(u"sheets"_s).toInt(), 2);
    ASSERT_EQ(first.rowCount(), 3);
    EXPECT_EQ(first.text(0, 1), u"商品名称"_s);
    EXPECT_EQ(first.text(1, 0), u"100101"_s);
    EXPECT_EQ(first.text(2, 0), u"100102"_s);
    const xlsread::Sheet second = xlsread::read(*python, path, 1);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    ASSERT_EQ(second.rowCount(), 3);
    EXPECT_EQ(second.text(0, 1), u"商品名称"_s) << "every sheet has the titles";
    EXPECT_EQ(second.text(1, 0), u"200301"_s);
    EXPECT_EQ(second.text(2, 4), u"合计："_s) << "the footer closes the last sheet";
    EXPECT_DOUBLE_EQ(second.number(2, 2), 2.0);
}

TEST_F(GridSetupTest, UnwritableExportTargetThrowsToTheCaller)
{
    TestPrompter prompter;
    fillRows();
    chooser.answer = tmp.filePath(u"missing-folder/out"_s);
    // The error is left to the caller: ExportGridToExcel throws std::runtime_error for a target in
    // a folder that does not exist.
    EXPECT_THROW(ExportGridToExcel(&grid), std::runtime_error);
    EXPECT_TRUE(prompter.entries().isEmpty()) << "the export itself shows nothing";
}
