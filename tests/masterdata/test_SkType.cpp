/*
 * Tests the payment-kind form and the hotkey clash check against a database. offered() lists the
 * kinds the checkout loads, and stored() reads one column of a stored kind. typeInto() and
 * choose() imitate a user by emitting the signals that Qt sends only on user input, which is what
 * the form reacts to. The tests cover which modifiers clash, what a new kind stores, and how
 * stopping, cancelling, the locked CASH row and deleting built-in or in-use kinds behave.
 */
#include "core/RecordSet.h"
#include "documents/Checkout.h"
#include "masterdata/PaymentKinds.h"
#include "masterdata/ui/TfrmSkType.h"

#include "support/Fixtures.h"
#include "support/TestPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SkTypeTest : public DbTest {
protected:
    QStringList offered()
    {
        QStringList out;
        CheckoutPayments pay;
        for (const PaymentKind& k : pay.LoadSkTypes(conn())) {
            out << k.skno;
        }
        return out;
    }
    QString stored(const QString& skno, const QString& field)
    {
        return conn().scalar(QStringLiteral("select %1 from sktype where skno = :s").arg(field),
                             {{QStringLiteral(":s"), skno}}).toString();
    }
    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        // setText() emits textChanged but never textEdited, so the edit signal is sent by hand.
        Q_EMIT e->textEdited(text);
    }
    static void choose(QComboBox* c, const QString& text)
    {
        // findText() gives -1 for text that is not in the list.
        const int i = c->findText(text);
        c->setCurrentIndex(i);
        // activated is sent only on user interaction, so it is emitted here after the index is
        // set.
        Q_EMIT c->activated(i);
    }
};

TEST_F(SkTypeTest, HotkeyClashesOnlyWithTheSameModifier)
{
    // A uses F5 with Ctrl, B uses F5 with a null modifier, and C uses F6 with ''. The cases show
    // that null and '' both count as no modifier.
    conn().exec(QStringLiteral("insert into sktype (skno, skname, hotkey, shift) values "
                               "('A', 'a', 'F5', 'Ctrl'), ('B', 'b', 'F5', null), ('C', 'c', 'F6', '')"));
    struct Case {
        const char* skno;
        const char* shift;
        const char* hotkey;
        bool used;
    } cases[] = {
        {"X", "", "F5", true},       // B has F5 with a null modifier
        {"X", "Ctrl", "F5", true},   // A
        {"X", "Alt", "F5", false},
        {"B", "", "F5", false},      // its own row does not count
        {"X", "", "F6", true},       // C's modifier is ''
        {"X", "", "", false},        // no hotkey never clashes
        {"X", "Ctrl", "F6", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHotkeyUsed(conn(), QString::fromUtf8(c.skno), QString::fromUtf8(c.shift),
                               QString::fromUtf8(c.hotkey)),
                  c.used)
            << c.skno << " " << c.shift << "+" << c.hotkey;
    }
}

TEST_F(SkTypeTest, NewKindStoredWithEveryFlagOfferedAndStoppedByItsBox)
{
    TestPrompter p;
    TfrmSkType f;
    f.btnAppend->click();
    EXPECT_FALSE(f.edtNo->isReadOnly());
    typeInto(f.edtNo, QStringLiteral("WX"));
    typeInto(f.edtName, QStringLiteral("微信"));
    choose(f.cboKey, QStringLiteral("F2"));  // BANK has F2 without a modifier
    // The save is refused on the clash and the row stays in Insert.
    f.btnSave->click();
    EXPECT_EQ(p.last(), QStringLiteral("快捷键定义重复"));
    EXPECT_EQ(f.qry()->state(), RecordSet::State::Insert);
    choose(f.cboShift, QStringLiteral("Ctrl"));
    // Ctrl+F2 is free, so the save adds no prompt and the entry count stays 1.
    f.btnSave->click();
    EXPECT_EQ(p.entries().size(), 1);
    // Once stored, the code can no longer be changed.
    EXPECT_TRUE(f.edtNo->isReadOnly());

    // Typing into a stored row keeps what was typed.
    f.edtName->setText(QStringLiteral("微信支付"));
    Q_EMIT f.edtName->textEdited(f.edtName->text());
    EXPECT_EQ(f.edtName->text(), QStringLiteral("微信支付"));
    EXPECT_EQ(f.qry()->state(), RecordSet::State::Edit);
    f.btnSave->click();
    EXPECT_EQ(stored(QStringLiteral("WX"), QStringLiteral("skname")), QStringLiteral("微信支付"));
    // Every flag defaults to F except btnflag, which is T. The new kind gets xh 11 and score 0.
    for (const auto& [field, value] : {std::pair{"stopflag", "F"}, {"jfflag", "F"}, {"zlflag", "F"},
                                        {"sysflag", "F"}, {"btnflag", "T"}, {"xh", "11"}, {"score", "0"},
                                        {"shift", "Ctrl"}, {"hotkey", "F2"}}) {
        EXPECT_EQ(stored(QStringLiteral("WX"), QString::fromUtf8(field)), QString::fromUtf8(value)) << field;
    }
    EXPECT_TRUE(offered().contains(QStringLiteral("WX")));

    // Clicking a box alone puts the row into Edit. Once stopped, the checkout no longer offers the
    // kind.
    f.chkStop->click();
    EXPECT_EQ(f.qry()->state(), RecordSet::State::Edit);
    f.btnSave->click();
    EXPECT_EQ(stored(QStringLiteral("WX"), QStringLiteral("stopflag")), QStringLiteral("T"));
    EXPECT_FALSE(offered().contains(QStringLiteral("WX")));

    // A click then 取消: the boxes show the stored flags again.
    f.chkJf->click();
    EXPECT_TRUE(f.chkJf->isChecked());
    f.btnCancel->click();
    EXPECT_FALSE(f.chkJf->isChecked());
    EXPECT_TRUE(f.chkStop->isChecked());
}

TEST_F(SkTypeTest, CashLocksItsKeysAndBuiltInKindsStay)
{
    TestPrompter p;
    TfrmSkType f;
    // On CASH the modifier, hotkey, change and stop controls are disabled, while the points box
    // stays enabled.
    ASSERT_TRUE(f.qry()->locate(QStringLiteral("skno"), QStringLiteral("CASH")));
    EXPECT_FALSE(f.cboShift->isEnabled());
    EXPECT_FALSE(f.cboKey->isEnabled());
    EXPECT_FALSE(f.chkZl->isEnabled());
    EXPECT_FALSE(f.chkStop->isEnabled());
    EXPECT_TRUE(f.chkJf->isEnabled());
    f.btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("系统默认，不允许删除！"));

    f.qry()->locate(QStringLiteral("skno"), QStringLiteral("BANK"));
    EXPECT_TRUE(f.cboKey->isEnabled());
    EXPECT_TRUE(f.chkStop->isEnabled());
    EXPECT_EQ(f.qry()->state(), RecordSet::State::Browse);  // showing a row edits nothing

    conn().exec(QStringLiteral("insert into sktype (skno, skname, sysflag) values ('GIFT', '礼券', 'F')"));
    conn().exec(QStringLiteral("insert into djsk2 (pid, xh, skno) values (1, 1, 'GIFT')"));
    // The form's list is refreshed so it sees the row inserted behind it.
    f.list().refresh();
    f.qry()->locate(QStringLiteral("skno"), QStringLiteral("GIFT"));
    f.btnDel->click();
    EXPECT_EQ(p.last(), QStringLiteral("正在使用，不允许删除！"));
    // The refused delete leaves GIFT stored.
    EXPECT_EQ(stored(QStringLiteral("GIFT"), QStringLiteral("skname")), QStringLiteral("礼券"));
}

}  // namespace
