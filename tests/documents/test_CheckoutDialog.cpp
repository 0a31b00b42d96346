// The checkout dialog and the retail checkout driven as the cashier does: keys,
// buttons, the amount dialog inside the checkout, the save, the receipt and the
// next bill.
#include "documents/RetailBill.h"
#include "documents/ui/RetailCheckOut.h"
#include "documents/ui/TfrmCheck.h"
#include "documents/ui/TfrmNewJe.h"
#include "documents/ui/TfrmPreview.h"
#include "documents/ui/TicketPrint.h"

#include "core/MyFun.h"
#include "widgets/ButtonList.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/PdfPrinter.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// Fails the test and closes any modal window that shows while it lives.
class NoModal {
public:
    // Polls every 10 ms for an active modal window, so each dialog that opens while this object
    // lives is caught. Closing the window lets its modal event loop return, so the test reports
    // the failure and carries on instead of waiting on a dialog nobody answers.
    NoModal()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected dialog " << m->windowTitle().toStdString();
                m->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The fixture prices two goods at 60 and 40, so the bill's due is 100 in most cases. It also sets
// up a member type with a discount factor of 0.5 and a points rate of 10, and a member holding 5
// points.
class CheckoutDialogTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(
            QStringLiteral("insert into goods (spno, spname, lsprice, score) values "
                           "('A01', '衬衫', 60, 1.5), ('B01', '长裤', 40, 1)"));
        // With zkd 0.5 the member halves the due from 100 to 50. With jfrate 10, a sale of 50
        // earns 50 / 10 = 5 points, as the member case checks.
        conn().exec(
            QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
                           "('ZK', '半价卡', 'ZK', 0.5, 'JE', 10)"));
        conn().exec(
            QStringLiteral("insert into member (membercode, membername, typeno, hjscore, hjje) values "
                           "('M1', '王五', 'ZK', 5, null)"));
        // Each test starts from a new bill holding one line of each of the two goods.
        bill = std::make_unique<RetailBill>(conn());
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        bill->AddGoods(QStringLiteral("B01"));
    }

    // Runs the checkout; `act` works inside the dialog and must close it.
    CheckOutResult checkOut(const std::function<void(TfrmCheck*)>& act,
                            std::function<bool()> selectMember = nullptr)
    {
        // The handler must be registered before CheckOut runs, because CheckOut blocks in the
        // dialog's modal loop until the dialog closes. If `act` leaves the dialog open, reject()
        // makes CheckOut return rather than hang, and the test fails. An ASSERT inside the lambda
        // returns only from the lambda.
        whenModal([act](QWidget* w) {
            auto* dlg = qobject_cast<TfrmCheck*>(w);
            ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
            act(dlg);
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the checkout is still open";
                dlg->reject();
            }
        });
        // There is no parent window. `selectMember` is handed on as the member picker, and it
        // stays null when a case never chooses a member.
        return CheckOut(*bill, nullptr, std::move(selectMember));
    }

    // Types an amount into the amount dialog (opened by what `open` does) and
    // confirms it with Enter, Enter.
    static void payByAmountDialog(const QString& amount, const std::function<void()>& open)
    {
        // The first Enter in the input only moves focus to the OK button. The second Enter, on
        // that button, confirms. If the value is refused, the dialog is rejected so that `open`
        // can return.
        whenModal([amount](QWidget* w) {
            auto* je = qobject_cast<TfrmNewJe*>(w);
            ASSERT_NE(je, nullptr) << w->metaObject()->className();
            je->edtInput->setText(amount);
            sendKey(je->edtInput, Qt::Key_Return);
            EXPECT_EQ(je->focusWidget(), je->btn1);  // Enter moved on to OK
            sendKey(je->btn1, Qt::Key_Return);
            if (je->isVisible()) {
                ADD_FAILURE() << "the amount dialog is still open";
                je->reject();
            }
        });
        // This call blocks until the amount dialog it opens has closed.
        open();
    }

    // Enter in the cash box commits the amount. If the amount covers the due, the checkout closes
    // and saves at once.
    static void typeCash(TfrmCheck* dlg, const QString& amount)
    {
        dlg->edtCash->setText(amount);
        sendKey(dlg->edtCash, Qt::Key_Return);
    }

    // Each grid row becomes "kind amount", for example "现金 30.00". Column 0 holds the kind's name
    // and column 1 holds the formatted amount.
    static QStringList paidList(TfrmCheck* dlg)
    {
        QStringList out;
        for (int r = 0; r < dlg->grid->rowCount(); ++r) {
            out << dlg->grid->item(r, 0)->text() + QLatin1Char(' ') + dlg->grid->item(r, 1)->text();
        }
        return out;
    }

    // Joins the djsk rows, ordered by pid and xh, as "xh skno skje" plus the memo when it is not
    // empty. One cash row reads "1 CASH 100.0", and a change row reads "2 CASH -20.0 找零".
    QString savedPayments()
    {
        return conn()
            .scalar(QStringLiteral(
                "select group_concat(xh || ' ' || skno || ' ' || skje || coalesce(' ' || nullif(mm, ''), ''), ',') "
                "from (select * from djsk order by pid, xh)"))
            .toString();
    }
    // The table name is appended to the SQL as it is, so only literal names are passed in.
    int count(const char* table)
    {
        return conn().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt();
    }
    // Reads one field of the master row whose djtype is '203', the type these checkouts save.
    double savedMaster(const char* field)
    {
        return conn()
            .scalar(QStringLiteral("select ") + QString::fromLatin1(field) +
                    QStringLiteral(" from djm where djtype = '203'"))
            .toDouble();
    }

    std::unique_ptr<RetailBill> bill;
};

// A due of 100 is pre-filled, and 150 is tendered. The payment row records only the due, while the
// master row keeps 150 received and 50 change.
TEST_F(CheckoutDialogTest, CashWithChangeSavesAndStartsTheNextBill)
{
    TestPrompter prompts;
    const CheckOutResult r = checkOut([](TfrmCheck* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("结账窗口"));
        EXPECT_EQ(dlg->btnCheck->text(), QStringLiteral("结账(Enter)"));
        EXPECT_EQ(dlg->lblCashHint->text(), QStringLiteral("(F1获取焦点，回车确认)"));
        EXPECT_EQ(dlg->lblYs->text(), QStringLiteral("100.00"));
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dlg->lblZl->text(), QStringLiteral("-100.00"));
        EXPECT_EQ(dlg->edtCash->text(), QStringLiteral("100.00"));  // the due, ready to confirm
        EXPECT_EQ(dlg->gridFooter->item(0, 0)->text(), QStringLiteral("合计："));
        EXPECT_EQ(dlg->gridFooter->item(0, 1)->text(), QStringLiteral("0.00"));
        // One payment button: the bank card with its hotkey; no paging needed.
        ASSERT_EQ(dlg->menuButtons.size(), 1);
        EXPECT_EQ(dlg->menuButtons[0]->text(), QStringLiteral("银行卡(F2)"));
        EXPECT_FALSE(dlg->lblPage->isVisibleTo(dlg));
        EXPECT_FALSE(dlg->btnPageDown->isVisibleTo(dlg));
        // 150 is at least 100, so Enter confirms and closes the checkout.
        typeCash(dlg, QStringLiteral("150"));
    });

    // A successful cash sale shows no message box.
    EXPECT_TRUE(prompts.entries().isEmpty());
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.tipText, QStringLiteral("            应收：100.00  实收：150.00  找零：50.00"));
    EXPECT_FALSE(r.titleSet);  // no member: the title stays as it is
    // The cash row is capped at the due. The 50 over it appears only as the master's zlje.
    EXPECT_EQ(savedPayments(), QStringLiteral("1 CASH 100.0"));
    EXPECT_EQ(savedMaster("skje"), 150);
    EXPECT_EQ(savedMaster("zlje"), 50);
    EXPECT_EQ(count("djd"), 2);
    // The next bill: empty, with the next number.
    EXPECT_FALSE(bill->hasLines());
    // The bill is cleared and numbered one past the saved number.
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), QStringLiteral("LS000002"));
}

// Partial cash, replacement cash, refused zero amounts, a bank row, moving between rows and
// deleting them, then Esc, which cancels without saving anything.
TEST_F(CheckoutDialogTest, CashIsReplacedRowsMoveAndDeleteAndEscLeavesTheBill)
{
    TestPrompter prompts;
    const CheckOutResult r = checkOut([](TfrmCheck* dlg) {
        // 30 is short of the due, so the row is added, the box is cleared and the dialog stays
        // open.
        typeCash(dlg, QStringLiteral("30"));
        ASSERT_TRUE(dlg->isVisible());  // 30 does not cover 100
        EXPECT_EQ(paidList(dlg), QStringList{QStringLiteral("现金 30.00")});
        EXPECT_EQ(dlg->gridFooter->item(0, 1)->text(), QStringLiteral("30.00"));
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("30.00"));
        // The change label is received minus due: 30 - 100 = -70.
        EXPECT_EQ(dlg->lblZl->text(), QStringLiteral("-70.00"));
        EXPECT_TRUE(dlg->edtCash->text().isEmpty());

        typeCash(dlg, QStringLiteral("50"));  // replaces, never adds up
        EXPECT_EQ(paidList(dlg), QStringList{QStringLiteral("现金 50.00")});
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("50.00"));

        typeCash(dlg, QStringLiteral("0"));  // 0 while something is due: box and list untouched
        EXPECT_EQ(dlg->edtCash->text(), QStringLiteral("0"));
        EXPECT_EQ(paidList(dlg), QStringList{QStringLiteral("现金 50.00")});

        // A bank amount of 0 adds nothing and does not confirm.
        payByAmountDialog(QStringLiteral("0"), [dlg] { sendKey(dlg->edtCash, Qt::Key_F2); });
        // `tmp.rows` still holds only the cash row of 50.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->tmp.rows.size(), 1);

        // Bank 20 covers nothing yet (70 left): two rows; Up and Down move, Delete removes.
        payByAmountDialog(QStringLiteral("20"), [dlg] { dlg->menuButtons[0]->click(); });
        // 50 + 20 = 70 is still short of 100, so the checkout stays open.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(paidList(dlg), (QStringList{QStringLiteral("现金 50.00"), QStringLiteral("银行卡 20.00")}));
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("70.00"));
        // The newly added row becomes the current one.
        EXPECT_EQ(dlg->grid->currentRow(), 1);
        // Up and Down pressed in the cash box move the grid's current row. Up stops at row 0.
        sendKey(dlg->edtCash, Qt::Key_Up);
        EXPECT_EQ(dlg->grid->currentRow(), 0);
        sendKey(dlg->edtCash, Qt::Key_Up);
        EXPECT_EQ(dlg->grid->currentRow(), 0);
        sendKey(dlg->edtCash, Qt::Key_Down);
        EXPECT_EQ(dlg->grid->currentRow(), 1);
        sendKey(dlg->edtCash, Qt::Key_Up);
        // Up selects the cash row and Delete removes it. The totals are recomputed: 20 received,
        // and 20 - 100 = -80.
        sendKey(dlg->edtCash, Qt::Key_Delete);
        EXPECT_EQ(paidList(dlg), QStringList{QStringLiteral("银行卡 20.00")});
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("20.00"));
        EXPECT_EQ(dlg->lblZl->text(), QStringLiteral("-80.00"));
        dlg->btnDel->click();
        EXPECT_TRUE(paidList(dlg).isEmpty());
        EXPECT_EQ(dlg->gridFooter->item(0, 1)->text(), QStringLiteral("0.00"));
        // Delete on an empty list does nothing and leaves the dialog open.
        sendKey(dlg->btnDel, Qt::Key_Delete);  // nothing left to delete
        EXPECT_TRUE(dlg->isVisible());

        // Escape closes the dialog without saving, so CheckOut reports that nothing was saved.
        sendKey(dlg->grid, Qt::Key_Escape);
    });

    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.tipText.isEmpty());
    EXPECT_TRUE(prompts.entries().isEmpty());
    // A cancelled checkout leaves both lines and the total of 100 on the bill, and writes no rows.
    EXPECT_EQ(bill->qryD.recordCount(), 2);  // the bill stays as it was
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 100);
    EXPECT_EQ(count("djm") + count("djd") + count("djsk"), 0);
}

// A barcode scanned into the cash box, or into the amount dialog of another
// kind, is refused there with the dialog open; nothing is taken or saved.
TEST_F(CheckoutDialogTest, ScannedBarcodeAsAnAmountIsRefused)
{
    TestPrompter prompts;
    // The refusal text for values outside ±9999999.99. Each prompt puts the field's name in front
    // of it.
    const QString outOfRange = QStringLiteral("超出范围，必须在-9999999.99到9999999.99之间");
    const CheckOutResult r = checkOut([&](TfrmCheck* dlg) {
        // A 13-digit barcode is far outside the range. The prompt names the cash field, and the
        // box keeps focus with its text selected, so the next entry overwrites it.
        typeCash(dlg, QStringLiteral("6921003000014"));
        ASSERT_TRUE(dlg->isVisible());
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("现金") + outOfRange);
        EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
        EXPECT_TRUE(paidList(dlg).isEmpty());
        EXPECT_EQ(dlg->lblSk->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dlg->focusWidget(), dlg->edtCash);
        EXPECT_EQ(dlg->edtCash->selectedText(), QStringLiteral("6921003000014"));
        // The list is cleared so the amount dialog's prompts are counted from index 0.
        prompts.clear();

        // Registered before the click at the end of this block, which opens the amount dialog and
        // blocks until it closes.
        whenModal([&](QWidget* w) {
            auto* je = qobject_cast<TfrmNewJe*>(w);
            ASSERT_NE(je, nullptr);
            je->edtInput->setText(QStringLiteral("6921002999815"));
            // OK with a value out of range prompts and keeps the amount dialog open.
            je->btn1->click();
            EXPECT_TRUE(je->isVisible());
            ASSERT_EQ(prompts.entries().size(), 1);
            EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("金额") + outOfRange);
            // Three decimals are refused with their own prompt, which is why the count reaches 2.
            je->edtInput->setText(QStringLiteral("20.001"));
            je->btn1->click();
            EXPECT_TRUE(je->isVisible());
            ASSERT_EQ(prompts.entries().size(), 2);
            EXPECT_EQ(prompts.entries()[1].text, QStringLiteral("金额最多只能有2位小数"));
            // Rejecting the amount dialog adds no row, so the payment list stays empty.
            je->reject();
        });
        dlg->menuButtons[0]->click();
        EXPECT_TRUE(paidList(dlg).isEmpty());
        sendKey(dlg->grid, Qt::Key_Escape);
    });
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(count("djm") + count("djd") + count("djsk"), 0);
}

// Bank over the due, with change and without it (a kind that gives no change).
TEST_F(CheckoutDialogTest, BankOverTheDue)
{
    // Each case holds the zlflag written to the BANK kind, whether the bank is opened by F2 or by
    // its button, the expected payment rows, the change, and the tip.
    struct Case {
        const char* zlflag;
        bool byHotkey;
        const char* payments;
        double zlje;
        const char* tip;
    };
    // With 'F', paying 120 by bank against a due of 100 adds a cash row of -20 marked as change.
    // With 'T', the whole 120 stays on the bank row and the change is 0.
    const Case cases[] = {
        {"F", true, "1 BANK 120.0,2 CASH -20.0 找零", 20,
         "            应收：100.00  实收：120.00  找零：20.00"},
        {"T", false, "1 BANK 120.0", 0, "            应收：100.00  实收：120.00  找零：0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zlflag);
        // Saved rows are cleared so that savedPayments and savedMaster see only this case's bill.
        for (const char* table : {"djm", "djd", "djsk", "bala"}) {
            conn().exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        }
        conn().exec(QStringLiteral("update sktype set zlflag = :z where skno = 'BANK'"),
                    {{QStringLiteral(":z"), QString::fromLatin1(c.zlflag)}});
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        bill->AddGoods(QStringLiteral("B01"));
        TestPrompter prompts;
        bool sawDue = false;
        // The flag is copied so the lambda can capture it by value.
        const bool byHotkey = c.byHotkey;
        const CheckOutResult r = checkOut([&sawDue, byHotkey](TfrmCheck* dlg) {
            // Registered before the hotkey or click that opens the amount dialog.
            whenModal([&sawDue](QWidget* w) {
                auto* je = qobject_cast<TfrmNewJe*>(w);
                ASSERT_NE(je, nullptr);
                EXPECT_EQ(je->windowTitle(), QStringLiteral("请输入金额"));
                EXPECT_EQ(je->btn1->text(), QStringLiteral("确定Enter"));
                EXPECT_EQ(je->btn5->text(), QStringLiteral("关闭ESC"));
                // The amount dialog shows the due, 100.00.
                sawDue = je->lblYsje->text() == QStringLiteral("100.00");
                je->edtInput->setText(QStringLiteral("120"));
                je->btn1->click();
            });
            // Both paths open the same amount dialog.
            if (byHotkey) {
                sendKey(dlg->edtCash, Qt::Key_F2);
            } else {
                dlg->menuButtons[0]->click();
            }
            // The confirm step closed the checkout once the bank card covered the due.
        });
        EXPECT_TRUE(sawDue);
        ASSERT_TRUE(r.saved);
        EXPECT_EQ(savedPayments(), QString::fromUtf8(c.payments));
        EXPECT_EQ(savedMaster("skje"), 120);
        EXPECT_EQ(savedMaster("zlje"), c.zlje);
        EXPECT_EQ(r.tipText, QString::fromUtf8(c.tip));
        EXPECT_TRUE(prompts.entries().isEmpty());
    }
}

// Hotkeys need exactly their modifiers; kinds other than cash and bank card take
// their amount through the amount dialog too.
TEST_F(CheckoutDialogTest, PaymentHotkeysWithExactModifiers)
{
    // Adds five kinds. QUAN needs Ctrl+F5. LQ has no hotkey. OLD is stopped, HIDE has btnflag 'F',
    // and NULL has a null stop flag; none of these three gets a button. QUAN and LQ are the only
    // added kinds with buttons.
    conn().exec(
        QStringLiteral("insert into sktype (skno, skname, xh, hotkey, shift, stopflag, jfflag, zlflag, "
                       "sysflag, btnflag) values "
                       "('QUAN', '购物券', 3, 'F5', 'Ctrl', 'F', 'T', 'T', 'F', 'T'), "
                       "('LQ', '礼券', 4, '', '', 'F', 'F', 'F', 'F', 'T'), "
                       "('OLD', '停用券', 5, 'F6', '', 'T', 'F', 'F', 'F', 'T'), "
                       "('HIDE', '不显示', 6, 'F7', '', 'F', 'F', 'F', 'F', 'F'), "
                       "('NULL', '未设停用', 7, 'F8', '', null, 'F', 'F', 'F', 'T')"));
    TestPrompter prompts;
    const CheckOutResult r = checkOut([](TfrmCheck* dlg) {
        QStringList captions;
        for (QPushButton* b : dlg->menuButtons) {
            captions << b->text();
        }
        // A caption adds the hotkey and its modifier in parentheses, for example "购物券(F5Ctrl)". A
        // kind without a hotkey shows only its name.
        EXPECT_EQ(captions, (QStringList{QStringLiteral("银行卡(F2)"), QStringLiteral("购物券(F5Ctrl)"),
                                         QStringLiteral("礼券")}));
        // Clicking a payment button leaves the focus in the cash box.
        for (QPushButton* b : dlg->menuButtons) {
            // Because the buttons never take focus, clicking one leaves focus in the cash box.
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->text().toStdString();
        }
        // A Qt key, its modifiers, and the button index expected for them; -1 means no kind
        // matches.
        struct Key {
            int qtKey;
            Qt::KeyboardModifiers mods;
            int index;
        };
        const Key keys[] = {
            {Qt::Key_F2, Qt::NoModifier, 0},
            {Qt::Key_F2, Qt::ShiftModifier, -1},
            {Qt::Key_F5, Qt::ControlModifier, 1},
            {Qt::Key_F5, Qt::NoModifier, -1},
            {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, -1},
            {Qt::Key_F6, Qt::NoModifier, -1},  // a stopped kind has no button
            {Qt::Key_F8, Qt::NoModifier, -1},  // nor one whose stop flag was never set
            {Qt::Key_5, Qt::NoModifier, -1},   // not a hotkey, though 礼券 has none either
        };
        for (const Key& k : keys) {
            // The key is turned into a virtual key, and the modifiers must match exactly. Shift+F2
            // and Ctrl+Shift+F5 find nothing, and LQ's empty hotkey matches no key.
            EXPECT_EQ(dlg->FindPaymentByKey(QtKeyToVK(k.qtKey, k.mods), k.mods), k.index)
                << k.qtKey << " " << k.mods;
        }
        // Ctrl+F5 opens the voucher's amount dialog. 120 covers the due, so the checkout closes
        // and saves.
        payByAmountDialog(QStringLiteral("120"),
                          [dlg] { sendKey(dlg->edtCash, Qt::Key_F5, Qt::ControlModifier); });
    });
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(savedPayments(), QStringLiteral("1 QUAN 120.0"));  // a voucher gives no change
    EXPECT_EQ(savedMaster("zlje"), 0);
}

// A return bill pre-fills the negative due; a free bill (gifts only) takes a cash row of 0.
TEST_F(CheckoutDialogTest, ReturnAndFreeBills)
{
    // Each case holds a label, a RetailBill member applied after adding A01, the expected
    // pre-filled box text, the expected payments, and the expected bala lssl value for A01.
    struct Case {
        const char* what;
        void (RetailBill::*make)();
        const char* box;
        const char* payments;
        double lssl;
    };
    // Returning A01, priced 60, pre-fills -60.00 and saves a cash row of -60. A gift bill
    // pre-fills 0.00 and still saves a cash row of 0.
    const Case cases[] = {
        {"return", &RetailBill::SetReturn, "-60.00", "1 CASH -60.0", -1},
        {"gift", &RetailBill::SetGift, "0.00", "1 CASH 0.0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"djm", "djd", "djsk", "bala"}) {
            conn().exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        }
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        (bill.get()->*c.make)();
        QString box;
        const CheckOutResult r = checkOut([&box](TfrmCheck* dlg) {
            box = dlg->edtCash->text();
            // The keypad Enter confirms just as Return does.
            sendKey(dlg->edtCash, Qt::Key_Enter);
        });
        EXPECT_EQ(box, QString::fromLatin1(c.box));
        ASSERT_TRUE(r.saved);
        EXPECT_EQ(savedPayments(), QString::fromUtf8(c.payments));
        EXPECT_EQ(conn().scalar(QStringLiteral("select lssl from bala where spno = 'A01'")).toDouble(),
                  c.lssl);
    }
}

// Choosing a member from the checkout reprices the bill; the due follows, and the
// finished sale shows the points it earned.
TEST_F(CheckoutDialogTest, MemberChosenInsideTheCheckoutChangesTheDue)
{
    TestPrompter prompts;
    int asked = 0;
    // This is the checkout's member picker. It sets the half-price member on the bill and returns
    // true to report that a member was chosen.
    auto selectMember = [this, &asked] {
        ++asked;
        bill->SetMember(BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("半价卡"), 5},
                        QStringLiteral("ZK"));
        return true;
    };
    const CheckOutResult r = checkOut(
        [](TfrmCheck* dlg) {
            EXPECT_TRUE(dlg->btnVip->isEnabled());
            EXPECT_EQ(dlg->btnVip->text(), QStringLiteral("刷会员(*)"));
            // '*' in the cash box opens the member picker and is not typed into the box.
            sendKey(dlg->edtCash, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
            // The bill is repriced from 100 to 50, and the box is refilled with the new due.
            EXPECT_EQ(dlg->lblYs->text(), QStringLiteral("50.00"));
            EXPECT_EQ(dlg->lblZl->text(), QStringLiteral("-50.00"));
            EXPECT_EQ(dlg->edtCash->text(), QStringLiteral("50.00"));
            EXPECT_TRUE(dlg->edtCash->text().indexOf(QLatin1Char('*')) < 0);
            sendKey(dlg->edtCash, Qt::Key_Return);
        },
        selectMember);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(savedMaster("hjje"), 50);
    EXPECT_EQ(savedMaster("skje"), 50);
    EXPECT_EQ(savedMaster("score"), 5);  // 50 / 10
    EXPECT_EQ(r.tipText, QStringLiteral("            应收：50.00  实收：50.00  找零：0.00"));
    // When a member is set, the title is updated to show the points this bill earned.
    EXPECT_TRUE(r.titleSet);
    EXPECT_EQ(r.titleText, QStringLiteral("本单积分：5  "));
    EXPECT_FALSE(bill->hasMember());  // the next bill starts without one
}

TEST_F(CheckoutDialogTest, CashAlreadyTakenCountsWhenTheMemberChangesTheDue)
{
    TestPrompter prompts;
    auto selectMember = [this] {
        bill->SetMember(BillMember{QStringLiteral("M1"), QStringLiteral("王五"), QStringLiteral("半价卡"), 5},
                        QStringLiteral("ZK"));
        return true;
    };
    const CheckOutResult r = checkOut(
        [](TfrmCheck* dlg) {
            // 30 in cash is taken before the member halves the due to 50.
            typeCash(dlg, QStringLiteral("30"));
            sendKey(dlg->edtCash, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
            EXPECT_EQ(dlg->lblYs->text(), QStringLiteral("50.00"));
            // Cash replaces the earlier cash row, so the box offers the whole cash amount.
            EXPECT_EQ(dlg->edtCash->text(), QStringLiteral("50.00"));
            sendKey(dlg->edtCash, Qt::Key_Return);
        },
        selectMember);
    ASSERT_TRUE(r.saved);
    // The earlier row of 30 does not survive; there is one cash row of 50.
    EXPECT_EQ(savedPayments(), QStringLiteral("1 CASH 50.0"));
}

// The member button and "*" follow the operator's right to the sale screen's
// member function.
TEST_F(CheckoutDialogTest, MemberChoiceNeedsTheRight)
{
    // Each pass logs in as operator '002' and resets the operator's rights. Menu 1102 with
    // function 2 grants the member choice; function 1 does not.
    for (bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        loginAs(QStringLiteral("002"), QStringLiteral("收银员"));
        conn().exec(QStringLiteral("delete from rolelist2"));
        if (granted) {
            conn().exec(
                QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values ('002', 1102, 2)"));
        } else {
            // Other functions of the screen do not give the member choice.
            conn().exec(
                QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values ('002', 1102, 1)"));
        }
        int asked = 0;
        bool enabled = false;
        checkOut(
            [&enabled](TfrmCheck* dlg) {
                enabled = dlg->btnVip->isEnabled();
                // Without the right, '*' does not call the picker, so `asked` stays 0.
                sendKey(dlg->edtCash, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
                // Escape from the cash box closes the checkout without saving.
                sendKey(dlg->edtCash, Qt::Key_Escape);
            },
            [&asked] {
                ++asked;
                // Returning false means no member was chosen.
                return false;
            });
        EXPECT_EQ(enabled, granted);
        EXPECT_EQ(asked, granted ? 1 : 0);
    }
}

// A bill with no lines is refused with an error prompt before any dialog opens. NoModal fails the
// test if a dialog does open.
TEST_F(CheckoutDialogTest, EmptyBillIsRefused)
{
    TestPrompter prompts;
    bill->NewDj();
    NoModal noModal;
    // CheckOut is called directly because no dialog is expected to need handling.
    const CheckOutResult r = CheckOut(*bill, nullptr, nullptr);
    EXPECT_FALSE(r.saved);
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("请输入分录"));
}

// A failed save shows its error, writes nothing and leaves the bill on the screen;
// the next attempt draws its ids afresh and succeeds.
TEST_F(CheckoutDialogTest, SaveFailureLeavesTheBillAndNothingWritten)
{
    // A master row with pid 5, of another type, already exists, so new ids must be drawn above it.
    conn().exec(QStringLiteral("insert into djm (pid, djtype) values (5, '101')"));
    TestPrompter prompts;
    // Every insert into djd throws, so the save fails partway through.
    conn().setExecHook([](const QString& sql) {
        if (sql.startsWith(QLatin1String("insert into \"djd\""))) {
            throw DbError(QStringLiteral("磁盘已满"), sql);
        }
    });
    CheckOutResult r = checkOut([](TfrmCheck* dlg) { typeCash(dlg, QStringLiteral("100")); });
    // The hook is removed so the second attempt and the checks below run normally.
    conn().setExecHook(nullptr);

    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.tipText.isEmpty());
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("保存失败(磁盘已满)"));
    // The one master row left is the one inserted beforehand; nothing of the retail bill remains.
    EXPECT_EQ(count("djm"), 1);
    EXPECT_EQ(count("djd") + count("djsk") + count("bala"), 0);
    // The bill number counter is not advanced by the failed save.
    EXPECT_EQ(
        conn().scalar(QStringLiteral("select coalesce(maxno, 0) from djparams where djtype = '203'")).toInt(),
        0);
    EXPECT_EQ(bill->qryD.recordCount(), 2);
    // FBusy is cleared, so the same bill can be checked out again.
    EXPECT_FALSE(bill->FBusy);

    // A row with pid 6 is added between the attempts, so the retry must take pid 7. This shows ids
    // are drawn when the save runs, not kept from the failed attempt.
    conn().exec(
        QStringLiteral("insert into djm (pid, djtype) values (6, '101')"));  // someone else saved meanwhile
    prompts.clear();
    r = checkOut([](TfrmCheck* dlg) { typeCash(dlg, QStringLiteral("100")); });
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(prompts.entries().isEmpty());
    EXPECT_EQ(conn().scalar(QStringLiteral("select pid from djm where djtype = '203'")).toInt(), 7);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from djd where pid = 7")).toInt(), 2);
}

TEST_F(CheckoutDialogTest, ReceiptIsPrintedAfterTheSave)
{
    // Print mode 1 prints a receipt after each save.
    WriteIniStr(QStringLiteral("Print"), QStringLiteral("Mode"), QStringLiteral("1"));
    // Printing is routed into PDF files in the test directory, and pdfText reads them back.
    PdfPrinters pdf(dir());
    TestPrompter prompts;
    const CheckOutResult r = checkOut([](TfrmCheck* dlg) { typeCash(dlg, QStringLiteral("150")); });
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(prompts.entries().isEmpty());
    ASSERT_EQ(pdf.files.size(), 1);
    const QString text = pdfText(pdf.files[0]);
    // The receipt lists both goods, quantity 2 with amount 100, the cash row of 100, and 150
    // received with 50 change.
    for (const char* want : {"衬衫", "长裤", "数量:2 金额:100.00", "现金:100.00", "收款:150.00 找零:50.00"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    }
    EXPECT_FALSE(bill->hasLines());
}

// A printer that fails after the save is reported; the bill stays saved and the
// screen moves on, so it cannot be checked out twice.
TEST_F(CheckoutDialogTest, PrintFailureAfterTheSaveIsReportedAndTheNextBillStarts)
{
    WriteIniStr(QStringLiteral("Print"), QStringLiteral("Mode"), QStringLiteral("1"));
    // The printers point into a folder that does not exist, so printing cannot start.
    PdfPrinters nowhere(file(QStringLiteral("missing/folder")));
    TestPrompter prompts;
    const CheckOutResult r = checkOut([](TfrmCheck* dlg) { typeCash(dlg, QStringLiteral("100")); });
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.tipText, QStringLiteral("            应收：100.00  实收：100.00  找零：0.00"));
    // The one error is the printing failure. The save stands: both lines are written and the next
    // bill is numbered.
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(prompts.entries()[0].text, QStringLiteral("无法开始打印"));
    EXPECT_EQ(count("djd"), 2);
    EXPECT_FALSE(bill->hasLines());
    EXPECT_EQ(bill->qryM.asString(QStringLiteral("djno")), QStringLiteral("LS000002"));
}

// The preview shows the bill with the payments entered so far; received and change
// of the master are not set yet.
TEST_F(CheckoutDialogTest, PreviewFromTheCheckout)
{
    PdfPrinters pdf(dir());
    TestPrompter prompts;
    QStringList shown;
    checkOut([&shown](TfrmCheck* dlg) {
        EXPECT_EQ(dlg->btnPreview->text(), QStringLiteral("打印预览(/)"));
        // A cash row of 30 is entered before '/' opens the preview.
        typeCash(dlg, QStringLiteral("30"));
        // Registered before the '/' key, which opens the modal preview.
        whenModal([&shown](QWidget* w) {
            auto* preview = qobject_cast<TfrmPreview*>(w);
            ASSERT_NE(preview, nullptr);
            shown = preview->lines();
            // Cancel closes the preview without printing.
            preview->btnCancel->click();
        });
        sendKey(dlg->edtCash, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
        EXPECT_TRUE(dlg->isVisible());
        // btnEsc closes the checkout without saving.
        dlg->btnEsc->click();
    });
    // The preview shows the cash row entered so far. Received and change are 0 because the
    // master's fields are set only by the save.
    EXPECT_TRUE(shown.contains(QStringLiteral("现金:30.00")));
    EXPECT_TRUE(shown.contains(QStringLiteral("收款:0.00 找零:0.00")));
    // A printer file path was chosen, but no file was written to it.
    EXPECT_TRUE(pdf.files.size() == 1);  // the printer was chosen, nothing printed
    EXPECT_FALSE(QFile::exists(pdf.files.value(0)));
    EXPECT_EQ(count("djm"), 0);
}

TEST_F(CheckoutDialogTest, CashBoxFocusKeyAndColour)
{
    checkOut([](TfrmCheck* dlg) {
        // The palette's base colour for a line edit is the reference for the colour after focus
        // out.
        const QColor normal = QApplication::palette(dlg->edtCash).color(QPalette::Base);
        // Focus events are sent directly so the colour change does not depend on real window
        // focus.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(dlg->edtCash, &in);
        EXPECT_EQ(dlg->edtCash->palette().color(QPalette::Base), QColor(0xA6, 0xCA, 0xF0));
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(dlg->edtCash, &out);
        EXPECT_EQ(dlg->edtCash->palette().color(QPalette::Base), normal);

        // Focus is moved away and the selection cleared, so the check after F1 proves that F1 both
        // focuses the box and selects all of its text.
        dlg->grid->setFocus();
        dlg->edtCash->deselect();
        sendKey(dlg->grid, Qt::Key_F1);
        EXPECT_EQ(dlg->focusWidget(), dlg->edtCash);
        EXPECT_EQ(dlg->edtCash->selectedText(), QStringLiteral("100.00"));
        // Closing the window cancels like Esc does: nothing is saved and the bill keeps its lines.
        dlg->close();  // the window's close button
    });
    EXPECT_EQ(count("djm"), 0);
    EXPECT_TRUE(bill->hasLines());
}

// Buttons page when the list is too short for all of them; every button can be
// reached.
TEST_F(CheckoutDialogTest, PaymentButtonsPage)
{
    // 14 added kinds plus the bank card make 15 buttons, ordered by xh 10 to 23.
    for (int i = 0; i < 14; ++i) {
        conn().exec(QStringLiteral("insert into sktype (skno, skname, xh, hotkey, shift, stopflag, btnflag) "
                                   "values (:no, :name, :xh, '', '', 'F', 'T')"),
                    {{QStringLiteral(":no"), QStringLiteral("K%1").arg(i)},
                     {QStringLiteral(":name"), QStringLiteral("券%1").arg(i)},
                     {QStringLiteral(":xh"), 10 + i}});
    }
    checkOut([](TfrmCheck* dlg) {
        // 3 buttons of 30 + 2 fit in 127 (plus the margins); 15 buttons need 5 pages.
        dlg->menu->listArea()->setFixedHeight(127 + 8);
        // Resizing and processing events apply the fixed height to the layout before the page size
        // is read.
        dlg->resize(dlg->width(), 700);
        QApplication::processEvents();
        ASSERT_EQ(dlg->menu->listArea()->height(), 135);
        ASSERT_EQ(dlg->menuButtons.size(), 15);
        // 15 buttons at 3 per page make 5 pages.
        EXPECT_EQ(dlg->menu->pageSize(), 3);
        EXPECT_EQ(dlg->menu->pageCount(), 5);
        // Returns the indices of the buttons shown on the current page.
        auto visible = [dlg] {
            QList<int> out;
            for (int i = 0; i < dlg->menuButtons.size(); ++i) {
                if (dlg->menuButtons[i]->isVisibleTo(dlg)) {
                    out << i;
                }
            }
            return out;
        };
        EXPECT_EQ(dlg->lblPage->text(), QStringLiteral("第1页/共5页"));
        EXPECT_TRUE(dlg->lblPage->isVisibleTo(dlg));
        // On the first page, Page Up is disabled.
        EXPECT_FALSE(dlg->btnPageUp->isEnabled());
        EXPECT_TRUE(dlg->btnPageDown->isEnabled());
        EXPECT_EQ(dlg->btnPageUp->text(), QStringLiteral("上页(Page Up )"));
        EXPECT_EQ(dlg->btnPageDown->text(), QStringLiteral("下页(PageDown)"));
        EXPECT_EQ(visible(), (QList<int>{0, 1, 2}));
        // PageDown pressed in the cash box turns the page.
        sendKey(dlg->edtCash, Qt::Key_PageDown);
        EXPECT_EQ(dlg->lblPage->text(), QStringLiteral("第2页/共5页"));
        EXPECT_EQ(visible(), (QList<int>{3, 4, 5}));
        // Five more presses from page 2 would go past page 5, so the last page holds.
        for (int i = 0; i < 5; ++i) {
            sendKey(dlg->edtCash, Qt::Key_PageDown);  // stops at the last page
        }
        EXPECT_EQ(dlg->lblPage->text(), QStringLiteral("第5页/共5页"));
        EXPECT_EQ(visible(), (QList<int>{12, 13, 14}));
        EXPECT_FALSE(dlg->btnPageDown->isEnabled());
        // The Page Up button goes back to page 4, which shows buttons 9 to 11.
        dlg->btnPageUp->click();
        EXPECT_EQ(visible(), (QList<int>{9, 10, 11}));

        // Tall enough for all: one page, no page panel.
        dlg->menu->listArea()->setFixedHeight(15 * 32 + 8);
        dlg->resize(dlg->width(), 900);
        QApplication::processEvents();
        ASSERT_EQ(dlg->menu->listArea()->height(), 15 * 32 + 8);
        EXPECT_EQ(dlg->menu->pageCount(), 1);
        EXPECT_FALSE(dlg->lblPage->isVisibleTo(dlg));
        EXPECT_EQ(visible().size(), 15);
        // Reject closes the checkout without saving.
        dlg->reject();
    });
}

}  // namespace
