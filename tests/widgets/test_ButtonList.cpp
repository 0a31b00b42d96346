#include "widgets/ButtonList.h"

#include "support/ModalDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A list whose button area has a fixed height, with `count` buttons 32 high
// (2 between them and 2 above and below: 34 per button).
struct Fixture {
    Fixture(int count, int areaHeight)
    {
        list.resize(160, areaHeight + 80);
        list.listArea()->setFixedHeight(areaHeight);
        for (int i = 0; i < count; ++i) {
            list.addItem(QStringLiteral("F%1").arg(i), 32, QPoint(3, 8));
        }
        list.show();
        QApplication::processEvents();
    }
    QList<int> shownOnPage() const
    {
        QList<int> shown;
        for (int i = 0; i < list.count(); ++i) {
            if (!list.button(i)->isHidden()) {
                shown << i;
            }
        }
        return shown;
    }
    ButtonList list;
};

TEST(ButtonList, EveryButtonIsOnSomePage)
{
    struct Case {
        int count;
        int areaHeight;
        int pageSize;
        int pages;
    };
    const Case cases[] = {
        {0, 300, 0, 1},
        {1, 300, 8, 1},
        {8, 300, 8, 1},
        {9, 300, 8, 2},
        // 17 x 34 = 578 px is less than two heights of 296 px, but two pages
        // of 8 buttons hold only 16: the 17th needs a third page.
        {17, 300, 8, 3},
        {12, 106, 3, 4},
        {5, 20, 1, 5},  // squeezed below one button: still one per page
    };
    for (const Case& c : cases) {
        Fixture f(c.count, c.areaHeight);
        ButtonList& l = f.list;
        SCOPED_TRACE(testing::Message() << c.count << " buttons in " << c.areaHeight << " px");
        EXPECT_EQ(l.pageSize(), c.pageSize);
        EXPECT_EQ(l.pageCount(), c.pages);
        QList<int> all;
        for (int page = 1; page <= l.pageCount(); ++page) {
            l.setPage(page);
            const QList<int> shown = f.shownOnPage();
            EXPECT_LE(shown.size(), std::max(1, l.pageSize()));
            all += shown;
        }
        QList<int> expected;
        for (int i = 0; i < c.count; ++i) {
            expected << i;
        }
        EXPECT_EQ(all, expected);  // each button once, in order
    }
}

TEST(ButtonList, PageControls)
{
    Fixture f(17, 300);
    ButtonList& l = f.list;
    EXPECT_EQ(l.page(), 1);
    EXPECT_EQ(l.lblPage->text(), QStringLiteral("第1页/共3页"));
    EXPECT_FALSE(l.lblPage->isHidden());
    EXPECT_FALSE(l.btnPageUp->isEnabled());
    EXPECT_TRUE(l.btnPageDown->isEnabled());
    EXPECT_EQ(f.shownOnPage(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));

    l.btnPageDown->click();
    l.btnPageDown->click();
    EXPECT_EQ(l.lblPage->text(), QStringLiteral("第3页/共3页"));
    EXPECT_EQ(f.shownOnPage(), QList<int>({16}));
    EXPECT_TRUE(l.btnPageUp->isEnabled());
    EXPECT_FALSE(l.btnPageDown->isEnabled());
    EXPECT_FALSE(l.pageDown());
    EXPECT_TRUE(l.pageUp());
    EXPECT_EQ(l.page(), 2);

    // A resize keeps the page while it exists.
    l.listArea()->setFixedHeight(200);
    QApplication::processEvents();
    EXPECT_EQ(l.pageSize(), 5);
    EXPECT_EQ(l.page(), 2);
    EXPECT_EQ(f.shownOnPage(), QList<int>({5, 6, 7, 8, 9}));

    // All on one page: the label and page buttons go.
    l.listArea()->setFixedHeight(700);
    QApplication::processEvents();
    EXPECT_EQ(l.pageCount(), 1);
    EXPECT_EQ(l.page(), 1);
    EXPECT_TRUE(l.lblPage->isHidden());
    EXPECT_TRUE(l.btnPageUp->isHidden());
    EXPECT_TRUE(l.btnPageDown->isHidden());
    EXPECT_EQ(f.shownOnPage().size(), 17);
}

TEST(ButtonList, Clicks)
{
    Fixture f(0, 300);
    ButtonList& l = f.list;
    l.addItem(QStringLiteral("甲"), 30, QPoint(3, 5));
    l.addItem(QStringLiteral("乙"), 30, QPoint(3, 5));
    l.addItem(QStringLiteral("丙"), 30, QPoint(3, 5));
    EXPECT_EQ(l.button(1)->text(), QStringLiteral("乙"));
    EXPECT_EQ(l.button(0)->height(), 30);
    EXPECT_EQ(l.button(0)->focusPolicy(), Qt::NoFocus);

    QList<int> clicked;
    QObject::connect(&l, &ButtonList::itemClicked, [&](int i) { clicked << i; });
    l.button(2)->click();
    l.button(0)->click();
    EXPECT_EQ(clicked, QList<int>({2, 0}));

    l.clear();
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.pageCount(), 1);
    EXPECT_EQ(l.pageSize(), 0);
}

// Buttons the owner made page, lie within the margins and click like the list's own.
TEST(ButtonList, OwnerMadeButtons)
{
    Fixture f(0, 100);
    ButtonList& l = f.list;
    l.setListMargins(4, 4, 4);
    QList<QPushButton*> made;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QStringLiteral("K%1").arg(i));
        b->setFixedHeight(30);
        EXPECT_EQ(l.addButton(b), i);
        made << b;
    }
    QApplication::processEvents();
    EXPECT_EQ(made[0]->parentWidget(), l.listArea());
    EXPECT_EQ(l.button(3), made[3]);
    // 92 px inside the margins hold 2 buttons of 30 + 2.
    EXPECT_EQ(l.pageSize(), 2);
    EXPECT_EQ(l.pageCount(), 2);
    EXPECT_EQ(f.shownOnPage(), QList<int>({0, 1}));
    EXPECT_EQ(made[1]->geometry(), QRect(4, 36, l.listArea()->width() - 8, 30));

    QList<int> clicked;
    QObject::connect(&l, &ButtonList::itemClicked, [&](int i) { clicked << i; });
    made[1]->click();
    EXPECT_EQ(clicked, QList<int>({1}));
    EXPECT_TRUE(l.pageDown());
    EXPECT_EQ(f.shownOnPage(), QList<int>({2, 3}));
    EXPECT_EQ(made[2]->geometry().topLeft(), QPoint(4, 4));
}

}  // namespace
