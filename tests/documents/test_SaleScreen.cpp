#include "documents/ui/TfrmDjLs.h"

#include "app/RegisterForms.h"
#include "core/Clock.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "documents/ui/TfrmCheck.h"
#include "documents/ui/TfrmNewZk.h"
#include "documents/ui/TfrmThDj.h"
#include "documents/ui/TfrmUpDj.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelMember.h"
#include "widgets/ButtonList.h"
#include "widgets/DbGrid.h"
#include "widgets/FormRegistry.h"
#include "widgets/MainShell.h"
#include "widgets/Pager.h"
#include "widgets/PickEdit.h"
#include "widgets/SizePanel.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// The parts of a main window the sale screen uses: the pager it opens on and
// the side panel it folds away.
class FakeShell : public MainShell {
public:
    FakeShell()
    {
        setMainShell(this);
        panel.setPanelWidth(230);
    }
    ~FakeShell() override { setMainShell(nullptr); }
    QWidget* shellWindow() override { return &pager; }
    Pager* shellPager() override { return &pager; }
    SizePanel* shellSidePanel() override { return &panel; }

    Pager pager;
    SizePanel panel;
};

class SaleScreenTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(
            QStringLiteral("insert into goods (spno, barcode, spname, spmodal, spdw, colorno, sizeno, "
                           "lsprice, vipprice, xsprice, "
                           "score) values "
                           "('A01', '6900000000011', '衬衫', 'K1', '件', '01', 'M', 200, 180, 150, 2), "
                           "('A02', '6900000000028', '衬衫', 'K1', '件', '01', 'L', 200, 180, 150, 2), "
                           "('B01', '6900000000035', '长裤', 'K2', '条', '02', 'L', 33.33, 30, 20, 0.5)"));
        addColorsAndSizes();
        conn().exec(
            QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
                           "('ZK', '折扣卡', 'ZK', 0.85, 'JE', 10), ('VIP', '贵宾卡', 'VIP', 1, 'SP', 0)"));
        conn().exec(
            QStringLiteral("insert into member (membercode, membername, typeno, qcscore, hjscore) values "
                           "('M001', '王五', 'ZK', 10, 2.5), ('M002', '赵六', 'VIP', 100, 0)"));
    }

    void TearDown() override
    {
        form.reset();
        LoggedInTest::TearDown();
    }

    // The screen as the main window opens it for its menu id, shown and active.
    TfrmDjLs* open(int height = 700)
    {
        form = std::make_unique<TfrmDjLs>();
        form->setTag(1102);
        form->resize(1100, height);
        showActive(form.get());
        QApplication::processEvents();
        return form.get();
    }

    // Types a text into the goods input and presses Enter there.
    void enter(const QString& text)
    {
        form->edtInput->setText(text);
        sendKey(form->edtInput, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }

    // A key as the operator presses it, delivered to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        sendKey(target != nullptr ? target : form.get(), key, mods, text);
    }

    // In an open picker: moves its list to the row whose field holds value and
    // confirms with the picker's OK button.
    template <typename Picker>
    static void choose(QWidget* dlg, const char* field, const QString& value)
    {
        auto* picker = qobject_cast<Picker*>(dlg);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->qry->locate(QString::fromLatin1(field), value)) << value.toStdString();
        picker->btnOk->click();
    }

    // The member picker: searched by card number, then that member chosen.
    static void pickMember(const QString& code)
    {
        whenModal([code](QWidget* dlg) {
            auto* picker = qobject_cast<TfrmSelMember*>(dlg);
            ASSERT_NE(picker, nullptr);
            picker->edt->setText(code);
            choose<TfrmSelMember>(dlg, "membercode", code);
        });
    }

    int lines() const { return form->bill.qryD.recordCount(); }
    QString line(int row, const char* field) const
    {
        return form->bill.qryD.valueAt(row, QString::fromLatin1(field)).toString();
    }
    QStringList buttonCodes() const
    {
        QStringList codes;
        for (const TFuncItemObject& item : form->FFuncItems) {
            codes << item.code;
        }
        EXPECT_EQ(form->menu->count(), codes.size());
        return codes;
    }
    int buttonIndex(const QString& code) const { return buttonCodes().indexOf(code); }

    std::unique_ptr<TfrmDjLs> form;
};

// ---------------------------------------------------------------- goods entry

TEST_F(SaleScreenTest, LookUpOutcomes)
{
    TestPrompter prompter;
    open();

    // No goods item: a notice, no line.
    enter(QStringLiteral("XYZ"));
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.entries()[0].text, QStringLiteral("商品不存在"));
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(form->edtInput->text().isEmpty());

    // One item (here by its barcode): a line of it, quantity 1, no picker.
    enter(QStringLiteral("6900000000035"));
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(line(0, "spno"), QStringLiteral("B01"));
    EXPECT_EQ(line(0, "sl").toDouble(), 1);
    EXPECT_EQ(line(0, "_spname"), QStringLiteral("长裤"));
    EXPECT_TRUE(form->edtInput->text().isEmpty());

    // Several items: the picker opens with the typed text searched.
    QString preset;
    int listed = 0;
    whenModal([&](QWidget* dlg) {
        auto* picker = qobject_cast<TfrmSelGoods*>(dlg);
        ASSERT_NE(picker, nullptr);
        preset = picker->edt->text();
        listed = picker->qry->recordCount();
        choose<TfrmSelGoods>(dlg, "spno", QStringLiteral("A02"));
    });
    enter(QStringLiteral("衬衫"));
    EXPECT_EQ(preset, QStringLiteral("衬衫"));
    EXPECT_EQ(listed, 2);  // the search ran at once
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(line(1, "spno"), QStringLiteral("A02"));
    EXPECT_TRUE(form->edtInput->text().isEmpty());

    // Several items, picker cancelled: nothing added, the box emptied all the same.
    whenModal([](QWidget* dlg) { qobject_cast<QDialog*>(dlg)->reject(); });
    enter(QStringLiteral("K1"));
    EXPECT_EQ(lines(), 2);
    EXPECT_TRUE(form->edtInput->text().isEmpty());
    EXPECT_EQ(prompter.entries().size(), 1);
}

TEST_F(SaleScreenTest, EmptyEnterAndTheButtonOpenThePickerWithoutText)
{
    TestPrompter prompter;
    open();
    QString preset = QStringLiteral("not seen");
    whenModal([&](QWidget* dlg) {
        auto* picker = qobject_cast<TfrmSelGoods*>(dlg);
        ASSERT_NE(picker, nullptr);
        preset = picker->edt->text();
        picker->reject();
    });
    enter(QString());
    EXPECT_TRUE(preset.isEmpty());
    EXPECT_EQ(lines(), 0);

    whenModal([&](QWidget* dlg) {
        auto* picker = qobject_cast<TfrmSelGoods*>(dlg);
        ASSERT_NE(picker, nullptr);
        picker->edt->setText(QStringLiteral("A01"));
        choose<TfrmSelGoods>(dlg, "spno", QStringLiteral("A01"));
    });
    form->edtInput->button()->click();
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(line(0, "spno"), QStringLiteral("A01"));
    EXPECT_TRUE(prompter.entries().isEmpty());
}

TEST_F(SaleScreenTest, EveryHitIsANewLineOfQuantityOne)
{
    open();
    for (int i = 0; i < 3; ++i) {
        enter(QStringLiteral("A01"));
    }
    ASSERT_EQ(lines(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(line(row, "spno"), QStringLiteral("A01"));
        EXPECT_EQ(line(row, "sl").toDouble(), 1);
        EXPECT_EQ(line(row, "xh").toInt(), row + 1);
        EXPECT_EQ(line(row, "opertype"), QStringLiteral("销售"));
    }
    EXPECT_EQ(form->bill.qryD.recNo(), 2);  // the new line is the current one
}

// ---------------------------------------------------------------- totals

TEST_F(SaleScreenTest, TotalsInTheFooterAndTheTipLine)
{
    open();
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：0.00  总金额：0.00"));
    EXPECT_EQ(form->pnlTitle->text(), QStringLiteral("前台销售"));
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("B01"));
    enter(QStringLiteral("B01"));

    DbGrid* g = form->grid;
    auto footer = [g](const char* field) {
        return g->footerText(*g->columnByField(QString::fromLatin1(field)));
    };
    EXPECT_EQ(footer("sl"), QStringLiteral("3"));
    EXPECT_EQ(footer("je"), QStringLiteral("266.66"));
    EXPECT_EQ(footer("_je1"), QStringLiteral("266.66"));  // hidden, read by the line functions
    EXPECT_EQ(footer("_zscore"), QStringLiteral("3"));    // hidden, read by the checkout
    EXPECT_FALSE(g->columnByField(QStringLiteral("_je1"))->visible());
    EXPECT_FALSE(g->columnByField(QStringLiteral("_zscore"))->visible());
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：3.00  总金额：266.66"));
    EXPECT_EQ(form->bill.qryM.asFloat(QStringLiteral("hjje")), 266.66);

    // Formats of the shown cells.
    EXPECT_EQ(g->cellText(1, g->columnByField(QStringLiteral("price"))->index()), QStringLiteral("33.33"));
    EXPECT_EQ(g->cellText(0, g->columnByField(QStringLiteral("price1"))->index()), QStringLiteral("200.00"));

    form->DoFuncCode(QStringLiteral("DEL"));
    EXPECT_EQ(footer("sl"), QStringLiteral("2"));
    EXPECT_EQ(footer("je"), QStringLiteral("233.33"));
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：2.00  总金额：233.33"));
}

TEST_F(SaleScreenTest, CheckOutShowsTheSaleUntilTheNextLine)
{
    TestPrompter prompter;
    open();
    enter(QStringLiteral("A01"));
    pickMember(QStringLiteral("M001"));
    form->DoFuncCode(QStringLiteral("VIP"));
    ASSERT_EQ(form->bill.qryM.asFloat(QStringLiteral("hjje")), 170);

    // The number pad's "+" checks out; the cash box holds what is due.
    whenModal([](QWidget* dlg) {
        auto* check = qobject_cast<TfrmCheck*>(dlg);
        ASSERT_NE(check, nullptr);
        check->edtCash->setText(QStringLiteral("200"));
        check->btnCheck->click();
    });
    press(Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djm where djtype = '203'")).toInt(), 1);
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(form->edtMCode->text().isEmpty());
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("            应收：170.00  实收：200.00  找零：30.00"));
    EXPECT_EQ(form->pnlTip->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->pnlTitle->text(), QStringLiteral("本单积分：17  "));  // "JE": 170 / 10
    EXPECT_EQ(form->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(form->pnlTitle->alignment().testFlag(Qt::AlignRight));

    // The next line brings the totals and the title back.
    enter(QStringLiteral("B01"));
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：1.00  总金额：33.33"));
    EXPECT_EQ(form->pnlTitle->text(), QStringLiteral("前台销售"));
    EXPECT_NE(form->pnlTip->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_NE(form->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->edtDjNo->text(), QStringLiteral("LS000002"));

    // An empty bill is not checked out.
    form->DoFuncCode(QStringLiteral("CLEAR"));
    form->DoFuncCode(QStringLiteral("SAVE"));
    EXPECT_EQ(prompter.last(), QStringLiteral("请输入分录"));
}

TEST_F(SaleScreenTest, LineColours)
{
    open();
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("A01"));
    RecordSet& d = form->bill.qryD;
    d.moveTo(1);
    d.edit();
    d.setValue(QStringLiteral("zkd"), 0.9);
    d.post();
    d.moveTo(2);
    d.edit();
    d.setValue(QStringLiteral("zkd"), 0.9);
    d.setValue(QStringLiteral("sl"), -1.0);
    d.post();
    const DbGridColumn& col = form->grid->column(0);
    QColor colours[3];
    for (int row = 0; row < 3; ++row) {
        CellStyle st;
        form->grid->onDrawCell(row, col, st);
        colours[row] = st.font;
    }
    EXPECT_FALSE(colours[0].isValid());               // the grid's own colour
    EXPECT_EQ(colours[1], QColor(0x00, 0x80, 0x00));  // discounted: green
    EXPECT_EQ(colours[2], QColor(0xFF, 0x00, 0x00));  // negative quantity: red wins
}

TEST_F(SaleScreenTest, RepaintingRunsNoQueries)
{
    open();
    for (int i = 0; i < 5; ++i) {
        enter(QStringLiteral("A01"));
    }
    int statements = 0;
    conn().setExecHook([&](const QString&) { ++statements; });
    form->grid->viewport()->repaint();
    (void)form->grab();
    conn().setExecHook({});
    EXPECT_EQ(statements, 0);
}

// ---------------------------------------------------------------- function buttons

TEST_F(SaleScreenTest, ButtonsFromMenus2ByRights)
{
    conn().exec(QStringLiteral("update menus2 set flag = 1 where menuid = 1102 and funcid = 5"));
    const QStringList all = {"SAVE", "VIP", "SL", "ZK", "PRICE", "BACK", "FREE", "DEL", "UP", "PRT", "CLEAR"};

    // Operator "001" sees every button whose flag is 0, in funcid order.
    open();
    EXPECT_EQ(buttonCodes(), all);
    EXPECT_EQ(form->menu->button(0)->text(), QStringLiteral("结账(+)"));
    EXPECT_EQ(form->FFuncItems[0].caption, QStringLiteral("结账(+)"));
    EXPECT_EQ(form->FFuncItems[0].vkey, 0x6B);
    EXPECT_EQ(form->FFuncItems[10].vkey, 0x7B);
    form.reset();

    // Anyone else sees what rolelist2 grants for this menu id.
    loginAs(QStringLiteral("002"), QStringLiteral("小李"));
    conn().exec(QStringLiteral(
        "insert into rolelist2 (operno, menuid, funcid) values "
        "('002', 1102, 12), ('002', 1102, 2), ('002', 1102, 5), ('002', 1103, 1), ('003', 1102, 1)"));
    open();
    EXPECT_EQ(buttonCodes(), QStringList({"VIP", "CLEAR"}));
    form.reset();

    // Without any grant there are no buttons, and no hotkey does anything.
    loginAs(QStringLiteral("004"), QStringLiteral("小王"));
    open();
    EXPECT_TRUE(buttonCodes().isEmpty());
    EXPECT_TRUE(form->menu->lblPage->isHidden());
    enter(QStringLiteral("A01"));
    press(Qt::Key_F12);
    EXPECT_EQ(lines(), 1);
}

// The look-up's whole-bill return is a return: without the return button's
// right its button is disabled and F4 takes nothing back.
TEST_F(SaleScreenTest, WholeBillReturnAsksForTheReturnRight)
{
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    conn().exec(QStringLiteral("insert into djm (pid, djtype, djno, djdate, psn_dj, hjje) values "
                               "(5, '203', 'LS000005', '2024-03-05 09:00:00', 'admin', 199)"));
    conn().exec(QStringLiteral("insert into djd (pid, xh, spno, sl, price1, zkd, price, je, opertype) values "
                               "(5, 1, 'A01', 1, 199, 1, 199, 199, '销售')"));
    // funcid 11 is the look-up (PRT), 7 the return (BACK).
    conn().exec(QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values "
                               "('002', 1102, 11), ('002', 1102, 7), ('003', 1102, 11), ('003', 1103, 7)"));
    struct Case {
        const char* operno;
        bool mayReturn;
    };
    const Case cases[] = {
        {"001", true},   // needs no rights
        {"002", true},   // granted the look-up and the return
        {"003", false},  // the look-up only (the return granted on another menu)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operno);
        loginAs(QString::fromLatin1(c.operno), QStringLiteral("收银员") + QString::fromLatin1(c.operno));
        open();
        bool enabled = !c.mayReturn;
        bool stayedOpen = false;
        whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmThDj*>(w);
            ASSERT_NE(dlg, nullptr);
            enabled = dlg->btnTh->isEnabled();
            sendKey(dlg->grid, Qt::Key_F4);
            stayedOpen = dlg->isVisible();
            if (stayedOpen) {
                dlg->btnTh->click();  // a disabled button takes no click either
                sendKey(dlg->grid, Qt::Key_Escape);
            }
        });
        form->menu->button(buttonIndex(QStringLiteral("PRT")))->click();
        EXPECT_EQ(enabled, c.mayReturn);
        EXPECT_EQ(stayedOpen, !c.mayReturn);
        ASSERT_EQ(lines(), c.mayReturn ? 1 : 0);
        if (c.mayReturn) {
            EXPECT_EQ(line(0, "je"), QStringLiteral("-199"));
        }
        form.reset();
    }
}

TEST_F(SaleScreenTest, PagingKeepsEveryButtonReachable)
{
    open(420);  // too short for twelve buttons
    ButtonList* m = form->menu;
    ASSERT_GT(m->pageCount(), 1);
    EXPECT_FALSE(m->lblPage->isHidden());
    EXPECT_EQ(m->btnPageUp->text(), QStringLiteral("上页(Page  Up )"));
    EXPECT_EQ(m->btnPageDown->text(), QStringLiteral("下页(Page Down)"));
    EXPECT_EQ(m->lblPage->text(), QStringLiteral("第1页/共%1页").arg(m->pageCount()));
    EXPECT_FALSE(m->btnPageUp->isEnabled());

    // Page Down in the input box walks through the pages; every button shows on one.
    QSet<int> seen;
    for (int page = 1; page <= m->pageCount(); ++page) {
        EXPECT_EQ(m->page(), page);
        for (int i = 0; i < m->count(); ++i) {
            if (!m->button(i)->isHidden()) {
                seen.insert(i);
            }
        }
        press(Qt::Key_PageDown);
    }
    EXPECT_EQ(seen.size(), m->count());
    EXPECT_EQ(m->page(), m->pageCount());  // no page after the last
    EXPECT_FALSE(m->btnPageDown->isEnabled());
    press(Qt::Key_PageUp);
    EXPECT_EQ(m->page(), m->pageCount() - 1);
    EXPECT_TRUE(form->edtInput->hasFocus());  // the page keys never reached anything else

    // Tall enough for all: one page, no page controls.
    form->resize(1100, 900);
    QApplication::processEvents();
    EXPECT_EQ(m->pageCount(), 1);
    EXPECT_TRUE(m->lblPage->isHidden());
    EXPECT_TRUE(m->btnPageUp->isHidden());
    EXPECT_TRUE(m->btnPageDown->isHidden());
}

TEST_F(SaleScreenTest, HotkeysReachButtonsOnOtherPages)
{
    open(420);
    ButtonList* m = form->menu;
    ASSERT_EQ(m->page(), 1);
    const int clear = buttonIndex(QStringLiteral("CLEAR"));
    const int del = buttonIndex(QStringLiteral("DEL"));
    ASSERT_TRUE(m->button(clear)->isHidden());
    ASSERT_TRUE(m->button(del)->isHidden());

    for (int i = 0; i < 3; ++i) {
        enter(QStringLiteral("A01"));
    }
    // Up and Down move through the lines while the focus stays in the input box.
    press(Qt::Key_Up);
    EXPECT_EQ(form->bill.qryD.recNo(), 1);
    EXPECT_TRUE(form->edtInput->hasFocus());
    // Delete: the DEL button (hidden on another page) deletes the current line.
    press(Qt::Key_Delete);
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(line(0, "xh").toInt(), 1);
    EXPECT_EQ(line(1, "xh").toInt(), 3);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(form->bill.qryD.recNo(), 0);

    // Modifiers are not looked at: Ctrl+F12 is F12, the CLEAR button.
    press(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(m->page(), 1);  // a hotkey does not turn the page
}

TEST_F(SaleScreenTest, KeysTheInputNeverSees)
{
    // CLEAR on F1: F1 only fetches the focus, the button cannot be reached by it.
    conn().exec(QStringLiteral("update menus2 set hotkey = 'F1' where menuid = 1102 and funccode = 'CLEAR'"));
    open();
    enter(QStringLiteral("A01"));
    form->grid->setFocus();
    EXPECT_EQ(form->edtInput->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    press(Qt::Key_F1);
    EXPECT_TRUE(form->edtInput->hasFocus());
    EXPECT_EQ(form->edtInput->palette().color(QPalette::Base), QColor(0xA6, 0xCA, 0xF0));  // light blue
    EXPECT_EQ(lines(), 1);

    // The hotkey characters of the main keyboard (no button has them) are
    // swallowed; other characters arrive.
    const std::pair<int, const char*> chars[] = {{Qt::Key_Asterisk, "*"},     {Qt::Key_Plus, "+"},
                                                 {Qt::Key_Slash, "/"},        {Qt::Key_BracketLeft, "["},
                                                 {Qt::Key_BracketRight, "]"}, {Qt::Key_BraceLeft, "{"}};
    for (const auto& [key, c] : chars) {
        press(key, Qt::NoModifier, QString::fromLatin1(c));
    }
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    press(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    EXPECT_EQ(form->edtInput->text(), QStringLiteral("{a1"));

    // The "*" of the number pad is the member button's hotkey.
    bool picker = false;
    whenModal([&](QWidget* dlg) {
        picker = qobject_cast<TfrmSelMember*>(dlg) != nullptr;
        dlg->close();
    });
    press(Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("*"));
    EXPECT_TRUE(picker);
    EXPECT_EQ(form->edtInput->text(), QStringLiteral("{a1"));
}

TEST_F(SaleScreenTest, ButtonClicksAndCodesRunTheirFunctions)
{
    open();
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("B01"));
    const QString no = form->edtDjNo->text();
    EXPECT_EQ(no, QStringLiteral("LS000001"));
    form->menu->button(buttonIndex(QStringLiteral("DEL")))->click();
    EXPECT_EQ(lines(), 1);
    form->DoFuncCode(QStringLiteral("del"));  // codes compare exactly
    form->DoFuncCode(QStringLiteral("NOSUCH"));
    EXPECT_EQ(lines(), 1);
    form->grid->setFocus();
    form->menu->button(buttonIndex(QStringLiteral("CLEAR")))->click();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(form->bill.qryM.state(), RecordSet::State::Insert);
    EXPECT_TRUE(form->edtInput->hasFocus());
}

TEST_F(SaleScreenTest, HotkeysReachTheLineFunctionsAndHeldBills)
{
    TestPrompter prompter;
    open();
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("B01"));

    // F7 "FREE", F6 "BACK" on the current line (the second).
    press(Qt::Key_F7);
    EXPECT_EQ(line(1, "opertype"), QStringLiteral("赠送"));
    EXPECT_EQ(line(1, "je").toDouble(), 0);
    press(Qt::Key_Up);
    press(Qt::Key_F6);
    EXPECT_EQ(line(0, "opertype"), QStringLiteral("退货"));
    EXPECT_EQ(line(0, "sl").toDouble(), -1);
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：0.00  总金额：-200.00"));

    // F3 "ZK" asks for the rate in its dialog.
    bool asked = false;
    whenModal([&](QWidget* dlg) {
        asked = qobject_cast<TfrmNewZk*>(dlg) != nullptr;
        dlg->close();
    });
    press(Qt::Key_F3);
    EXPECT_TRUE(asked);
    showActive(form.get());  // the window gets its activation back from the dialog

    // F8 "UP" holds the bill and starts the next; on the empty bill it recalls.
    form->grid->setFocus();
    press(Qt::Key_F8);
    EXPECT_TRUE(prompter.saw(QStringLiteral("挂单成功")));
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(form->edtInput->hasFocus());
    whenModal([](QWidget* dlg) {
        auto* held = qobject_cast<TfrmUpDj*>(dlg);
        ASSERT_NE(held, nullptr);
        held->btnGet->click();
    });
    press(Qt::Key_F8);
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(line(0, "opertype"), QStringLiteral("退货"));
    EXPECT_EQ(line(1, "opertype"), QStringLiteral("赠送"));
}

// ---------------------------------------------------------------- member

TEST_F(SaleScreenTest, ChoosingAMember)
{
    TestPrompter prompter;
    open();
    enter(QStringLiteral("A01"));
    enter(QStringLiteral("B01"));

    pickMember(QStringLiteral("M001"));
    form->DoFuncCode(QStringLiteral("VIP"));
    EXPECT_TRUE(prompter.entries().isEmpty());  // no question without a member
    EXPECT_EQ(form->edtMCode->text(), QStringLiteral("M001"));
    EXPECT_EQ(form->edtMName->text(), QStringLiteral("王五"));
    EXPECT_EQ(form->edtMType->text(), QStringLiteral("折扣卡"));
    EXPECT_EQ(form->edtMScore->text(), QStringLiteral("12.5"));
    EXPECT_EQ(form->bill.qryM.asString(QStringLiteral("membercode")), QStringLiteral("M001"));
    EXPECT_EQ(line(0, "price").toDouble(), 170);
    EXPECT_EQ(line(0, "zkd").toDouble(), 0.85);
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：2.00  总金额：198.33"));

    // A second member: No keeps the first and its prices.
    prompter.answer(Answer::No);
    form->DoFuncCode(QStringLiteral("VIP"));
    ASSERT_EQ(prompter.entries().size(), 1);
    EXPECT_EQ(prompter.entries()[0].icon, MsgIcon::Question);
    EXPECT_EQ(prompter.entries()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(prompter.entries()[0].text, QStringLiteral("本单已选择会员，是否清除？"));
    EXPECT_EQ(form->edtMCode->text(), QStringLiteral("M001"));
    EXPECT_EQ(line(0, "price").toDouble(), 170);

    // Yes and another member: priced by the new member's rule.
    prompter.answer(Answer::Yes);
    pickMember(QStringLiteral("M002"));
    form->DoFuncCode(QStringLiteral("VIP"));
    EXPECT_EQ(form->edtMCode->text(), QStringLiteral("M002"));
    EXPECT_EQ(form->edtMScore->text(), QStringLiteral("100"));
    EXPECT_EQ(line(0, "price").toDouble(), 180);
    EXPECT_EQ(line(0, "zkd").toDouble(), 1);

    // Yes, then the picker cancelled: no member, every line back at retail.
    prompter.answer(Answer::Yes);
    whenModal([](QWidget* dlg) { qobject_cast<QDialog*>(dlg)->reject(); });
    form->DoFuncCode(QStringLiteral("VIP"));
    EXPECT_TRUE(form->edtMCode->text().isEmpty());
    EXPECT_TRUE(form->edtMScore->text().isEmpty());
    EXPECT_TRUE(form->bill.qryM.asString(QStringLiteral("membercode")).isEmpty());
    EXPECT_EQ(line(0, "price").toDouble(), 200);
    EXPECT_EQ(line(1, "price").toDouble(), 33.33);
    EXPECT_EQ(line(0, "zkd").toDouble(), 1);
    EXPECT_EQ(form->pnlTip->text(), QStringLiteral("    总数量：2.00  总金额：233.33"));
    EXPECT_EQ(prompter.pendingAnswers(), 0);
}

// ---------------------------------------------------------------- the page in the main window

// On a 1024 x 768 screen (the page is what the main window leaves) every column
// of the lines is in view without scrolling, with ten lines and long names:
// with the navigation bar folded, as the screen opens, and opened again by hand.
TEST_F(SaleScreenTest, FitsA1024By768ScreenWithoutScrolling)
{
    conn().exec(QStringLiteral("update goods set spname = '男士纯棉长袖休闲衬衫加厚款', lsprice = 199999.99 "
                               "where spno = 'A01'"));
    open();
    for (int i = 0; i < 10; ++i) {
        form->bill.AddGoods(i % 2 ? QStringLiteral("B01") : QStringLiteral("A01"));
    }
    for (const int width : {1008, 800}) {
    SCOPED_TRACE(width);
    form->resize(width, 620);
    QApplication::processEvents();
    DbGrid* grid = form->grid;
    const QHeaderView* hh = grid->horizontalHeader();
    int right = 0;
    QStringList shown;
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (!hh->isSectionHidden(i)) {
            right = std::max(right, hh->sectionViewportPosition(i) + hh->sectionSize(i));
            shown << grid->column(i).title();
        }
    }
    EXPECT_LE(right, grid->viewport()->width()) << shown.join(u' ').toStdString();
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("金额")));
    EXPECT_TRUE(shown.contains(QStringLiteral("当前库存")));
    // The prices and the total show whole; the long name gives way.
    const int je = grid->columnByField(QStringLiteral("je"))->index();
    EXPECT_EQ(grid->footerShownText(je), grid->footerText(je));
    EXPECT_FALSE(grid->gridModel()->data(grid->gridModel()->index(0, je), Qt::ToolTipRole).isValid());
    for (const char* field : {"sl", "price1", "price", "je"}) {
        const int col = grid->columnByField(QString::fromLatin1(field))->index();
        EXPECT_FALSE(grid->gridModel()->data(grid->gridModel()->index(0, col), Qt::ToolTipRole).isValid())
            << field;
    }
    }
}

TEST_F(SaleScreenTest, OpensAsAPageFoldingTheSidePanel)
{
    FakeShell shell;
    shell.pager.setHomePage(new QWidget, QStringLiteral("首页"));
    shell.pager.resize(1100, 700);
    showActive(&shell.pager);
    RegisterForms(formRegistry());
    ASSERT_TRUE(formRegistry().contains(QStringLiteral("TfrmDjLs")));

    QWidget* w = OpenChildForm(QStringLiteral("TfrmDjLs"), QStringLiteral("前台销售"), 1102);
    auto* page = qobject_cast<TfrmDjLs*>(w);
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(page->Tag(), 1102);
    EXPECT_EQ(page->menu->count(), 12);
    EXPECT_TRUE(shell.panel.isFolded());
    EXPECT_EQ(page->bill.qryM.state(), RecordSet::State::Insert);

    // Closing asks nothing, even with lines on the bill, and the panel comes back.
    TestPrompter prompter;
    page->edtInput->setText(QStringLiteral("A01"));
    sendKey(page->edtInput, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(page->bill.qryD.recordCount(), 1);
    EXPECT_TRUE(shell.pager.closePage(shell.pager.findPage(QStringLiteral("前台销售"))));
    EXPECT_FALSE(shell.panel.isFolded());
    EXPECT_EQ(shell.panel.panelWidth(), 230);
    EXPECT_TRUE(prompter.entries().isEmpty());
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djd")).toInt(), 0);
}

}  // namespace
