/*
 * Tests three report-form controls: PeriodEdit, EnterMovesFocus and title-click sorting in DbGrid.
 * PeriodEdit pins a chosen date to the start or the end of its day. EnterMovesFocus turns Return
 * and keypad Enter into moves to the next control of a form. The grid fixture fills four rows, one
 * with an empty quantity, and commits them, so any pending update afterwards could only come from
 * the sort.
 */
#include "core/RecordSet.h"
#include "support/ModalDriver.h"
#include "widgets/DbGrid.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/PeriodEdit.h"
#include "widgets/PickEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PeriodEditTest, ChoosingADateKeepsTheEndsOfTheDay)
{
    PeriodEdit start(PeriodEdit::End::Start);
    PeriodEdit end(PeriodEdit::End::Finish);
    EXPECT_EQ(start.displayFormat(), u"yyyy-MM-dd"_s);
    start.setDate(QDate(2026, 2, 28));
    end.setDate(QDate(2026, 3, 1));
    // A Start edit gives 00:00:00 and a Finish edit gives 23:59:59 of the chosen day, so the pair
    // covers whole days from 28 Feb through 1 Mar.
    EXPECT_EQ(start.value(), QDateTime(QDate(2026, 2, 28), QTime(0, 0, 0)));
    EXPECT_EQ(end.value(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    // Typing another day keeps the time as well.
    end.setFocus();
    end.setSelectedSection(QDateTimeEdit::DaySection);
    // Up on the day section moves 1 Mar to 2 Mar while the time stays 23:59:59.
    QTest::keyClick(&end, Qt::Key_Up);
    EXPECT_EQ(end.value(), QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)));
}

TEST(EnterMovesFocusTest, EnterGoesToTheNextControlButOpensAnEmptyPickField)
{
    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* pick = new PickEdit(&form);
    pick->setDirectInput(false);
    pick->setEnterPicksWhenEmpty(true);
    int picks = 0;
    pick->onPick = [&] { ++picks; };
    auto* date = new PeriodEdit(PeriodEdit::End::Start, &form);
    auto* button = new QPushButton(u"查询"_s, &form);
    auto* layout = new QVBoxLayout(&form);
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(pick), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(button)}) {
        layout->addWidget(w);
    }
    // Created with the form as parent, so the form owns it and no pointer is kept.
    new EnterMovesFocus(&form);
    showActive(&form);

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), pick);
    QTest::keyClick(pick, Qt::Key_Return);  // empty: opens the picker, stays
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(QApplication::focusWidget(), pick);
    pick->setPick(u"01"_s, u"男装"_s);
    // Keypad Enter acts like Return. With a pick in place, the field moves focus on instead of
    // opening the picker.
    QTest::keyClick(pick, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(date->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);  // after the last control comes the first
    EXPECT_EQ(QApplication::focusWidget(), a);
}

class GridSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.addField(u"spno"_s);
        rs.addField(u"sl"_s, QMetaType::Double);
        rs.openEmpty();
        const QList<QPair<QString, QVariant>> rows = {
            {u"b"_s, 10.0}, {u"A"_s, 9.0}, {u"c"_s, QVariant()}, {u"a2"_s, 100.0}};
        for (const auto& [code, sl] : rows) {
            rs.append();
            rs.setValue(u"spno"_s, code);
            rs.setValue(u"sl"_s, sl);
            rs.post();
        }
        // Committing after the appends leaves nothing pending, so the later updatesPending check
        // can fail only if sorting writes to the record set.
        rs.commitUpdates();
        grid.setDataSet(&rs);
        grid.addColumn(u"spno"_s, u"商品编码"_s).titleButton = true;
        grid.addColumn(u"sl"_s, u"数量"_s).titleButton = true;
        // A third column on spno without titleButton lets a test click a title that must not sort.
        grid.addColumn(u"spno"_s, u"编码"_s);  // no title button
        grid.resize(400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            out << grid.cellText(r, 0);
        }
        return out;
    }

    void clickTitle(int col)
    {
        QHeaderView* h = grid.horizontalHeader();
        // Clicks 5 pixels inside the section's left edge, halfway down the header.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    }

    RecordSet rs;
    DbGrid grid;
};

TEST_F(GridSortTest, TitleClicksSortInMemoryAndReverse)
{
    rs.moveTo(1);  // "A"
    clickTitle(1);
    // Ascending on quantity puts the empty value first, then 9, 10 and 100, giving c, A, b, a2;
    // 100 comes after 10 because it is compared as a number.
    EXPECT_EQ(codes(), (QStringList{u"c"_s, u"A"_s, u"b"_s, u"a2"_s}));  // numbers as numbers, empty first
    EXPECT_EQ(grid.sortColumn(), 1);
    EXPECT_EQ(rs.asString(u"spno"_s), u"A"_s);  // the current record stays current
    clickTitle(1);
    EXPECT_EQ(codes(), (QStringList{u"a2"_s, u"b"_s, u"A"_s, u"c"_s}));
    EXPECT_TRUE(grid.sortDescending());
    clickTitle(0);
    // Sorting on codes ignores letter case, so "A" comes before "a2", and switching to a new
    // column starts ascending again.
    EXPECT_EQ(codes(), (QStringList{u"A"_s, u"a2"_s, u"b"_s, u"c"_s}));  // texts without letter case
    EXPECT_FALSE(grid.sortDescending());
    clickTitle(2);  // a title without a button changes nothing
    EXPECT_EQ(codes(), (QStringList{u"A"_s, u"a2"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(grid.sortColumn(), 0);
    EXPECT_FALSE(rs.updatesPending());
    // Opening the record set again shows its own order, unsorted.
    rs.openEmpty();
    // Reopening the record set resets the sort column to -1.
    EXPECT_EQ(grid.sortColumn(), -1);
}

}  // namespace
