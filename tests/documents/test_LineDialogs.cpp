/*
 * Drives the four line-editing dialogs (discount, quantity, allowance and price) through their
 * wrapper functions on a real retail bill, and checks both what the user sees and what lands in
 * the bill's line rows. Each test queues a callback with whenModal, which as used here receives
 * the dialog that the next wrapper call opens. The callback types into the editor and presses keys
 * or buttons, and the wrapper then returns true for a confirmed entry or false for a cancelled
 * one. Refusals go through a TestPrompter, so every rejected entry can be checked without a real
 * message box.
 */
#include "documents/RetailBill.h"
#include "documents/ui/LineFunctions.h"
#include "documents/ui/TfrmNewDis.h"
#include "documents/ui/TfrmNewPrice.h"
#include "documents/ui/TfrmNewSl.h"
#include "documents/ui/TfrmNewZk.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Each test starts on a logged-in connection with three goods whose first price column (100, 50,
// 33.33) becomes the line price the tests expect after AddGoods.
class LineDialogsTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(
            QStringLiteral("insert into goods (spno, spname, lsprice, vipprice, xsprice, score) values "
                           "('A01', '衬衫', 100, 90, 80, 0), ('B01', '长裤', 50, 45, 40, 0), ('C01', '袜子', "
                           "33.33, 30, 20, 0)"));
        // NewDj leaves the bill with no lines, which NoDialogOnABillWithoutLines relies on; every
        // other test adds its own lines.
        bill = std::make_unique<RetailBill>(conn());
        bill->NewDj();
    }

    // Reads a line field as a double, so the numeric comparisons below are exact double equality
    // on values the bill has already rounded.
    double at(int row, const char* field) const
    {
        return bill->qryD.valueAt(row, QString::fromLatin1(field)).toDouble();
    }

    static QLineEdit* editor(QWidget* dlg) { return child<QLineEdit>(dlg, QStringLiteral("edtInput")); }
    // Buttons are looked up by number; the close button is btn5 in every dialog, even those with
    // only two or three buttons.
    static QPushButton* button(QWidget* dlg, int n)
    {
        return child<QPushButton>(dlg, QStringLiteral("btn%1").arg(n));
    }

    // Types a number into the editor and confirms with a key sent to the editor.
    static void enter(QWidget* dlg, const QString& text, int key)
    {
        editor(dlg)->setText(text);
        sendKey(editor(dlg), key);
    }

    // The last message was this refusal and the dialog is still open with the
    // focus back in its editor.
    void expectRefused(QWidget* dlg, const QString& text)
    {
        // Checks only the latest message, then clears the log, so each later check and the final
        // isEmpty assertions see only messages raised after this point.
        ASSERT_FALSE(prompts.entries().isEmpty());
        const TestPrompter::Entry& e = prompts.entries().last();
        EXPECT_EQ(e.text, text);
        EXPECT_EQ(e.caption, QStringLiteral("提示"));
        EXPECT_EQ(e.icon, MsgIcon::Information);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->focusWidget(), editor(dlg));
        prompts.clear();
    }

    TestPrompter prompts;
    std::unique_ptr<RetailBill> bill;
};

TEST_F(LineDialogsTest, DialogsShowTheirCaptionsLabelsAndButtons)
{
    struct Case {
        std::function<QDialog*()> make;
        const char* caption;
        const char* label;
        // The captions are collected by walking the focus chain, so their order here is the tab
        // order, not the creation order.
        QStringList buttons;  // btn1.. in order, btn5 last
        const char* preset;   // what the editor holds when it opens
    };
    const Case cases[] = {
        {[] { return new TfrmNewZk; },
         "请输入折扣值",
         "折扣值",
         {"单项折扣F1", "全部折扣F2", "单项折上折F3", "全部折上折F4", "关闭ESC"},
         "0"},
        {[] { return new TfrmNewSl; },
         "请输入数量值",
         "数量值",
         {"单项数量F1", "全部数量F2", "单项倍数F3", "全部倍数F4", "关闭ESC"},
         "0"},
        {[] { return new TfrmNewDis; },
         "请输入优惠金额",
         "优惠金额",
         {"单项优惠F1", "合计优惠F2", "关闭ESC"},
         "0"},
        {[] { return new TfrmNewPrice; }, "请输入新价格", "新价格", {"确定Enter", "关闭ESC"}, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dlg(c.make());
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(child<QLabel>(dlg.get(), QStringLiteral("Label1"))->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(editor(dlg.get())->text(), QString::fromUtf8(c.preset));
        const auto buttons = dlg->findChildren<QPushButton*>();
        QStringList captions;
        QWidget* w = editor(dlg.get());
        // The tab order runs from the editor through the buttons in order.
        for (int i = 0; i < buttons.size(); ++i) {
            // Starting from the editor, each step skips non-button widgets such as the label until
            // it reaches the next button; the loop takes exactly as many steps as the dialog has
            // buttons.
            w = w->nextInFocusChain();
            while (qobject_cast<QPushButton*>(w) == nullptr) {
                w = w->nextInFocusChain();
            }
            captions << static_cast<QPushButton*>(w)->text();
        }
        EXPECT_EQ(captions, c.buttons);
        EXPECT_EQ(button(dlg.get(), 5)->text(), QStringLiteral("关闭ESC"));
    }
}

TEST_F(LineDialogsTest, DiscountDialog)
{
    bill->AddGoods(QStringLiteral("A01"));
    bill->AddGoods(QStringLiteral("B01"));
    // The two lines are 100 and 50; row 0 is made current so that the single-line keys act on the
    // 100 line.
    bill->qryD.moveTo(0);

    // Out of range, emptied, then F2 applies 0.5 to every line.
    whenModal([&](QWidget* dlg) {
        EXPECT_EQ(dlg->focusWidget(), editor(dlg));
        // A value set without a key press is checked only when the button is clicked, so 1.2 is
        // refused through the button path, while -0.1 and the empty editor are refused through the
        // F-key path.
        editor(dlg)->setText(QStringLiteral("1.2"));
        button(dlg, 1)->click();
        expectRefused(dlg, QStringLiteral("折扣值必须在0-1之间"));
        enter(dlg, QStringLiteral("-0.1"), Qt::Key_F3);
        expectRefused(dlg, QStringLiteral("折扣值必须在0-1之间"));
        enter(dlg, QString(), Qt::Key_F1);
        expectRefused(dlg, QStringLiteral("请输入折扣值"));
        enter(dlg, QStringLiteral("0.5"), Qt::Key_F2);
    });
    // A rate of 0.5 on every line gives 100 * 0.5 = 50 and 50 * 0.5 = 25, and the successful entry
    // leaves no message.
    EXPECT_TRUE(DiscountInput(*bill, nullptr));
    EXPECT_EQ(at(0, "zkd"), 0.5);
    EXPECT_EQ(at(0, "price"), 50);
    EXPECT_EQ(at(1, "price"), 25);
    EXPECT_TRUE(prompts.entries().isEmpty());

    // Esc cancels: nothing changes.
    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("0.1"), Qt::Key_Escape); });
    EXPECT_FALSE(DiscountInput(*bill, nullptr));
    EXPECT_EQ(at(0, "price"), 50);

    // Enter goes from the editor to 单项折扣F1, a second Enter presses it; 1 is accepted.
    whenModal([&](QWidget* dlg) {
        // The first Return only moves focus from the editor to the first button; the dialog stays
        // open until Return is pressed on that button.
        enter(dlg, QStringLiteral("1"), Qt::Key_Return);
        EXPECT_EQ(dlg->focusWidget(), button(dlg, 1));
        sendKey(button(dlg, 1), Qt::Key_Return);
    });
    EXPECT_TRUE(DiscountInput(*bill, nullptr));
    // F1 acts on the current row only, so row 0 goes back to 100 at rate 1 while row 1 keeps its
    // 25.
    EXPECT_EQ(at(0, "price"), 100);
    EXPECT_EQ(at(1, "price"), 25);

    // F4 on the current line's rate and every other.
    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("0"), Qt::Key_F4); });
    EXPECT_TRUE(DiscountInput(*bill, nullptr));
    EXPECT_EQ(at(0, "zkd"), 0);
    EXPECT_EQ(at(1, "zkd"), 0);
}

TEST_F(LineDialogsTest, QuantityDialog)
{
    bill->AddGoods(QStringLiteral("A01"));
    bill->AddGoods(QStringLiteral("B01"));
    // SetReturn marks the current line, row 1 (B01, 50), as a return, so its quantities stay
    // negative.
    bill->SetReturn();

    whenModal([&](QWidget* dlg) {
        enter(dlg, QStringLiteral("-1"), Qt::Key_F1);
        expectRefused(dlg, QStringLiteral("数量值不能小于0"));
        enter(dlg, QString(), Qt::Key_F2);
        expectRefused(dlg, QStringLiteral("请输入数量值"));
        enter(dlg, QStringLiteral("3"), Qt::Key_F3);
    });
    EXPECT_TRUE(QuantityInput(*bill, nullptr));
    EXPECT_EQ(at(0, "sl"), 1);
    // F3 multiplies only the current line: -1 * 3 = -3, and the total is 100 * 1 + 50 * -3 = -50.
    EXPECT_EQ(at(1, "sl"), -3);  // the return line stays a return
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), -50);

    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("2.5"), Qt::Key_F4); });
    EXPECT_TRUE(QuantityInput(*bill, nullptr));
    EXPECT_EQ(at(0, "sl"), 2.5);
    // F4 multiplies every line by 2.5: 1 becomes 2.5 and -3 becomes -7.5.
    EXPECT_EQ(at(1, "sl"), -7.5);

    whenModal([&](QWidget* dlg) { sendKey(dlg, Qt::Key_Escape); });
    EXPECT_FALSE(QuantityInput(*bill, nullptr));
    EXPECT_EQ(at(0, "sl"), 2.5);

    // 0 is accepted.
    bill->qryD.moveTo(0);
    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("0"), Qt::Key_F1); });
    EXPECT_TRUE(QuantityInput(*bill, nullptr));
    // A quantity of 0 on row 0 is accepted and brings its amount to 0.
    EXPECT_EQ(at(0, "je"), 0);
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(LineDialogsTest, AllowanceDialog)
{
    bill->AddGoods(QStringLiteral("A01"));
    bill->SetDiscount(1, 0.5);
    bill->AddGoods(QStringLiteral("C01"));
    // Row 1 is 3 x 33.33 = 99.99 and is current; the bill is 50 + 99.99 = 149.99 against a list
    // value of 100 + 99.99 = 199.99.
    bill->SetQuantity(1, 3);  // 99.99; the bill 149.99 at 199.99 list

    whenModal([&](QWidget* dlg) {
        auto* dis = qobject_cast<TfrmNewDis*>(dlg);
        ASSERT_NE(dis, nullptr);
        // The dialog is opened with the bill total and the current line amount, which are the
        // limits quoted in the refusals below.
        EXPECT_EQ(dis->FTotalJe, 149.99);
        EXPECT_EQ(dis->FItemJe, 99.99);
        enter(dlg, QStringLiteral("100"), Qt::Key_F1);
        expectRefused(dlg, QStringLiteral("优惠金额不能大于单项金额(99.99)"));
        enter(dlg, QStringLiteral("150"), Qt::Key_F2);
        expectRefused(dlg, QStringLiteral("优惠金额不能大于合计金额(149.99)"));
        enter(dlg, QStringLiteral("-5"), Qt::Key_F1);
        expectRefused(dlg, QStringLiteral("优惠金额不能小于0"));
        // F3 and F4 belong to no button here.
        enter(dlg, QStringLiteral("1"), Qt::Key_F3);
        EXPECT_TRUE(dlg->isVisible());
        // An emptied editor is an allowance of 0 on the total: one rate 149.99 / 199.99.
        enter(dlg, QString(), Qt::Key_F2);
    });
    // With no allowance on the total, the single rate is 149.99 / 199.99 = 0.74998..., stored as
    // 0.75 on both lines, so row 0 becomes 100 * 0.75 = 75 and row 1 becomes 33.33 * 0.75, which
    // is 25.00.
    EXPECT_TRUE(AllowanceInput(*bill, nullptr));
    EXPECT_EQ(at(0, "zkd"), 0.75);
    EXPECT_EQ(at(0, "price"), 75);
    EXPECT_EQ(at(1, "zkd"), 0.75);
    EXPECT_TRUE(prompts.entries().isEmpty());

    // 10 off the current line (3 x 25.00): 65 / 3 rounds to 21.67.
    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("10"), Qt::Key_F1); });
    EXPECT_TRUE(AllowanceInput(*bill, nullptr));
    // Row 1 was 3 x 25.00 = 75; taking 10 off leaves 65, and 65 / 3 = 21.666... rounds to 21.67,
    // so the amount is 3 x 21.67 = 65.01, not 65.
    EXPECT_EQ(at(1, "price"), 21.67);
    EXPECT_EQ(at(1, "je"), 65.01);

    whenModal([&](QWidget* dlg) { sendKey(dlg, Qt::Key_Escape); });
    EXPECT_FALSE(AllowanceInput(*bill, nullptr));
    EXPECT_EQ(at(1, "price"), 21.67);
}

TEST_F(LineDialogsTest, PriceDialog)
{
    bill->AddGoods(QStringLiteral("B01"));

    whenModal([&](QWidget* dlg) {
        // The first button is the default button, so Return or Enter anywhere in the dialog
        // confirms at once, unlike the discount dialog.
        EXPECT_TRUE(button(dlg, 1)->isDefault());
        // Enter confirms at once.
        enter(dlg, QStringLiteral("-1"), Qt::Key_Return);
        expectRefused(dlg, QStringLiteral("价格不能小于0"));
        enter(dlg, QString(), Qt::Key_Enter);
        expectRefused(dlg, QStringLiteral("请输入新价格"));
        enter(dlg, QStringLiteral("1"), Qt::Key_F1);  // no F keys here
        EXPECT_TRUE(dlg->isVisible());
        // A price is money: cents at most.
        enter(dlg, QStringLiteral("12.3456"), Qt::Key_Return);
        expectRefused(dlg, QStringLiteral("新价格最多只能有2位小数"));
        enter(dlg, QStringLiteral("12.35"), Qt::Key_Return);
    });
    EXPECT_TRUE(PriceInput(*bill, nullptr));
    EXPECT_EQ(at(0, "price"), 12.35);
    // The new price also sets the line rate against the list price: 12.35 / 50 = 0.247, stored as
    // 0.25.
    EXPECT_EQ(at(0, "zkd"), 0.25);
    EXPECT_EQ(at(0, "je"), 12.35);
    EXPECT_TRUE(prompts.entries().isEmpty());

    // One reflex Enter on the freshly opened dialog sells nothing at 0.
    whenModal([&](QWidget* dlg) {
        // The price editor opens empty, so an immediate Return is refused as a missing value
        // instead of setting the price to 0.
        sendKey(editor(dlg), Qt::Key_Return);
        expectRefused(dlg, QStringLiteral("请输入新价格"));
        sendKey(dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(PriceInput(*bill, nullptr));
    EXPECT_EQ(at(0, "price"), 12.35);

    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("0"), Qt::Key_Return); });
    EXPECT_TRUE(PriceInput(*bill, nullptr));
    EXPECT_EQ(at(0, "price"), 0);
    // An explicit 0 is accepted and gives a rate of 0 / 50 = 0.
    EXPECT_EQ(at(0, "zkd"), 0);
}

// A barcode scanned into a number dialog, or any amount past the limits, is
// refused with the dialog left open; cancelling then leaves the bill untouched.
TEST_F(LineDialogsTest, OutOfRangeNumbersAreRefusedAndChangeNothing)
{
    // One line at quantity 1 and price 100 gives a total of 100; every refused case must leave
    // these three values as they are.
    bill->AddGoods(QStringLiteral("A01"));
    struct Case {
        std::function<bool()> open;
        const char* text;
        int key;
        const char* refusal;
    };
    // Long digit strings and values just past the limits (100000 for quantity, 10000000 for price)
    // are refused as out of range, and the allowance 0.005 is refused for having more than two
    // decimals.
    const Case cases[] = {
        {[&] { return QuantityInput(*bill, nullptr); }, "692100100002", Qt::Key_F1,
         "数量值超出范围，必须在-99999到99999之间"},
        {[&] { return QuantityInput(*bill, nullptr); }, "100000", Qt::Key_F3,
         "数量值超出范围，必须在-99999到99999之间"},
        {[&] { return PriceInput(*bill, nullptr); }, "6921003000014", Qt::Key_Return,
         "新价格超出范围，必须在-9999999.99到9999999.99之间"},
        {[&] { return PriceInput(*bill, nullptr); }, "10000000", Qt::Key_Return,
         "新价格超出范围，必须在-9999999.99到9999999.99之间"},
        {[&] { return AllowanceInput(*bill, nullptr); }, "0.005", Qt::Key_F1, "优惠金额最多只能有2位小数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        whenModal([&](QWidget* dlg) {
            enter(dlg, QString::fromUtf8(c.text), c.key);
            expectRefused(dlg, QString::fromUtf8(c.refusal));
            sendKey(dlg, Qt::Key_Escape);
        });
        // The wrapper returns false because the callback closes the refused dialog with Esc.
        EXPECT_FALSE(c.open());
        EXPECT_EQ(at(0, "sl"), 1);
        EXPECT_EQ(at(0, "price"), 100);
        EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 100);
    }
    // The largest values are taken.
    whenModal([&](QWidget* dlg) { enter(dlg, QStringLiteral("99999"), Qt::Key_F1); });
    // 99999 is the upper quantity bound itself and is accepted.
    EXPECT_TRUE(QuantityInput(*bill, nullptr));
    EXPECT_EQ(at(0, "sl"), 99999);
}

TEST_F(LineDialogsTest, CodesOpenTheirDialogs)
{
    bill->AddGoods(QStringLiteral("A01"));
    struct Case {
        const char* code;
        const char* caption;
    };
    const Case cases[] = {
        {"ZK", "请输入折扣值"}, {"SL", "请输入数量值"}, {"DIS", "请输入优惠金额"}, {"PRICE", "请输入新价格"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QString caption;
        whenModal([&](QWidget* dlg) {
            caption = dlg->windowTitle();
            sendKey(dlg, Qt::Key_Escape);
        });
        // Each code opens its dialog, which is identified by its caption; the wrapper returns true
        // even though the dialog was closed with Esc, and the price check afterwards shows that
        // the line was left unchanged.
        EXPECT_TRUE(RunLineFunction(QString::fromLatin1(c.code), *bill, nullptr));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(at(0, "price"), 100);
}

TEST_F(LineDialogsTest, NoDialogOnABillWithoutLines)
{
    const std::function<bool()> openers[] = {
        [&] { return DiscountInput(*bill, nullptr); },
        [&] { return QuantityInput(*bill, nullptr); },
        [&] { return AllowanceInput(*bill, nullptr); },
        [&] { return PriceInput(*bill, nullptr); },
    };
    for (const auto& open : openers) {
        bool shown = false;
        // Closes a dialog that should not have opened, so the test cannot hang.
        QTimer::singleShot(50, [&shown] {
            // If a modal dialog did open, it is flagged and closed so that the wrapper returns and
            // the test can fail instead of blocking.
            if (QWidget* m = activeModal()) {
                shown = true;
                m->close();
            }
        });
        // With no lines, each wrapper must return false without showing a dialog.
        EXPECT_FALSE(open());
        // Waits past the 50 ms timer so that the check on shown sees whether a dialog had
        // appeared.
        QTest::qWait(100);
        EXPECT_FALSE(shown);
    }
}

}  // namespace
