/*
 * Exercises DbGrid bound to a RecordSet. It covers footers (sums, counts, fixed text) that follow
 * appends, edits, removals, suspension and close, and cell texts formatted per column. It also
 * covers the current row kept in step with the record set both ways, and key-driven editing with
 * Enter, Down and Escape. Refusals are reported through TestPrompter, repainting is compared pixel
 * by pixel, and the figures-whole layout and rows read on demand from a database are checked.
 * GridTest supplies an in-memory six-field record set and a 700×300 grid; each test binds it and
 * adds its own columns. GridEditTest fixes a four-column layout with a hidden column.
 */
#include "core/DbError.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A grid over an in-memory record set of goods lines.
class GridTest : public ::testing::Test {
protected:
    // Fields are added before openEmpty opens the set with no rows. sl and je are doubles and xh
    // is an integer; the other three are added without a type.
    void SetUp() override
    {
        rs.addField(u"spno"_s);
        rs.addField(u"sl"_s, QMetaType::Double);
        rs.addField(u"je"_s, QMetaType::Double);
        rs.addField(u"xh"_s, QMetaType::LongLong);
        rs.addField(u"djdate"_s);
        rs.addField(u"flag"_s);
        rs.openEmpty();
        // The grid is only sized here; tests that need layout, painting or keys show it
        // themselves.
        grid.resize(700, 300);
    }

    // Each row is appended and posted at once, so the record set is back in Browse afterwards; xh
    // takes the record count right after the append.
    void addRow(const QString& spno, const QVariant& sl, const QVariant& je)
    {
        rs.append();
        rs.setValue(u"spno"_s, spno);
        rs.setValue(u"sl"_s, sl);
        rs.setValue(u"je"_s, je);
        rs.setValue(u"xh"_s, static_cast<qlonglong>(rs.recordCount()));
        rs.post();
    }

    // Indices come from the grid's own model, so columns follow the order columns were added, not
    // the record set's field order.
    QModelIndex at(int row, int col) const { return grid.gridModel()->index(row, col); }

    // The open cell editor of the grid, if any.
    template <typename T>
    T* editor() const
    {
        // Editors open as children of the viewport; the first visible one of the asked type is
        // returned, or null when no editor of that type is visible.
        for (T* w : grid.viewport()->findChildren<T*>()) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    RecordSet rs;
    DbGrid grid;
};

}  // namespace

// ---------------------------------------------------------------- footers

struct FooterCase {
    const char* name;
    std::vector<std::optional<double>> values;
    QString columnFormat;
    // When footerFormat is empty, the footer uses the column's format, and with both empty the sum
    // shows unformatted.
    QString footerFormat;
    QString expected;
};

TEST_F(GridTest, FooterSumsFormatLikeTheGrid)
{
    // 0.125 + 1.0 is exactly 1.125 in binary and rounds half up to 1.13. 2.675 is stored a little
    // below 2.675 and so gives 2.67, and 0.1 + 0.2 shows as 0.3, not its binary tail.
    const FooterCase cases[] = {
        {"two decimals, half up", {0.125, 1.0}, u"0.00"_s, u"0.00"_s, u"1.13"_s},
        {"binary just below the half", {2.675}, QString(), u"0.00"_s, u"2.67"_s},
        {"unformatted keeps the fraction", {1.0, 2.0, -0.5}, QString(), QString(), u"2.5"_s},
        {"unformatted whole number", {1.0, 2.0}, QString(), QString(), u"3"_s},
        {"unformatted sum of tenths", {0.1, 0.2}, QString(), QString(), u"0.3"_s},
        {"footer falls back to the column format", {170.0}, u"0.00"_s, QString(), u"170.00"_s},
        {"no decimals rounds half away from zero", {2.5}, QString(), u"0"_s, u"3"_s},
        {"negative half", {-2.5}, QString(), u"0"_s, u"-3"_s},
        {"empty cells count as nothing", {std::nullopt, 1.5}, QString(), QString(), u"1.5"_s},
        {"no rows", {}, QString(), u"0.00"_s, u"0.00"_s},
    };
    // One column serves every case. Each case empties the rows and sets both formats again, so
    // nothing carries over from the case before.
    grid.setDataSet(&rs);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s);
    grid.setFooterVisible(true);
    for (const FooterCase& c : cases) {
        rs.emptyRows();
        for (const auto& v : c.values) {
            // nullopt becomes a null QVariant, which the sum skips rather than counting as 0.
            addRow(u"A"_s, 1.0, v ? QVariant(*v) : QVariant());
        }
        je.setDisplayFormat(c.columnFormat);
        je.setFooter(FooterKind::Sum, c.footerFormat);
        EXPECT_EQ(grid.footerText(je), c.expected) << c.name;
    }
}

// A 13-digit sum in a narrow footer, and a cell too narrow for its number: what
// shows ends in "…" and the tooltip holds the whole value; a wide column shows it.
TEST_F(GridTest, NumbersThatDoNotFitEndInAnEllipsisWithTheWholeValueAsTooltip)
{
    // 6921003000000.50 + 2946.30 = 6921003002946.80, a sum of 13 integer digits that cannot fit a
    // 60 px footer.
    addRow(u"A"_s, 1.0, 6921003000000.50);
    addRow(u"B"_s, 1.0, 2946.30);
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"编码"_s, 60);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s, 60);
    je.setDisplayFormat(u"0.00"_s);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    grid.setFooterVisible(true);
    grid.show();

    const QString whole = u"6921003002946.80"_s;
    EXPECT_EQ(grid.footerText(je.index()), whole);  // read back whole
    // footerShownText is what is painted, while footerText is the full value a form reads back.
    const QString shown = grid.footerShownText(je.index());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The painted text must be a leading piece of the whole value, with the ellipsis standing in
    // for the rest.
    EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    EXPECT_EQ(grid.footerToolTip(je.index()), whole);
    EXPECT_EQ(grid.gridModel()->data(at(0, je.index()), Qt::ToolTipRole).toString(), u"6921003000000.50"_s);
    // A tooltip is set only on cut text; a cell whose text fits returns an invalid QVariant, not
    // an empty string.
    EXPECT_FALSE(grid.gridModel()->data(at(0, 0), Qt::ToolTipRole).isValid());  // "A" fits

    // At 300 px every figure fits, so the ellipsis and both tooltips go away.
    grid.setColumnWidth(je.index(), 300);
    EXPECT_EQ(grid.footerShownText(je.index()), whole);
    EXPECT_TRUE(grid.footerToolTip(je.index()).isEmpty());
    EXPECT_FALSE(grid.gridModel()->data(at(0, je.index()), Qt::ToolTipRole).isValid());
}

// A column the viewport's right edge cuts shows its figures in the part that is
// in view, exactly as a column of that narrower width would: never the first
// digits of a larger number. What does not fit there ends in "…" with the whole
// value as tooltip, in the cells and in the footer alike.
TEST_F(GridTest, AColumnCutByTheViewportEdgeShowsItsFiguresInTheVisiblePart)
{
    addRow(u"A"_s, 1.0, 153.0);
    addRow(u"B"_s, 1.0, 6921003000000.50);
    grid.setDataSet(&rs);
    grid.setFooterVisible(true);
    DbGridColumn& spno = grid.addColumn(u"spno"_s, u"编码"_s, 100);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s, 70);
    je.setDisplayFormat(u"0.00"_s);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    // With the scroll bar always on, the viewport height stays the same when columns change, so
    // the layout measured next stays valid.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.show();
    QApplication::processEvents();
    const int visible = 70;
    // spno is sized so that exactly 70 px of the je column lie inside the viewport.
    grid.setColumnWidth(spno.index(), grid.viewport()->width() - visible);
    QApplication::processEvents();
    const QRect cell = grid.visualRect(at(0, je.index())).adjusted(0, 0, -2, -1);
    // The first row's je cell is grabbed while the column is exactly 70 px wide, as the reference
    // for the cut column.
    const QImage whole = grid.viewport()->grab().toImage().copy(cell);

    // Widened past the edge, the column paints the same pixels in view.
    grid.setColumnWidth(je.index(), 160);
    QApplication::processEvents();
    // Without this check the column might still end inside the viewport, and the pixel comparison
    // would prove nothing.
    ASSERT_GT(grid.visualRect(at(0, je.index())).right(), grid.viewport()->width());
    // Identical pixels show the figures are laid out for the 70 px in view, not for the 160 px
    // column.
    EXPECT_EQ(grid.viewport()->grab().toImage().copy(cell), whole);

    // The large figure and the total do not fit the 70 pixels in view.
    const QString total = u"6921003000153.50"_s;
    EXPECT_EQ(grid.gridModel()->data(at(1, je.index()), Qt::ToolTipRole).toString(), u"6921003000000.50"_s);
    // 153.00 fits in 70 px, so row 0 gets no tooltip.
    EXPECT_FALSE(grid.gridModel()->data(at(0, je.index()), Qt::ToolTipRole).isValid());
    const QString shown = grid.footerShownText(je.index());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(grid.footerToolTip(je.index()), total);

    // Scrolled into view, the whole column shows every figure.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(grid.footerShownText(je.index()), total);
    EXPECT_FALSE(grid.gridModel()->data(at(1, je.index()), Qt::ToolTipRole).isValid());
}

TEST_F(GridTest, FormattedFooterHandsOnTheRoundedTotal)
{
    grid.setDataSet(&rs);
    DbGridColumn& sl = grid.addColumn(u"sl"_s, u"数量"_s);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s);
    sl.setFooter(FooterKind::Sum);
    je.setDisplayFormat(u"0.00"_s);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    addRow(u"A"_s, 1.0, 0.125);
    addRow(u"B"_s, 2.0, 0.0);
    // footerValue keeps the raw sum 0.125 + 0.0.
    EXPECT_DOUBLE_EQ(grid.footerValue(je.index()), 0.125);
    // What a form reads back is the total as shown.
    EXPECT_DOUBLE_EQ(SafeStrToFloat(grid.footerText(je)), 0.13);
    // sl has no footer format, so 1 + 2 shows as plain 3.
    EXPECT_DOUBLE_EQ(SafeStrToFloat(grid.footerText(sl)), 3.0);
}

TEST_F(GridTest, FootersFollowTheRecordSet)
{
    grid.setDataSet(&rs);
    DbGridColumn& name = grid.addColumn(u"spno"_s, u"商品编码"_s);
    DbGridColumn& cnt = grid.addColumn(u"xh"_s, u"序号"_s);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s);
    DbGridColumn& hidden = grid.addColumn(u"sl"_s, u"原价金额"_s);
    name.setFooter(FooterKind::Text, u"合计："_s);
    cnt.setFooter(FooterKind::Count);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    hidden.setFooter(FooterKind::Sum);
    hidden.setVisible(false);

    addRow(u"A"_s, 2.0, 10.0);
    addRow(u"B"_s, 3.0, 5.5);
    EXPECT_EQ(grid.footerText(je), u"15.50"_s);
    EXPECT_EQ(grid.footerText(cnt), u"2"_s);
    EXPECT_EQ(grid.footerText(name), u"合计："_s);
    // The hidden sl column sums 2 + 3 = 5; hiding a column does not stop its footer from being
    // computed.
    EXPECT_EQ(grid.footerText(hidden), u"5"_s) << "a hidden column's footer is still readable";

    // Changing the first row's je from 10 to 1 lowers the sum to 1 + 5.5 = 6.50.
    rs.first();
    rs.edit();
    rs.setValue(u"je"_s, 1.0);
    rs.post();
    EXPECT_EQ(grid.footerText(je), u"6.50"_s);

    // remove deletes the current, first row, leaving 5.5 and a count of 1.
    rs.remove();
    EXPECT_EQ(grid.footerText(je), u"5.50"_s);
    EXPECT_EQ(grid.footerText(cnt), u"1"_s);

    // With sums off, computed footers (sum and count) go empty, while fixed text stays.
    grid.setSumsActive(false);
    EXPECT_EQ(grid.footerText(je), QString());
    EXPECT_EQ(grid.footerText(cnt), QString());
    EXPECT_EQ(grid.footerText(name), u"合计："_s);
    grid.setSumsActive(true);

    // While suspended the grid ignores the record set; resuming catches up.
    grid.beginUpdate();
    addRow(u"C"_s, 1.0, 4.5);
    EXPECT_EQ(grid.footerText(je), u"5.50"_s);
    EXPECT_EQ(grid.gridModel()->rowCount(), 1);
    grid.endUpdate();
    // Catching up gives 5.5 + 4.5 = 10.00 and two model rows.
    EXPECT_EQ(grid.footerText(je), u"10.00"_s);
    EXPECT_EQ(grid.gridModel()->rowCount(), 2);

    // Closing the record set empties both the model and every computed footer.
    rs.close();
    EXPECT_EQ(grid.footerText(je), QString());
    EXPECT_EQ(grid.gridModel()->rowCount(), 0);
}

// ---------------------------------------------------------------- cells

TEST_F(GridTest, CellTextsFollowTheColumnFormats)
{
    grid.setDataSet(&rs);
    DbGridColumn& spno = grid.addColumn(u"spno"_s, u"编码"_s);
    DbGridColumn& sl = grid.addColumn(u"sl"_s, u"数量"_s);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s);
    DbGridColumn& xh = grid.addColumn(u"xh"_s, u"行号"_s);
    DbGridColumn& dt = grid.addColumn(u"djdate"_s, u"日期"_s);
    DbGridColumn& flag = grid.addColumn(u"flag"_s, u"停用"_s);
    // This column names a field the record set lacks, and its cells show empty text.
    DbGridColumn& missing = grid.addColumn(u"nosuchfield"_s, u"无"_s);
    je.setDisplayFormat(u"0.00"_s);
    xh.setDisplayFormat(u"0.00"_s);
    dt.setDisplayFormat(u"yyyy-MM-dd"_s);
    // The second list holds the stored keys and the first the items shown for them: T shows as the
    // first item.
    flag.setPickList({u"是"_s, u"否"_s}, {u"T"_s, u"F"_s});

    rs.append();
    rs.setValue(u"spno"_s, u"红色T恤"_s);
    // 0.1 + 0.2 is not exactly 0.3 in binary; with no format the cell still shows 0.3.
    rs.setValue(u"sl"_s, 0.1 + 0.2);
    rs.setValue(u"je"_s, 170.0);
    rs.setValue(u"xh"_s, 3LL);
    // The stored value carries a time, which the yyyy-MM-dd format leaves out of the cell.
    rs.setValue(u"djdate"_s, u"2024-03-05 10:11:12"_s);
    rs.setValue(u"flag"_s, u"T"_s);
    rs.post();
    addRow(u"B"_s, 2.0, QVariant());

    EXPECT_EQ(grid.cellText(0, spno.index()), u"红色T恤"_s);
    EXPECT_EQ(grid.cellText(0, sl.index()), u"0.3"_s);
    EXPECT_EQ(grid.cellText(1, sl.index()), u"2"_s);
    EXPECT_EQ(grid.cellText(0, je.index()), u"170.00"_s);
    EXPECT_EQ(grid.cellText(1, je.index()), QString()) << "an empty value shows nothing";
    // The integer xh takes the 0.00 format too, so 3 shows as 3.00.
    EXPECT_EQ(grid.cellText(0, xh.index()), u"3.00"_s);
    EXPECT_EQ(grid.cellText(0, dt.index()), u"2024-03-05"_s);
    EXPECT_EQ(grid.cellText(0, flag.index()), u"是"_s);
    EXPECT_EQ(grid.cellText(0, missing.index()), QString());
    EXPECT_EQ(grid.gridModel()->data(at(0, je.index()), Qt::DisplayRole).toString(), u"170.00"_s);
    const auto align =
        grid.gridModel()->data(at(0, je.index()), Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align & Qt::AlignRight) << "numbers are right-aligned by default";
}

TEST(GridText, FormatsShowTheirDecimalsAndOptionalOnesWhenNotZero)
{
    // In 0.00## both 0s always show and each # shows only when that decimal is non-zero. So 12.5
    // gives 12.50, 0.3333 keeps four decimals and -2 gives -2.00.
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {12.5, "0.00", "12.50"},    {0.125, "0.00", "0.13"},
        {12.5, "0.00##", "12.50"},  {0.3333, "0.00##", "0.3333"},
        {0.333, "0.00##", "0.333"}, {-2, "0.00##", "-2.00"},
        {7, "0.##", "7"},           {7.1, "0.##", "7.1"},
        {7.456, "0", "7"},          {9999999.9999, "0.00##", "9999999.9999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloatText(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.text))
            << c.value << " " << c.format;
    }
}

TEST_F(GridTest, CalculatedFieldsShowAndSum)
{
    // The calculated field is derived per row from sl × 1.5 and rounded to two places: rows of 2
    // and 1 give 3 and 1.5, summing to 4.50.
    rs.addCalcField(u"_je1"_s, [](const RecordSet& r, int row) {
        return QVariant(RoundFloat(r.valueAt(row, u"sl"_s).toDouble() * 1.5, 2));
    });
    grid.setDataSet(&rs);
    DbGridColumn& calc = grid.addColumn(u"_je1"_s, u"原价金额"_s);
    calc.setFooter(FooterKind::Sum, u"0.00"_s);
    addRow(u"A"_s, 2.0, 0.0);
    addRow(u"B"_s, 1.0, 0.0);
    // With no display format the cell shows 3, while the footer's 0.00 gives the sum two decimals.
    EXPECT_EQ(grid.cellText(0, calc.index()), u"3"_s);
    EXPECT_EQ(grid.footerText(calc), u"4.50"_s);
    EXPECT_FALSE(grid.gridModel()->flags(at(0, calc.index())) & Qt::ItemIsEditable)
        << "a calculated field cannot be typed into";
}

// ---------------------------------------------------------------- current row

TEST_F(GridTest, CurrentRowFollowsBothWays)
{
    for (int i = 0; i < 5; ++i) {
        addRow(QString::number(i), 1.0, 1.0);
    }
    // Rows exist before binding, so the grid starts on whatever row the record set is on.
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"编码"_s);
    grid.addColumn(u"sl"_s, u"数量"_s);
    EXPECT_EQ(grid.currentIndex().row(), rs.recNo());

    rs.moveTo(3);
    EXPECT_EQ(grid.currentIndex().row(), 3);

    // Choosing a cell in the grid moves the record set to that row.
    grid.setCurrentIndex(at(1, 1));
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);

    // append adds a sixth model row and puts the grid on it; cancel removes it and returns the
    // grid to the record set's row.
    rs.append();
    EXPECT_EQ(grid.gridModel()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 5);
    EXPECT_EQ(grid.currentColumn(), 1) << "the column stays when the record set moves";
    rs.cancel();
    EXPECT_EQ(grid.gridModel()->rowCount(), 5);
    EXPECT_EQ(grid.currentIndex().row(), rs.recNo());

    // Removing the last of five rows leaves both the record set and the grid on row 3, the new
    // last row.
    rs.last();
    rs.remove();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(rs.recNo(), 3);

    // Whole-row selection follows the record set as well.
    grid.setRowSelect(true);
    // With whole-row selection, moving the record set also moves the selection, so the old row is
    // no longer selected.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3, QModelIndex()));
    rs.moveTo(0);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(3, QModelIndex()));
}

TEST_F(GridTest, LeavingAnEditedRowPostsItAndARefusalKeepsIt)
{
    // The prompter collects the messages the grid raises, so each test can check their caption and
    // text.
    TestPrompter prompter;
    addRow(u"A"_s, 1.0, 1.0);
    addRow(u"B"_s, 1.0, 1.0);
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"编码"_s);
    DbGridColumn& sl = grid.addColumn(u"sl"_s, u"数量"_s);
    sl.setEditor(EditorKind::Number);
    rs.first();

    // Storing the value the cell already holds leaves the row unedited.
    EXPECT_TRUE(grid.gridModel()->setData(at(0, sl.index()), 1.0, Qt::EditRole));
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);

    EXPECT_TRUE(grid.gridModel()->setData(at(0, sl.index()), 4.0, Qt::EditRole));
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_DOUBLE_EQ(rs.asFloat(u"sl"_s), 4.0);

    // Moving to another row posts the edited row: the state is Browse again and row 0 keeps 4.
    grid.setCurrentIndex(at(1, 0));
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, u"sl"_s).toDouble(), 4.0);

    // From here on, posting a negative quantity throws Refused, which the grid reports as an
    // error.
    rs.beforePost = [](RecordSet& r) {
        if (r.asFloat(u"sl"_s) < 0) {
            throw Refused(u"数量不能为负"_s);
        }
    };
    EXPECT_TRUE(grid.gridModel()->setData(at(1, sl.index()), -1.0, Qt::EditRole));
    // The move tries to post row 1, the refusal stops it, and the record set and the grid both
    // stay on row 1 in Edit.
    grid.setCurrentIndex(at(0, 0));
    EXPECT_EQ(rs.recNo(), 1) << "a refused post keeps the row";
    EXPECT_EQ(grid.currentIndex().row(), 1) << "the grid stays with the record set";
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].caption, u"错误"_s);
    EXPECT_EQ(prompter.entries()[0].text, u"数量不能为负"_s);
}

// ---------------------------------------------------------------- editing with keys

class GridEditTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        addRow(u"A"_s, 1.0, 10.0);
        addRow(u"B"_s, 2.0, 20.0);
        grid.setDataSet(&rs);
        code = &grid.addColumn(u"spno"_s, u"商品编码"_s);
        hidden = &grid.addColumn(u"xh"_s, u"行号"_s);
        // The hidden column sits between code and qty, so Enter must skip it.
        hidden->setVisible(false);
        qty = &grid.addColumn(u"sl"_s, u"数量"_s);
        qty->setEditor(EditorKind::Number);
        amount = &grid.addColumn(u"je"_s, u"金额"_s);
        amount->setDisplayFormat(u"0.00"_s);
        amount->setEditor(EditorKind::Number);
        grid.setEnterMovesToNextCell(true);
        showActive(&grid);
        grid.setFocus();
        rs.first();
        grid.setCurrentIndex(at(0, code->index()));
    }

    void typeInto(QLineEdit* le, const QString& text)
    {
        // Selecting first makes the typed text replace the editor's contents instead of being
        // inserted into them.
        le->selectAll();
        QTest::keyClicks(le, text);
    }

    DbGridColumn* code = nullptr;
    DbGridColumn* hidden = nullptr;
    DbGridColumn* qty = nullptr;
    DbGridColumn* amount = nullptr;
};

TEST_F(GridEditTest, EnterStoresTheCellAndMovesToTheNextVisibleCell)
{
    sendKey(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), qty->index()) << "Enter skips the hidden column";

    // edit opens the editor on the current cell, and editor<T> finds it among the viewport's
    // children.
    grid.edit(grid.currentIndex());
    QLineEdit* le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    typeInto(le, u"12.5"_s);
    // Enter in the editor stores 12.5, but the row stays in Edit until it is left.
    sendKey(le, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(rs.asFloat(u"sl"_s), 12.5);
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(grid.currentColumn(), amount->index());

    // At the end of a row Enter goes on to the first cell of the next row,
    // which posts the edited row.
    sendKey(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentColumn(), code->index());
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, u"sl"_s).toDouble(), 12.5);

    // At the end of the last row nothing happens unless appending is allowed.
    grid.setCurrentIndex(at(1, amount->index()));
    sendKey(&grid, Qt::Key_Return);
    EXPECT_EQ(rs.recordCount(), 2);
    grid.setAllowAppend(true);
    // With appending allowed, Enter inserts a third row and puts the grid on its first visible
    // cell.
    sendKey(&grid, Qt::Key_Return);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.currentColumn(), code->index());

    // Escape drops the new row.
    sendKey(&grid, Qt::Key_Escape);
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
}

// A number column with limits refuses what is out of range (a scanned barcode in
// the quantity cell) and keeps the stored value; the grid stays on the cell.
TEST_F(GridEditTest, NumberLimitsOfAColumn)
{
    TestPrompter prompter;
    // NumberKind sets each column's range: quantities from -99999 to 99999 and money from
    // -9999999.99 to 9999999.99, as the refusal texts state.
    qty->setNumberKind(NumberKind::Quantity);
    amount->setNumberKind(NumberKind::Money);
    struct Case {
        DbGridColumn* col;
        QString text;
        QString refusal;  // empty: stored
    };
    // The two scanned barcodes are far out of range and are refused; the lower limits themselves
    // are stored.
    const Case cases[] = {
        {qty, u"692100100002"_s, u"数量超出范围，必须在-99999到99999之间"_s},
        {amount, u"6921003002946"_s, u"金额超出范围，必须在-9999999.99到9999999.99之间"_s},
        {amount, u"-9999999.99"_s, QString()},
        {qty, u"-99999"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The value before each try is kept to show that a refusal leaves it untouched.
        const double before = rs.valueAt(0, c.col->fieldName()).toDouble();
        grid.setCurrentIndex(at(0, c.col->index()));
        grid.edit(grid.currentIndex());
        QLineEdit* le = editor<QLineEdit>();
        ASSERT_NE(le, nullptr);
        // setText skips the key-by-key checks, so the long barcode reaches the range check on
        // Enter.
        le->setText(c.text);
        sendKey(le, Qt::Key_Return);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(prompter.entries().isEmpty());
            EXPECT_DOUBLE_EQ(rs.valueAt(0, c.col->fieldName()).toDouble(), c.text.toDouble());
        } else {
            ASSERT_EQ(prompter.entries().size(), 1);
            EXPECT_EQ(prompter.entries()[0].caption, u"提示"_s);
            EXPECT_EQ(prompter.entries()[0].text, c.refusal);
            EXPECT_DOUBLE_EQ(rs.valueAt(0, c.col->fieldName()).toDouble(), before);
            // After a refusal the grid stays on the same column instead of moving on.
            EXPECT_EQ(grid.currentColumn(), c.col->index());
        }
        // Messages are cleared between cases, so each case counts only its own.
        prompter.clear();
    }
    // The money editor takes no third decimal.
    grid.setCurrentIndex(at(0, amount->index()));
    grid.edit(grid.currentIndex());
    QLineEdit* le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    // Typed key by key, the third decimal is rejected, so 1.239 leaves 1.23 in the editor.
    typeInto(le, u"1.239"_s);
    EXPECT_EQ(le->text(), u"1.23"_s);
}

TEST_F(GridEditTest, DownOnTheLastRowAppendsOnlyWhenAllowed)
{
    // Down on the last row adds nothing while appending is off.
    grid.setCurrentIndex(at(1, qty->index()));
    sendKey(&grid, Qt::Key_Down);
    EXPECT_EQ(rs.recordCount(), 2);
    grid.setAllowAppend(true);
    sendKey(&grid, Qt::Key_Down);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.currentColumn(), qty->index());
    // The new row has no typing yet, so a second Down does not add another.
    sendKey(&grid, Qt::Key_Down);
    EXPECT_EQ(rs.recordCount(), 3) << "one waiting new row at a time";
}

TEST_F(GridEditTest, EditorEnterHookDecidesWhatIsStored)
{
    QStringList seen;
    // The hook gets the typed text on Enter. Returning true means the hook stored a value itself,
    // and false lets the grid store the typed text.
    code->onEditorEnter = [&](const QString& text) {
        seen << text;
        if (text == u"x"_s) {
            rs.edit();
            rs.setValue(u"spno"_s, u"FOUND-01"_s);  // the look-up chose a code
            return true;
        }
        return false;
    };
    grid.edit(grid.currentIndex());
    QLineEdit* le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    typeInto(le, u"x"_s);
    sendKey(le, Qt::Key_Return);
    EXPECT_EQ(seen, QStringList{u"x"_s});
    EXPECT_EQ(rs.asString(u"spno"_s), u"FOUND-01"_s) << "the hook's value is kept, not the typed text";
    // After the hook handles Enter, the grid still moves on to the next cell.
    EXPECT_EQ(grid.currentColumn(), qty->index());

    grid.setCurrentIndex(at(0, code->index()));
    grid.edit(grid.currentIndex());
    le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    typeInto(le, u"C9"_s);
    sendKey(le, Qt::Key_Return);
    EXPECT_EQ(rs.asString(u"spno"_s), u"C9"_s) << "text the hook leaves is stored";
}

TEST_F(GridEditTest, EditButtonAndItsShortcutRunThePickerOnTheGridRow)
{
    // The pick editor gives the cell a button, and editButtonShortcut binds F2 to the same
    // handler.
    code->setEditor(EditorKind::Pick);
    code->editButtonShortcut = QKeySequence(Qt::Key_F2);
    int calls = 0;
    code->onEditButton = [&] {
        ++calls;
        // The handler runs with the record set already on the grid's row 1.
        EXPECT_EQ(rs.recNo(), 1);
        rs.edit();
        rs.setValue(u"spno"_s, u"PICKED"_s);
    };
    grid.setCurrentIndex(at(1, code->index()));
    sendKey(&grid, Qt::Key_F2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rs.valueAt(1, u"spno"_s).toString(), u"PICKED"_s);

    // Inside the open editor the button and the key do the same, and the
    // editor shows what the picker chose.
    grid.edit(grid.currentIndex());
    PickEdit* pe = editor<PickEdit>();
    ASSERT_NE(pe, nullptr);
    rs.setValue(u"spno"_s, u"OLD"_s);
    code->onEditButton = [&] {
        ++calls;
        rs.setValue(u"spno"_s, u"NEW"_s);
    };
    // The button runs the handler, and the open editor then shows the value NEW that the handler
    // set.
    QTest::mouseClick(pe->button(), Qt::LeftButton);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pe->text(), u"NEW"_s);
    sendKey(pe, Qt::Key_F2);
    EXPECT_EQ(calls, 3);
}

TEST_F(GridEditTest, TextThatIsNoNumberIsRefusedAndTheValueStays)
{
    TestPrompter prompter;
    grid.setCurrentIndex(at(0, qty->index()));
    grid.edit(grid.currentIndex());
    QLineEdit* le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    le->setText(u"1.2.3"_s);  // past the validator, as a paste could be
    sendKey(le, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(rs.asFloat(u"sl"_s), 1.0);
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].caption, u"错误"_s);
    EXPECT_EQ(prompter.entries()[0].text, u"“1.2.3”不是有效的数字"_s);
    EXPECT_EQ(grid.currentColumn(), qty->index()) << "a refused cell does not move on";

    // A typed "-0" is stored as 0, so it never shows with a sign.
    grid.edit(grid.currentIndex());
    le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    le->setText(u"-0"_s);
    sendKey(le, Qt::Key_Return);
    // signbit tells -0.0 from 0.0, which compare equal.
    EXPECT_FALSE(std::signbit(rs.asFloat(u"sl"_s)));
    // Enter moved to the next cell, so qty is made current again for the next edit.
    grid.setCurrentIndex(at(0, qty->index()));

    // An emptied number cell stores Null.
    grid.edit(grid.currentIndex());
    le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    // A cleared number editor stores Null, not 0.
    le->clear();
    sendKey(le, Qt::Key_Return);
    EXPECT_TRUE(rs.isNull(u"sl"_s));
}

TEST_F(GridEditTest, DateAndComboEditors)
{
    DbGridColumn& dt = grid.addColumn(u"djdate"_s, u"日期"_s);
    dt.setEditor(EditorKind::Date);
    DbGridColumn& flag = grid.addColumn(u"flag"_s, u"停用"_s);
    flag.setPickList({u"是"_s, u"否"_s}, {u"T"_s, u"F"_s});
    rs.edit();
    // A date with a time of day, so the test can check that editing the date keeps the time.
    rs.setValue(u"djdate"_s, u"2024-03-05 10:11:12"_s);
    rs.post();

    grid.setCurrentIndex(at(0, dt.index()));
    grid.edit(grid.currentIndex());
    QDateEdit* de = editor<QDateEdit>();
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->date(), QDate(2024, 3, 5));
    de->setDate(QDate(2024, 4, 1));
    sendKey(de, Qt::Key_Return);
    EXPECT_EQ(rs.asString(u"djdate"_s), u"2024-04-01 10:11:12"_s) << "the time of day stays";

    grid.setCurrentIndex(at(0, flag.index()));
    grid.edit(grid.currentIndex());
    QComboBox* cb = editor<QComboBox>();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->count(), 2);
    cb->setCurrentIndex(1);
    // flag is the last column, so Enter stores the key F and goes on to the next row.
    sendKey(cb, Qt::Key_Return);
    EXPECT_EQ(rs.valueAt(0, u"flag"_s).toString(), u"F"_s) << "the key is stored";
    EXPECT_EQ(rs.recNo(), 1) << "Enter in the last cell went on to the next row";
    EXPECT_EQ(grid.cellText(0, flag.index()), u"否"_s) << "the item is shown";
}

TEST_F(GridEditTest, ReadOnlyGridAndColumnsTakeNoTyping)
{
    // A read-only column loses ItemIsEditable and refuses setData, while amount stays editable.
    qty->setReadOnly(true);
    EXPECT_FALSE(grid.gridModel()->flags(at(0, qty->index())) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.gridModel()->flags(at(0, amount->index())) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.gridModel()->setData(at(0, qty->index()), 9.0, Qt::EditRole));
    // A read-only grid overrides every column: a typed 5 opens no editor and je stays 10.
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.gridModel()->flags(at(0, amount->index())) & Qt::ItemIsEditable);
    grid.setCurrentIndex(at(0, amount->index()));
    sendKey(&grid, Qt::Key_5, Qt::NoModifier, u"5"_s);
    EXPECT_EQ(editor<QLineEdit>(), nullptr);
    EXPECT_DOUBLE_EQ(rs.asFloat(u"je"_s), 10.0);
}

TEST_F(GridEditTest, AlwaysShownEditorOpensOnTheCurrentCell)
{
    // With the editor always shown, making a cell current opens its editor holding the stored 2.
    grid.setAlwaysShowEditor(true);
    grid.setCurrentIndex(at(1, qty->index()));
    QLineEdit* le = editor<QLineEdit>();
    ASSERT_NE(le, nullptr);
    EXPECT_EQ(le->text(), u"2"_s);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse) << "opening the editor changes nothing";
}

// ---------------------------------------------------------------- look

TEST_F(GridTest, RowHeightTitlesAndColumnWidths)
{
    grid.setDataSet(&rs);
    // A "|" in a title splits it into two header levels, which makes the header taller.
    DbGridColumn& a = grid.addColumn(u"sl"_s, u"期初|数量"_s, 90);
    grid.addColumn(u"je"_s, u"期初|成本金额"_s, 110);
    addRow(u"A"_s, 1.0, 1.0);
    grid.setRowHeight(25);
    EXPECT_EQ(grid.rowHeight(0), 25);
    EXPECT_EQ(grid.columnWidth(0), 90);
    EXPECT_EQ(grid.columnWidth(1), 110);
    const int twoLevelHeight = grid.horizontalHeader()->sizeHint().height();
    a.setTitle(u"数量"_s);
    grid.column(1).setTitle(u"金额"_s);
    // Single-level titles bring the header back to a lower height.
    EXPECT_GT(twoLevelHeight, grid.horizontalHeader()->sizeHint().height());
    a.setWidth(40);
    EXPECT_EQ(grid.columnWidth(0), 40);
    // A border dragged by the user writes the new width back into the column.
    grid.setColumnWidth(1, 70);  // the user drags the border
    EXPECT_EQ(grid.column(1).width(), 70);
}

TEST_F(GridEditTest, NewRowLeftWithoutTypingIsDroppedNotPosted)
{
    grid.setAllowAppend(true);
    grid.setCurrentIndex(at(1, code->index()));
    // Down from the last row inserts a new row, since appending is on.
    sendKey(&grid, Qt::Key_Down);
    ASSERT_EQ(rs.recordCount(), 3);
    ASSERT_EQ(rs.state(), RecordSet::State::Insert);
    // Leaving it untouched drops it; the row clicked is the one that is current.
    grid.setCurrentIndex(at(0, code->index()));
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.recNo(), 0);
    EXPECT_EQ(grid.gridModel()->rowCount(), 2);

    // A new row that was typed in is posted as before.
    grid.setCurrentIndex(at(1, code->index()));
    sendKey(&grid, Qt::Key_Down);
    // Setting a value makes the row count as typed in, so leaving it posts it as row 2.
    rs.setValue(u"spno"_s, u"C"_s);
    grid.setCurrentIndex(at(0, code->index()));
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.valueAt(2, u"spno"_s).toString(), u"C"_s);
}

TEST_F(GridEditTest, TypedTextGoesToTheColumnsHandlerWhenTheCellIsLeft)
{
    QStringList seen;
    // onSetText gets the typed text when the cell is left. A Refused throw keeps the stored value
    // and is reported as an error.
    code->onSetText = [&](const QString& text) {
        seen << text;
        if (text == u"bad"_s) {
            throw Refused(u"商品不存在"_s);
        }
        rs.edit();
        rs.setValue(u"spno"_s, text.toUpper());
    };
    // The column's hint becomes the cell tooltip.
    code->hint = u"按F2选择"_s;
    EXPECT_EQ(grid.gridModel()->data(at(0, code->index()), Qt::ToolTipRole).toString(), u"按F2选择"_s);
    TestPrompter prompter;
    // A is already stored, so the handler is not called. abc is stored upper-cased, and bad is
    // refused, so ABC stays.
    const struct {
        const char* typed;
        const char* stored;
        bool handled;
    } cases[] = {{"A", "A", false}, {"abc", "ABC", true}, {"bad", "ABC", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        seen.clear();
        grid.setCurrentIndex(at(0, code->index()));
        grid.edit(grid.currentIndex());
        QLineEdit* le = editor<QLineEdit>();
        ASSERT_NE(le, nullptr);
        typeInto(le, QString::fromLatin1(c.typed));
        // Leaving the cell with the mouse, not with Enter.
        grid.setCurrentIndex(at(0, qty->index()));
        EXPECT_EQ(seen.size(), c.handled ? 1 : 0) << "the same text is not handed on";
        EXPECT_EQ(rs.valueAt(0, u"spno"_s).toString(), QString::fromLatin1(c.stored));
    }
    // Only the text bad produced a message.
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].caption, u"错误"_s);
    EXPECT_EQ(prompter.entries()[0].text, u"商品不存在"_s);
}

// ---------------------------------------------------------------- repainting

// What the screen holds after a sideways scroll or a change of the grid's width
// is what a fresh paint of the grid draws: no pixels of an earlier layout stay
// ("179.10 10"). The screen's copy is the window's own backing store, which a
// scroll moves rather than repaints.
TEST_F(GridTest, AfterScrollingOrResizingTheScreenShowsWhatAFreshPaintDraws)
{
    const struct {
        const char* name;
        std::function<void(DbGrid&)> act;
    } cases[] = {
        {"scroll bar dragged right", [](DbGrid& g) { g.horizontalScrollBar()->setValue(2); }},
        {"dragged on by one step", [](DbGrid& g) { g.horizontalScrollBar()->setValue(3); }},
        {"dragged back", [](DbGrid& g) { g.horizontalScrollBar()->setValue(1); }},
        {"scrolled to the end",
         [](DbGrid& g) { g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum()); }},
        {"grid made narrower", [](DbGrid& g) { g.resize(g.width() - 150, g.height()); }},
        {"grid made wider", [](DbGrid& g) { g.resize(g.width() + 90, g.height()); }},
        {"widened while scrolled to the end",
         [](DbGrid& g) {
             g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
             QApplication::processEvents();
             g.resize(g.width() + 200, g.height());
         }},
    };
    // je runs from -179.10 upward in steps of 19, so the figures differ in sign and width.
    for (int i = 0; i < 12; ++i) {
        addRow(u"G%1"_s.arg(i), 10.0 + i, -179.10 + 19.0 * i);
    }
    grid.setDataSet(&rs);
    grid.setFooterVisible(true);
    grid.addColumn(u"spno"_s, u"编码"_s, 90);
    for (int i = 0; i < 6; ++i) {
        // Seven columns of 90 to 120 px are far wider than the 430 px grid, so it scrolls
        // sideways.
        DbGridColumn& c = grid.addColumn(i % 2 == 0 ? u"je"_s : u"sl"_s, u"金额%1"_s.arg(i), 85 + 7 * i);
        c.setDisplayFormat(u"0.00"_s);
        c.setFooter(FooterKind::Sum, u"0.00"_s);
    }
    grid.resize(430, 260);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QApplication::processEvents();
    QScreen* screen = grid.screen();
    // The grab is taken from the screen, so it holds what the backing store shows, including
    // pixels a scroll moved instead of repainting.
    auto onScreen = [&] { return screen->grabWindow(grid.winId()).toImage(); };
    for (const auto& c : cases) {
        c.act(grid);
        QApplication::processEvents();
        const QImage shown = onScreen();
        // Every part is repainted (grid, viewport, header and footer), so the second grab is a
        // fresh paint to compare against.
        grid.update();
        grid.viewport()->update();
        grid.horizontalHeader()->viewport()->update();
        grid.footerWidget()->update();
        QApplication::processEvents();
        const QImage fresh = onScreen();
        ASSERT_EQ(shown.size(), fresh.size()) << c.name;
        EXPECT_TRUE(shown == fresh) << c.name;
    }
}

// ---------------------------------------------------------------- figures whole

// Columns of figures are as wide as their widest figure, total or title need;
// the text columns share the rest in proportion to their own widths, the
// narrow ones kept at the minimum, so together they fill the grid exactly. The
// columns' own widths (for printing and export) stay as given.
TEST_F(GridTest, FiguresShowWholeAndTextsShareWhatIsLeft)
{
    addRow(u"男士纯棉长袖休闲衬衫加厚款"_s, 1.0, -1523447.04);
    addRow(u"B"_s, 0.125, 6.5);
    addRow(u"C"_s, QVariant(), 100.0);
    grid.setDataSet(&rs);
    grid.setFooterVisible(true);
    DbGridColumn& name = grid.addColumn(u"spno"_s, u"商品名称"_s, 300);
    DbGridColumn& flag = grid.addColumn(u"flag"_s, u"标志"_s, 20);
    DbGridColumn& sl = grid.addColumn(u"sl"_s, u"数量"_s, 200);  // general format: 0.125 is measured
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s, 40);
    DbGridColumn& date = grid.addColumn(u"djdate"_s, u"日期"_s, 100);
    je.setDisplayFormat(u"0.00"_s);
    sl.setFooter(FooterKind::Sum);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    grid.resize(360, 200);
    grid.show();
    // The fit layout is switched on with the ellipsis width as the least any text column is given.
    grid.setFiguresWhole(grid.ellipsisWidth());
    QApplication::processEvents();

    // The text and date columns are not treated as figure columns, while sl and je are.
    EXPECT_FALSE(grid.showsFigures(name.index()));
    EXPECT_FALSE(grid.showsFigures(date.index()));
    EXPECT_TRUE(grid.showsFigures(sl.index()));
    EXPECT_TRUE(grid.showsFigures(je.index()));
    for (const DbGridColumn* c : {&sl, &je}) {
        for (int row = 0; row < rs.recordCount(); ++row) {
            EXPECT_FALSE(grid.gridModel()->data(at(row, c->index()), Qt::ToolTipRole).isValid())
                << grid.cellText(row, c->index()).toStdString();
        }
        EXPECT_EQ(grid.footerShownText(c->index()), grid.footerText(c->index()));
        // sl was given 200 px but is sized to its widest text, under 150.
        EXPECT_LT(grid.columnWidth(c->index()), 150);  // not the 200 it was given
    }
    int total = 0;
    for (int i = 0; i < grid.columnCount(); ++i) {
        total += grid.columnWidth(i);
    }
    // The shown widths add up exactly to the viewport, so there is nothing to scroll.
    EXPECT_EQ(total, grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    // flag is a narrow text column and is held at the minimum, the ellipsis width.
    EXPECT_EQ(grid.columnWidth(flag.index()), grid.ellipsisWidth());
    // name (300) and date (100) share the rest 3 to 1, so name gets more than twice date's width.
    EXPECT_GT(grid.columnWidth(name.index()), 2 * grid.columnWidth(date.index()));
    // The long name is cut, and its tooltip holds the whole text.
    EXPECT_EQ(grid.gridModel()->data(at(0, name.index()), Qt::ToolTipRole).toString(), u"男士纯棉长袖休闲衬衫加厚款"_s);
    // The widths stored in the columns stay as given, for printing and export.
    EXPECT_EQ(name.width(), 300);
    EXPECT_EQ(je.width(), 40);

    // A larger figure later widens its column again.
    addRow(u"D"_s, 1.0, 99999999.99);
    QApplication::processEvents();
    EXPECT_FALSE(grid.gridModel()->data(at(3, je.index()), Qt::ToolTipRole).isValid());
    EXPECT_EQ(grid.footerShownText(je.index()), grid.footerText(je.index()));
}

// When the figures need more room than the grid has, the grid shows a smaller
// font (not below 70 % of its own) so that every figure is whole and in view;
// with room again it shows its own font, which is also what it prints in.
TEST_F(GridTest, FiguresThatDoNotFitShowInASmallerFont)
{
    addRow(u"男士纯棉长袖休闲衬衫加厚款"_s, 8765.0, -10820918.40);
    addRow(u"B"_s, -1234.0, 1523447.04);
    grid.setDataSet(&rs);
    grid.setFooterVisible(true);
    QFont own = grid.font();
    own.setPixelSize(14);
    // The grid's own font is 14 px; shrinking stops at 70 %, which is 9.8, so no lower than 10 px.
    grid.setFont(own);
    grid.addColumn(u"spno"_s, u"商品名称"_s, 200);
    grid.addColumn(u"flag"_s, u"标志"_s, 40);
    DbGridColumn& sl = grid.addColumn(u"sl"_s, u"数量"_s, 60);
    DbGridColumn& je = grid.addColumn(u"je"_s, u"金额"_s, 60);
    DbGridColumn& xh = grid.addColumn(u"xh"_s, u"序号"_s, 60);
    je.setDisplayFormat(u"0.00"_s);
    sl.setFooter(FooterKind::Sum);
    je.setFooter(FooterKind::Sum, u"0.00"_s);
    grid.resize(700, 300);
    grid.show();
    grid.setFiguresWhole(grid.ellipsisWidth());
    QApplication::processEvents();
    ASSERT_EQ(grid.font(), own);
    int figures = 0;
    for (const DbGridColumn* c : {&sl, &je, &xh}) {
        figures += grid.columnWidth(c->index());
    }
    // frame is the grid's width outside its viewport, and bar is the width of the vertical scroll
    // bar.
    const int frame = grid.width() - grid.viewport()->width();
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.verticalScrollBar());

    // The first width leaves the figure columns 85 % of the room they need, after the frame, the
    // scroll bar and two text columns at the ellipsis width.
    const struct {
        const char* name;
        int width;
        bool shrunk;
    } cases[] = {
        {"figures need 15 % more room than there is", frame + bar + 2 * grid.ellipsisWidth() + figures * 85 / 100, true},
        {"room again", 700, false},
        {"far too narrow", 120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.resize(c.width, 300);
        QApplication::processEvents();
        // givenFont stays as set throughout; only the font shown shrinks.
        EXPECT_EQ(grid.givenFont(), own);
        if (!c.shrunk) {
            EXPECT_EQ(grid.font(), own);
        } else {
            EXPECT_LT(grid.font().pixelSize(), 14);
            EXPECT_GE(grid.font().pixelSize(), 10);
        }
        // Below 200 px, even the smallest font leaves the figures too wide, so only the font is
        // checked.
        if (c.width < 200) {
            continue;  // even the smallest font leaves the figures too wide: the grid scrolls
        }
        for (const DbGridColumn* col : {&sl, &je, &xh}) {
            SCOPED_TRACE(col->title().toStdString());
            // Each figure column must end inside the viewport.
            EXPECT_LE(grid.columnViewportPosition(col->index()) + grid.columnWidth(col->index()),
                      grid.viewport()->width());
            for (int row = 0; row < rs.recordCount(); ++row) {
                EXPECT_FALSE(grid.gridModel()->data(at(row, col->index()), Qt::ToolTipRole).isValid())
                    << grid.cellText(row, col->index()).toStdString();
            }
            EXPECT_EQ(grid.footerShownText(col->index()), grid.footerText(col->index()));
        }
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(GridTest, FiguresWithOptionalDecimalsShowWhole)
{
    // With decimals shown only when not zero, the largest value is not the
    // widest text: 99.1234 is wider than 100.00.
    addRow(u"A"_s, 1.0, 100.0);
    addRow(u"B"_s, 1.0, 99.1234);
    addRow(u"C"_s, 1.0, -5.0);
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"商品名称"_s, 300);
    // 10 px is far too narrow, so the fit layout must widen the column to its widest text,
    // 99.1234.
    DbGridColumn& price = grid.addColumn(u"je"_s, u"单"_s, 10);
    price.setDisplayFormat(u"0.00##"_s);
    grid.resize(360, 200);
    grid.show();
    grid.setFiguresWhole(grid.ellipsisWidth());
    QApplication::processEvents();
    for (int row = 0; row < rs.recordCount(); ++row) {
        EXPECT_FALSE(grid.gridModel()->data(at(row, price.index()), Qt::ToolTipRole).isValid())
            << grid.cellText(row, price.index()).toStdString();
    }
}

// ---------------------------------------------------------------- rows read on demand

namespace {

// 300 goods are inserted in one transaction at price i × 1.25, and row 271 alone carries the
// searched name.
class OnDemandGridTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Transaction tx(conn());
        for (int i = 1; i <= 300; ++i) {
            // spno is G and a three-digit zero-padded number, so ordering by spno follows i.
            conn().exec(u"insert into goods (spno, spname, lsprice) values (:no, :name, :price)"_s,
                        {{u":no"_s, u"G%1"_s.arg(i, 3, 10, QLatin1Char('0'))},
                         {u":name"_s, i == 271 ? u"找我"_s : u"衬衫%1"_s.arg(i)},
                         {u":price"_s, i * 1.25}});
        }
        tx.commit();
    }
};

}  // namespace

// A grid over a list read on demand draws the first rows only, reads more as it
// scrolls to the end, and still counts, sums and finds over every row.
TEST_F(OnDemandGridTest, TheGridReadsAsItScrollsAndItsTotalsAndSearchSeeEveryRow)
{
    RecordSet rs(&conn());
    rs.setSql(u"select spno, spname, lsprice from goods order by spno"_s);
    // Rows are read 40 at a time.
    rs.setFetchOnDemand(40);
    rs.setReadRestWhenIdle(false);  // the grid alone reads on here
    rs.open();
    DbGrid grid;
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"编码"_s, 80).setFooter(FooterKind::Count);
    grid.addColumn(u"spname"_s, u"名称"_s, 100);
    grid.addColumn(u"lsprice"_s, u"单价"_s, 90).setDisplayFormat(u"0.00"_s);
    grid.resize(320, 300);
    grid.show();
    QApplication::processEvents();
    // While the grid shows its first rows, only the first batch is read.
    EXPECT_EQ(rs.loadedCount(), 40);
    EXPECT_EQ(grid.gridModel()->rowCount(), 40);
    EXPECT_EQ(grid.cellText(39, 2), u"50.00"_s);

    // Scrolling to the end reads one more batch of 40.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(rs.loadedCount(), 80);
    EXPECT_EQ(grid.gridModel()->rowCount(), 80);

    // The price total is read from every row when it is asked for.
    DbGridColumn& price = grid.column(2);
    price.setFooter(FooterKind::Sum, u"0.00"_s);
    // The sum over every row is 1.25 × (1 + … + 300) = 1.25 × 45150 = 56437.50; asking for it
    // reads all 300 rows into the model.
    EXPECT_EQ(grid.footerText(price.index()), u"56437.50"_s);
    EXPECT_EQ(grid.footerText(0), u"300"_s);
    EXPECT_EQ(grid.gridModel()->rowCount(), 300);

    RecordSet fresh(&conn());
    fresh.setSql(rs.sql());
    fresh.setFetchOnDemand(40);
    fresh.open();
    grid.setDataSet(&fresh);
    // The search reads past the 40 loaded rows, finds the name at index 270 (goods row 271) and
    // moves the record set there.
    EXPECT_EQ(grid.findText(u"找我"_s, 1, 0), 270);
    EXPECT_EQ(fresh.recNo(), 270);
    EXPECT_EQ(grid.cellText(270, 0), u"G271"_s);

    // Left to itself, the list reads the rest while the program is idle, and
    // the rows arrive in the grid.
    RecordSet idle(&conn());
    idle.setSql(rs.sql());
    idle.setFetchOnDemand(40);
    idle.open();
    grid.setDataSet(&idle);
    // Right after open, not every row is in the grid yet.
    EXPECT_LT(grid.gridModel()->rowCount(), 300);
    QElapsedTimer clock;
    clock.start();
    // The event loop runs for up to 3 s while reading on idle finishes.
    while (!idle.allFetched() && clock.elapsed() < 3000) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(idle.allFetched());
    EXPECT_EQ(grid.gridModel()->rowCount(), 300);
    EXPECT_EQ(grid.cellText(299, 0), u"G300"_s);
}

// On an editable grid that appends at its end, the last row read is not the
// end: Down and Enter there go on to the next row instead of adding one.
TEST_F(OnDemandGridTest, DownAndEnterOnTheLastRowReadMoveOnInsteadOfAppending)
{
    RecordSet rs(&conn());
    rs.setSql(u"select spno, spname from goods order by spno"_s);
    // The update table makes the record set editable, with spno as the key of goods.
    rs.setUpdateTable(u"goods"_s, {u"spno"_s});
    rs.setFetchOnDemand(40);
    rs.open();
    DbGrid grid;
    grid.setDataSet(&rs);
    grid.addColumn(u"spno"_s, u"编码"_s, 80);
    grid.addColumn(u"spname"_s, u"名称"_s, 100);
    grid.setAllowAppend(true);
    grid.setEnterMovesToNextCell(true);
    // Not shown: a shown grid reads on as soon as its last row comes into view,
    // and a key or a program may still reach the grid before that.
    const struct {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"Down", [&] { QTest::keyClick(&grid, Qt::Key_Down); }},
        {"Enter at the row's end", [&] { grid.moveToNextCell(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The record set is reopened for each case, so each case starts with only the first batch.
        rs.close();
        rs.open();
        grid.setFocus();
        const int last = grid.gridModel()->rowCount() - 1;
        // The last row read must not be the real last row, or the case would test appending
        // instead.
        ASSERT_LT(last, 299);
        grid.setCurrentIndex(grid.gridModel()->index(last, 1));
        c.act();
        // The record set moved to the next row, now read, in Browse; 300 records in all shows no
        // new row was inserted.
        EXPECT_EQ(rs.recNo(), last + 1);
        EXPECT_EQ(rs.state(), RecordSet::State::Browse);
        EXPECT_EQ(rs.recordCount(), 300);
    }
}
