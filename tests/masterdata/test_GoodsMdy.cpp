/*
 * Tests TfrmGoodsMdy, the dialog that adds or modifies one style number together with its colour
 * and size rows. Each test sets the dialog's Mode (1 to add, 2 to modify) and OldModal through
 * open() and shows it. It then types into header fields and grid cells as a user would and saves
 * through btnSaveClick. Cells are filled through typeInto, which commits each cell by moving to
 * the next column, so colour and size lookup and goods code composing run as they do for a user.
 * Results are read from the style.tmp rows, the recorded prompts and counts of stored goods rows.
 */
#include "masterdata/ui/TfrmGoodsMdy.h"
#include "masterdata/ui/TfrmSelColor.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/PickerDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

class GoodsMdyTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Colours 01 and 02 and sizes M and L are used by the tests below and come from here; only
        // colour 03 is added in a test.
        addColorsAndSizes();
        run("insert into goodstype (typeno, typename) values ('01', '男装')");
        run("insert into brand (brandno, brandname) values ('B1', '自有')");
        // One dialog per test; it is shown only in open(), after Mode and OldModal are set.
        dlg = std::make_unique<TfrmGoodsMdy>(conn());
    }

    void run(const char* sql) { conn().exec(u(sql)); }
    int count(const char* sql) { return conn().scalar(u(sql)).toInt(); }

    void open(int mode, const QString& oldModal = QString())
    {
        // Mode and OldModal must be set before showing: in modify mode the rows of OldModal are
        // already in style.tmp once showActive returns.
        dlg->Mode = mode;
        dlg->OldModal = oldModal;
        showActive(dlg.get());
    }

    void fillHeader(const char* modal)
    {
        dlg->edtModal->setText(u(modal));
        dlg->edtName->setText(u("衬衫"));
        dlg->edtType->setPick(QStringLiteral("01"), u("男装"));
    }

    // Types a text into a cell of the grid and leaves the cell for the next one.
    void typeInto(int row, int col, const QString& text)
    {
        DbGrid* g = dlg->grid;
        g->setFocus();
        g->setCurrentIndex(g->gridModel()->index(row, col));
        g->edit(g->currentIndex());
        QLineEdit* editor = nullptr;
        // Editors from earlier cells may linger hidden in the viewport, so the last visible line
        // edit is taken as the one just opened.
        for (QLineEdit* le : g->viewport()->findChildren<QLineEdit*>()) {
            if (le->isVisible()) {
                editor = le;
            }
        }
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Moving the current index to the next column commits the text, which runs the cell's
        // lookup: resolving a colour or size, prompting, or composing the code.
        g->setCurrentIndex(g->gridModel()->index(row, col + 1));
    }

    void addRow(const char* color, const char* size)
    {
        // btnDAddClick appends a row and makes it current, so recNo gives the row to type into.
        dlg->btnDAddClick();
        const int row = dlg->style.tmp.recNo();
        typeInto(row, 0, u(color));
        typeInto(row, 1, u(size));
    }

    // Reads the record set behind the grid, not the cell's shown text.
    QString cell(int row, const char* field) { return dlg->style.tmp.valueAt(row, QString::fromLatin1(field)).toString(); }

    TestPrompter prompts;
    std::unique_ptr<TfrmGoodsMdy> dlg;
};

TEST_F(GoodsMdyTest, ShowsTheRulesAndCapsTheHeader)
{
    open(1);
    EXPECT_EQ(dlg->lblSpno->text(), u("商品编码：款号+颜色+尺码"));
    EXPECT_EQ(dlg->lblBarcode->text(), u("商品条码：手动输入"));
    // These limits cap what can be typed in the header fields.
    EXPECT_EQ(dlg->edtModal->maxLength(), 60);
    EXPECT_EQ(dlg->edtSpdw->maxLength(), 10);
    EXPECT_EQ(dlg->edtHlpcode->maxLength(), 20);
    QStringList seasons;
    for (int i = 0; i < dlg->cboSeason->count(); ++i) {
        seasons << dlg->cboSeason->itemText(i);
    }
    EXPECT_EQ(seasons, (QStringList{"", u("春"), u("夏"), u("秋"), u("冬")}));
    EXPECT_EQ(dlg->btnSave->text(), u("保存(&S)"));
    EXPECT_EQ(dlg->btnClose->text(), u("关闭(&E)"));
    EXPECT_EQ(dlg->grid->column(0).hint, u("按F2选择"));
}

TEST_F(GoodsMdyTest, EnterWalksTheHeaderFromTheSeasonToThePrices)
{
    open(1);
    dlg->edtModal->setFocus();
    sendKey(dlg->edtModal, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg->edtName);
    QWidget* order[] = {dlg->cboSeason, dlg->edtMarkprice, dlg->edtInprice, dlg->edtLsprice, dlg->edtVipprice,
                        dlg->edtScore};
    dlg->cboSeason->setFocus();
    // Stops one short of the end, since the last field has no successor to check.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        sendKey(order[i], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]) << i;
    }
}

TEST_F(GoodsMdyTest, HeaderChecksComeInOrderAndFocusTheField)
{
    open(1);
    const struct {
        std::function<void()> fill;
        const char* message;
        QWidget* focus;
    } steps[] = {
        {[] {}, "款号不能为空", dlg->edtModal},
        {[this] { dlg->edtModal->setText(QStringLiteral("A01")); }, "商品名称不能为空", dlg->edtName},
        {[this] { dlg->edtName->setText(u("衬衫")); }, "商品类别不能为空", dlg->edtType},
        {[this] { dlg->edtType->setPick(QStringLiteral("01"), u("男装")); }, "商品编码信息不能为空", nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.message);
        s.fill();
        prompts.clear();
        dlg->btnSaveClick();
        ASSERT_EQ(prompts.entries().size(), 1);
        EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
        EXPECT_EQ(prompts.entries()[0].caption, u("提示"));
        EXPECT_EQ(prompts.last(), u(s.message));
        if (s.focus != nullptr) {
            EXPECT_EQ(QApplication::focusWidget(), s.focus);
        }
    }
    // A new row nobody typed in counts as no row.
    dlg->btnDAddClick();
    prompts.clear();
    dlg->btnSaveClick();
    EXPECT_EQ(prompts.last(), u("商品编码信息不能为空"));
    EXPECT_EQ(count("select count(*) from goods"), 0);
}

TEST_F(GoodsMdyTest, AddModeSavesAndClearsForTheNextStyle)
{
    open(1);
    fillHeader("A01");
    dlg->edtBrand->setPick(QStringLiteral("B1"), u("自有"));
    dlg->cboSeason->setCurrentIndex(2);
    dlg->edtLsprice->setText(QStringLiteral("99.5"));
    dlg->edtSpdw->setText(u("件"));
    // "黑" matches only colour 01 here, so the row composes A01 + 01 + M = "A0101M".
    addRow("黑", "M");
    addRow("02", "L");
    EXPECT_EQ(cell(0, "spno"), QStringLiteral("A0101M"));
    EXPECT_EQ(cell(1, "spno"), QStringLiteral("A0102L"));
    dlg->btnSaveClick();
    EXPECT_TRUE(prompts.entries().isEmpty()) << prompts.last().toStdString();
    EXPECT_EQ(count("select count(*) from goods where spmodal='A01' and lsprice=99.5 and brandno='B1' and "
                    "season='夏' and spdw='件' and typeno='01'"),
              2);

    // In add mode the dialog stays open after saving and clears for the next style.
    EXPECT_TRUE(dlg->isVisible());
    for (QLineEdit* e : {dlg->edtModal, dlg->edtName, dlg->edtSpdw, dlg->edtHlpcode}) {
        EXPECT_TRUE(e->text().isEmpty());
    }
    for (QLineEdit* e : {dlg->edtInprice, dlg->edtMarkprice, dlg->edtLsprice, dlg->edtVipprice, dlg->edtScore}) {
        // Prices and score reset to "0", not to empty.
        EXPECT_EQ(e->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(dlg->style.tmp.recordCount(), 0);
    // Category, brand and season are kept for the next style, and focus returns to the style
    // number.
    EXPECT_EQ(dlg->edtType->text(), u("[01]男装"));
    EXPECT_EQ(dlg->edtBrand->text(), u("[B1]自有"));
    EXPECT_EQ(dlg->cboSeason->currentText(), u("夏"));
    EXPECT_EQ(QApplication::focusWidget(), dlg->edtModal);
}

TEST_F(GoodsMdyTest, TypedColourNoneOneOrSeveral)
{
    run("insert into colors (colorno, colorname) values ('03', '黑灰')");
    open(1);
    fillHeader("A01");
    dlg->btnDAddClick();
    // An exact colour code resolves directly to its name.
    typeInto(0, 0, QStringLiteral("01"));
    EXPECT_EQ(cell(0, "colorname"), u("黑色"));
    EXPECT_EQ(cell(0, "colorno"), QStringLiteral("01"));

    // None: refused through the application-wide handler, the cell unchanged.
    typeInto(0, 0, u("红"));
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].caption, u("错误"));
    EXPECT_EQ(prompts.last(), u("颜色不存在"));
    EXPECT_EQ(cell(0, "colorno"), QStringLiteral("01"));

    // Several: the picker opens on the typed text; Cancel changes nothing, OK takes the choice.
    QString preset;
    whenModal([&](QWidget* w) {
        auto* sel = qobject_cast<TfrmSelColor*>(w);
        ASSERT_NE(sel, nullptr);
        preset = sel->edt->text();
        sel->reject();
    });
    // With colour 03 "黑灰" added, "黑" matches two colours, so the picker opens preset with the
    // typed text.
    typeInto(0, 0, u("黑"));
    EXPECT_EQ(preset, u("黑"));
    EXPECT_EQ(cell(0, "colorno"), QStringLiteral("01"));
    whenModal([&](QWidget* w) {
        auto* sel = qobject_cast<TfrmSelColor*>(w);
        ASSERT_NE(sel, nullptr);
        sel->qry->locate(QStringLiteral("colorno"), QStringLiteral("03"));
        sel->btnOkClick();
    });
    typeInto(0, 0, u("黑"));
    EXPECT_EQ(cell(0, "colorno"), QStringLiteral("03"));
    EXPECT_EQ(cell(0, "colorname"), u("黑灰"));
    // No size is set yet, so the code is only style plus colour: "A01" + "03".
    EXPECT_EQ(cell(0, "spno"), QStringLiteral("A0103"));

    // Sizes alike; an empty text clears code and name.
    typeInto(0, 1, u("无此尺码"));
    EXPECT_EQ(prompts.last(), u("尺码不存在"));
    typeInto(0, 1, QStringLiteral("L"));
    EXPECT_EQ(cell(0, "spno"), QStringLiteral("A0103L"));
    // Clearing the colour drops its part from the code, which leaves "A01" + "L".
    typeInto(0, 0, QString());
    EXPECT_EQ(cell(0, "colorno"), QString());
    EXPECT_EQ(cell(0, "colorname"), QString());
    EXPECT_EQ(cell(0, "spno"), QStringLiteral("A01L"));
}

TEST_F(GoodsMdyTest, EmptyTypedGoodsCodeKeepsTheRecordInEdit)
{
    GoodsCodeRule typed;
    // With the goods code rule set to typed, length 6 and default parts, codes are not composed,
    // so the row's code stays empty.
    SetCodeRule(conn(), QStringLiteral("SPNO"), GoodsCodeRule::Typed, 6, typed.parts);
    open(1);
    fillHeader("A01");
    addRow("01", "M");
    prompts.clear();
    dlg->btnSaveClick();
    ASSERT_EQ(prompts.entries().size(), 1) << "one notice, no error box after it";
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last(), u("商品编码不能为空"));
    // The refusal leaves the record set editing, so the user can type the code and save again.
    EXPECT_NE(dlg->style.tmp.state(), RecordSet::State::Browse);
    EXPECT_EQ(count("select count(*) from goods"), 0);
}

TEST_F(GoodsMdyTest, FailedSaveShowsTheReasonAndKeepsTheRecords)
{
    open(1);
    fillHeader("A01");
    addRow("01", "M");
    // Two rows with colour 01 and size M compose the same code "A0101M".
    addRow("01", "M");
    dlg->btnSaveClick();
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries()[0].icon, MsgIcon::Error);
    EXPECT_EQ(prompts.entries()[0].caption, u("错误"));
    EXPECT_EQ(prompts.last(), u("保存错误(商品编码：A0101M已存在,保存失败)"));
    EXPECT_EQ(dlg->style.tmp.recordCount(), 2);
    EXPECT_EQ(dlg->edtModal->text(), QStringLiteral("A01"));
    // The first row is not stored either; after the failure nothing of the style is in goods,
    // while the dialog keeps both rows and the header.
    EXPECT_EQ(count("select count(*) from goods"), 0);
}

// A style number long enough that the composed code passes the code's length
// is refused when the colour or size that makes it too long is chosen: the
// code is never cut, so two sizes can never end up with one code.
TEST_F(GoodsMdyTest, ACodeComposedTooLongIsRefusedWhenItIsComposed)
{
    open(1);
    // 18 characters plus colour "01" give exactly 20, the maximum; each size then adds a 21st.
    fillHeader("ABCDEFGHIJKLMNOPQR");  // 18 characters: with a colour, 20
    for (const char* size : {"M", "L"}) {
        addRow("01", size);
        const int row = dlg->style.tmp.recNo();
        // Enter walks on through the code cells.
        typeInto(row, 2, cell(row, "spno"));
        typeInto(row, 3, cell(row, "barcode"));
    }
    // One refusal per size, each naming the full code it would have composed.
    ASSERT_EQ(prompts.entries().size(), 2);
    EXPECT_EQ(prompts.entries()[0].text, u("组成的商品编码太长（ABCDEFGHIJKLMNOPQR01M），最多 20 个字符"));
    EXPECT_EQ(prompts.entries()[1].text, u("组成的商品编码太长（ABCDEFGHIJKLMNOPQR01L），最多 20 个字符"));
    // The refused size is not kept, so neither row has a size.
    EXPECT_EQ(QStringList({cell(0, "sizeno"), cell(1, "sizeno")}), QStringList({"", ""}));
    // With a shorter style number the sizes are taken, each to its own code.
    dlg->edtModal->setText(QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    typeInto(0, 1, QStringLiteral("M"));
    typeInto(1, 1, QStringLiteral("L"));
    EXPECT_EQ(QStringList({cell(0, "spno"), cell(1, "spno")}),
              QStringList({"ABCDEFGHIJKLMNOPQ01M", "ABCDEFGHIJKLMNOPQ01L"}));
}

TEST_F(GoodsMdyTest, ModifyLoadsTheStyleAndClosesWithOkOnceSaved)
{
    // The second row is stored under category 02, so the check after saving shows that the
    // header's category is written to every row of the style.
    run("insert into goods (spno, spmodal, spname, typeno, colorno, sizeno, lsprice) values "
        "('A0101M', 'A01', '衬衫', '01', '01', 'M', 80), ('A0101L', 'A01', '衬衫', '02', '01', 'L', 80)");
    open(2, QStringLiteral("A01"));
    ASSERT_EQ(dlg->style.tmp.recordCount(), 2);
    EXPECT_EQ(cell(0, "colorname"), u("黑色"));
    EXPECT_EQ(cell(1, "sizename"), u("中号"));
    fillHeader("A01");
    dlg->edtLsprice->setText(QStringLiteral("90"));
    dlg->btnSaveClick();
    EXPECT_TRUE(prompts.entries().isEmpty()) << prompts.last().toStdString();
    // Modify closes with Accepted once saved, unlike add, which stays open.
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from goods where lsprice=90 and typeno='01'"), 2);
}

// The category and brand stored are the codes picked, brackets in them or not.
TEST_F(GoodsMdyTest, PickedCategoryAndBrandCodesAreStoredAsPicked)
{
    // Codes holding a bracket would make the shown "[code]name" text ambiguous; the stored value
    // must be the picked code itself.
    const char* codes[] = {"0]", "[1"};
    for (const char* code : codes) {
        conn().exec(QStringLiteral("insert into goodstype (typeno, typename) values (:c, '类')"),
                    {{QStringLiteral(":c"), u(code)}});
        conn().exec(QStringLiteral("insert into brand (brandno, brandname) values (:c, '牌')"),
                    {{QStringLiteral(":c"), u(code)}});
    }
    open(1);
    int n = 0;
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        // A distinct style number per pass lets the query find only that pass's row.
        const QString modal = QStringLiteral("S%1").arg(++n);
        dlg->edtModal->setText(modal);
        dlg->edtName->setText(u("衬衫"));
        // Arranges for the picker that opens next to choose the tree node with this code; pick()
        // then opens it.
        pickTreeNodeWhenShown(u(code));
        dlg->edtType->pick();
        pickTreeNodeWhenShown(u(code));
        dlg->edtBrand->pick();
        addRow("01", "M");
        prompts.clear();
        dlg->btnSaveClick();
        EXPECT_TRUE(prompts.entries().isEmpty()) << prompts.last().toStdString();
        Query q(conn());
        q.exec(QStringLiteral("select typeno, brandno from goods where spmodal = :m"),
               {{QStringLiteral(":m"), modal}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str(QStringLiteral("typeno")), u(code));
        EXPECT_EQ(q.str(QStringLiteral("brandno")), u(code));
    }
}

// The purchase price takes four decimals as typed and is stored with them; a
// price that cannot be read is refused naming it, never stored as 0.
TEST_F(GoodsMdyTest, PurchasePriceKeepsFourDecimalsOrIsRefused)
{
    const struct {
        const char* keys;
        const char* shown;
        const char* message;  // empty: saved
    } cases[] = {
        {"0.33335", "0.3333", ""},
        {"-", "-", "进货单价不是有效的数值"},
    };
    open(1);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const QString modal = QStringLiteral("P%1").arg(++n);
        fillHeader(modal.toLatin1().constData());
        addRow("01", "M");
        dlg->edtInprice->setFocus();
        dlg->edtInprice->selectAll();
        QTest::keyClicks(dlg->edtInprice, QString::fromLatin1(c.keys));
        EXPECT_EQ(dlg->edtInprice->text(), QString::fromLatin1(c.shown));
        prompts.clear();
        dlg->btnSaveClick();
        Query q(conn());
        q.exec(QStringLiteral("select inprice from goods where spmodal = :m"),
               {{QStringLiteral(":m"), modal}});
        // An empty message marks a case that must save.
        if (*c.message == '\0') {
            EXPECT_TRUE(prompts.entries().isEmpty()) << prompts.last().toStdString();
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.num(QStringLiteral("inprice")), 0.3333);
        } else {
            EXPECT_EQ(prompts.texts(), QStringList{u(c.message)});
            EXPECT_EQ(QApplication::focusWidget(), dlg->edtInprice);
            EXPECT_FALSE(q.next());
        }
    }
}

}  // namespace
