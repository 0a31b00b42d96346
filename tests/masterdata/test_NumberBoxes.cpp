/*
 * Checks the shared number input helpers and the forms built on them, with the default locale set
 * to Chinese for each test. setNumberInput filters keys per NumberKind, numberInputError reads the
 * text and names the box in its message, and refuseNumberInput shows that message. The later tests
 * type real keys into the member type, payment kind, member and adjustment dialogs and compare the
 * stored value with what the box shows. typeKeys sends each keystroke through the box's filter,
 * while typeText sets whole codes and names and signals them as edits.
 */
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberAdj.h"
#include "masterdata/ui/TfrmMemberMdy.h"
#include "masterdata/ui/TfrmMemberType.h"
#include "masterdata/ui/TfrmSkType.h"
#include "widgets/NumberEdit.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/MemberDialog.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

// The number boxes are made and typed into as on a Chinese system, where a
// comma is the group separator of the locale.
class NumberBoxesTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Keeps the default locale so TearDown can restore it and the Chinese locale set here does
        // not reach other tests.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        LoggedInTest::TearDown();
    }

    // Empties the box and types the keys one by one, as a user does.
    static void typeKeys(QLineEdit* e, const char* keys)
    {
        // Focus, select all and one Backspace empty the box through the keyboard, so an empty key
        // string leaves the box empty.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(keys));
    }
    static void typeText(QLineEdit* e, const QString& text)
    {
        // setText does not emit textEdited, so it is emitted by hand for forms that react to
        // edits.
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }

    QLocale m_locale;
};

// The rule of every number box: a key that is no digit, minus or decimal point
// is refused where it is typed, a pasted text holding one is refused whole.
TEST_F(NumberBoxesTest, KeysOtherThanDigitsSignAndPointAreRefused)
{
    // Each case gives the kind, the whole-number flag, the keys typed and the text expected.
    // Commas are dropped (1,000 shows 1000, 0,9 shows 09). Money stops at two decimals and
    // UnitPrice at four. The e of -1.5e3 is dropped while the 3 after it is kept, and a
    // whole-number box drops the point of 1.5.
    const struct {
        NumberKind kind;
        bool whole;
        const char* keys;
        const char* shown;
    } cases[] = {
        {NumberKind::Money, false, "1,000", "1000"},    {NumberKind::Money, false, "0,9", "09"},
        {NumberKind::Money, false, "12.345", "12.34"},  {NumberKind::UnitPrice, false, "0.33333", "0.3333"},
        {NumberKind::Points, false, "-1.5e3", "-1.53"}, {NumberKind::Quantity, true, "1.5", "15"},
        {NumberKind::Quantity, true, "-7", "-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QLineEdit e;
        setNumberInput(&e, c.kind, c.whole);
        typeKeys(&e, c.keys);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown));
    }
    QLineEdit e;
    setNumberInput(&e, NumberKind::Money);
    e.setText(QStringLiteral("5"));
    // A paste holding a comma is refused whole: the selected 5 stays instead of becoming 1000.
    QApplication::clipboard()->setText(QStringLiteral("1,000"));
    e.selectAll();
    e.paste();
    EXPECT_EQ(e.text(), QStringLiteral("5"));
}

TEST_F(NumberBoxesTest, ATextThatIsNoNumberIsNamedInTheRefusal)
{
    // Empty text gives no error, and 12. and -.5 read as numbers, but a sign or point with no
    // digit does not. The 13-digit text reads as a number and is then refused by the Money range.
    const struct {
        NumberKind kind;
        const char* text;
        const char* error;  // empty: read well
    } cases[] = {
        {NumberKind::Money, "", ""},
        {NumberKind::Money, "-", "现金不是有效的数值"},
        {NumberKind::Money, ".", "现金不是有效的数值"},
        {NumberKind::Money, "-.", "现金不是有效的数值"},
        {NumberKind::Money, "12.", ""},
        {NumberKind::Money, "-.5", ""},
        {NumberKind::Money, "6921003000014", "现金超出范围，必须在-9999999.99到9999999.99之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit e;
        setNumberInput(&e, c.kind);
        e.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(numberInputError(&e, c.kind, QStringLiteral("现金")), QString::fromUtf8(c.error));
    }
    TestPrompter p;
    QLineEdit e;
    // Shown and active so the refusal can leave the box's text selected.
    showActive(&e);
    e.setText(QStringLiteral("-"));
    // true means refused: an Information message names the box and the whole text is selected for
    // retyping. A valid 7.5 returns false.
    EXPECT_TRUE(refuseNumberInput(&e, NumberKind::Money, QStringLiteral("现金")));
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("现金不是有效的数值")});
    EXPECT_EQ(p.entries().first().icon, MsgIcon::Information);
    EXPECT_EQ(e.selectedText(), QStringLiteral("-"));
    e.setText(QStringLiteral("7.5"));
    EXPECT_FALSE(refuseNumberInput(&e, NumberKind::Money, QStringLiteral("现金")));
}

// The member type and payment kind dialogs: a new row with one number typed; it
// is stored as the box shows it, or the save is refused naming the box and
// nothing is stored.
TEST_F(NumberBoxesTest, ListEditBoxesStoreWhatTheyShowOrRefuseTheSave)
{
    enum Form { MemberType, PayKind };
    // Traced refusals: 0,9 shows 09, which is refused by the 0-1 range rather than for its comma.
    // 1.5 in the whole-number xh box shows and stores 15. 123456 is past the xh range of -99999 to
    // 99999.
    const struct {
        Form form;
        const char* box;
        const char* keys;
        const char* shown;
        const char* message;  // empty: saved
        const char* column;
        const char* stored;
    } cases[] = {
        {MemberType, "edtZkd", "0,9", "09", "商品折扣必须在0-1之间", "zkd", nullptr},
        {MemberType, "edtZkd", "1.2", "1.2", "商品折扣必须在0-1之间", "zkd", nullptr},
        {MemberType, "edtZkd", "", "", "商品折扣不能为空", "zkd", nullptr},
        {MemberType, "edtZkd", "-", "-", "商品折扣不是有效的数值", "zkd", nullptr},
        {MemberType, "edtZkd", "0.85", "0.85", "", "zkd", "0.85"},
        {MemberType, "edtJfrate", "1,000", "1000", "", "jfrate", "1000"},
        {MemberType, "edtJfrate", ".", ".", "消费积分不是有效的数值", "jfrate", nullptr},
        {PayKind, "edtXh", "1,000", "1000", "", "xh", "1000"},
        {PayKind, "edtXh", "1.5", "15", "", "xh", "15"},
        {PayKind, "edtXh", "-", "-", "排序号不是有效的数值", "xh", nullptr},
        {PayKind, "edtXh", "123456", "123456", "排序号超出范围，必须在-99999到99999之间", "xh", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.keys);
        TestPrompter p;
        const QString code = QStringLiteral("N%1").arg(++n);
        // A new form for each case, so each starts from a fresh pending row.
        std::unique_ptr<TfrmListEditDialog> f;
        if (c.form == MemberType) {
            f = std::make_unique<TfrmMemberType>();
        } else {
            f = std::make_unique<TfrmSkType>();
        }
        showActive(f.get());
        // Codes N1, N2 and so on keep the stored rows from colliding across cases.
        f->btnAppend->click();
        typeText(child<QLineEdit>(f.get(), QStringLiteral("edtNo")), code);
        typeText(child<QLineEdit>(f.get(), QStringLiteral("edtName")), QStringLiteral("新的"));
        auto* box = child<QLineEdit>(f.get(), QString::fromLatin1(c.box));
        typeKeys(box, c.keys);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        f->btnSave->click();
        const QString sql = c.form == MemberType
                                ? QStringLiteral("select %1 from membertype where typeno = :c")
                                : QStringLiteral("select %1 from sktype where skno = :c");
        const QVariant stored =
            conn().scalar(sql.arg(QString::fromLatin1(c.column)), {{QStringLiteral(":c"), code}});
        // An empty message marks a case that must save silently. Otherwise exactly one message is
        // shown, the row stays in insert state and nothing reaches the table.
        if (*c.message == '\0') {
            EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
            EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored));
        } else {
            EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(f->qry()->state(), RecordSet::State::Insert);
            EXPECT_FALSE(stored.isValid()) << "no row stored";
            // Drops the pending row before the form goes out of scope.
            f->qry()->cancel();
        }
    }
}

TEST_F(NumberBoxesTest, MemberOpeningPointsAreStoredAsShownOrRefused)
{
    conn().exec(
        QStringLiteral("insert into membertype (typeno, typename, zktype, zkd, jftype) values "
                       "('01', '金卡', 'ZK', 0.9, 'JE')"));
    const struct {
        const char* keys;
        const char* shown;
        const char* message;  // empty: saved
        double stored;
    } cases[] = {
        {"1,000", "1000", "", 1000},
        {"12.5", "12.5", "", 12.5},
        {"", "", "", 0},  // an empty box is no opening points
        {"-", "-", "初始积分不是有效的数值", 0},
    };
    // One dialog serves every case, each with a new card number from Q1 to Q4.
    AddMemberDialog add;
    TfrmMemberMdy& dlg = add.dlg;
    showActive(&dlg);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TestPrompter p;
        const QString no = QStringLiteral("Q%1").arg(++n);
        dlg.edtNo->setText(no);
        dlg.edtName->setText(QStringLiteral("会员") + no);
        // Sets the type pick directly, without opening the picker.
        dlg.edtType->setPick(QStringLiteral("01"), QStringLiteral("金卡"));
        typeKeys(dlg.edtQcScore, c.keys);
        EXPECT_EQ(dlg.edtQcScore->text(), QString::fromLatin1(c.shown));
        dlg.btnSaveClick();
        Query q(conn());
        q.exec(QStringLiteral("select qcscore from member where membercode = :no"),
               {{QStringLiteral(":no"), no}});
        if (*c.message == '\0') {
            EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
            ASSERT_TRUE(q.next());
            // An empty box stores 0 opening points.
            EXPECT_EQ(q.num(QStringLiteral("qcscore")), c.stored);
        } else {
            EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.message)});
            // After the refusal, focus is back on the opening points box.
            EXPECT_EQ(QApplication::focusWidget(), dlg.edtQcScore);
            EXPECT_FALSE(q.next()) << "no member stored";
        }
    }
}

TEST_F(NumberBoxesTest, PointsAdjustmentTakesNoGroupSeparator)
{
    TestPrompter p;
    TfrmMemberAdj dlg;
    showActive(&dlg);
    // The adjustment box drops the comma like the others, and OK takes 1000 into AdScore without a
    // prompt.
    typeKeys(dlg.edtInput, "1,000");
    EXPECT_EQ(dlg.edtInput->text(), QStringLiteral("1000"));
    dlg.btn1->click();
    EXPECT_TRUE(p.entries().isEmpty()) << p.last().toStdString();
    EXPECT_EQ(dlg.AdScore, 1000);
}

}  // namespace
