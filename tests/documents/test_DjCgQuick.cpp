/*
 * Drives the two quick-entry tabs of TfrmDjCg. The matrix tab on grid1 turns a style's colour rows
 * and per-size quantities into goods and lines, and the single-goods tab adds one item through
 * btnAdd2. Each test opens a form that has already started a document, fills look-up fields with
 * typeAndLeave so their checks run when the focus leaves, and inspects quick.tmp(), the lines in
 * dj.qryD and the goods table. SetUp adds the sizes, size group, categories, colour and goods
 * these look-ups resolve against.
 */
#include "documents/ui/TfrmDjCg.h"

#include "core/DbProc.h"
#include "masterdata/ui/TfrmSelColor.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"

#include "support/DjFixture.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// The receipt page with its quick entry tabs. Style T100 exists in red M and
// blue L; category 0101 has the size group S, M, L.
class DjCgQuickTest : public DjFixture {
protected:
    void SetUp() override
    {
        // 0101 links to size group 1, the only group inserted here. The two T100 goods share
        // style, name, category 0101, season and price 30, and differ in colour and size.
        DjFixture::SetUp();
        conn().exec(
            QStringLiteral("insert into sizes (sizeno, sizename) values ('S', '小号'), ('XL', '特大')"));
        conn().exec(QStringLiteral("insert into sizegroup (pid, f1, f2, f3) values (1, 'S', 'M', 'L')"));
        conn().exec(
            QStringLiteral("insert into goodstype (typeno, typename, groupid) values "
                           "('01', '男装', 0), ('0101', '衬衫', 1), ('0102', '配件', 0)"));
        conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('03', '黑灰')"));
        conn().exec(
            QStringLiteral("insert into goods (spno, barcode, spmodal, colorno, sizeno, spname, typeno, "
                           "season, inprice) values "
                           "('T10001M', '', 'T100', '01', 'M', '男衬衫', '0101', '夏', 30), "
                           "('T10002L', '', 'T100', '02', 'L', '男衬衫', '0101', '夏', 30)"));
    }

    void TearDown() override
    {
        // The form is destroyed before the fixture tears down, so it never outlives what
        // DjFixture::TearDown releases.
        form.reset();
        DjFixture::TearDown();
    }

    // Each call replaces the form and starts a new document, so the quick tabs accept input.
    TfrmDjCg* open()
    {
        form = std::make_unique<TfrmDjCg>();
        form->resize(1000, 700);
        showActive(form.get());
        form->btnAppendClick();
        return form.get();
    }

    // Types into a look-up field and leaves it, as the user would with Tab.
    void typeAndLeave(QLineEdit* field, const QString& text, QWidget* next)
    {
        // Events are processed after each focus change so the field's enter and leave handling
        // runs. The second pass also runs work queued by the first, such as a picker opened after
        // leaving.
        field->setFocus();
        QApplication::processEvents();
        field->setText(text);
        next->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Static, so captureless whenModal lambdas can call it. It selects the category node found by
    // its code and confirms.
    static void chooseCategory(QWidget* dlg, const QString& code)
    {
        auto* picker = qobject_cast<TfrmSelGoodsType*>(dlg);
        ASSERT_NE(picker, nullptr);
        picker->tv->selectNode(NodeAtIndex(picker->tv, FindNodeByCode(picker->tv, code)));
        picker->btnOk->click();
    }

    QStringList titles() const
    {
        QStringList out;
        // Lists grid1's column titles in order: colour, one per size, then the total.
        for (int i = 0; i < form->grid1->columnCount(); ++i) {
            out << form->grid1->column(i).title();
        }
        return out;
    }

    TestPrompter prompter;
    std::unique_ptr<TfrmDjCg> form;
};

TEST_F(DjCgQuickTest, TabsAndTheRuleTip)
{
    open();
    EXPECT_EQ(form->PageControl1->tabText(0), "网格输入模式");
    EXPECT_EQ(form->PageControl1->tabText(1), "普通输入模式");
    EXPECT_TRUE(form->PageControl1->isTabVisible(0));
    EXPECT_EQ(form->lblTip->text(), "商品编码：款号+颜色+尺码    商品条码：手动输入");
    // With no style loaded, the matrix has a column for each of the four sizes.
    EXPECT_EQ(titles(), (QStringList{"颜色", "大号", "中号", "小号", "特大", "合计"}));
    EXPECT_EQ(form->grid1->footerText(0), "合计");

    // With goods codes typed by hand only the single-goods tab is offered.
    SetCodeRule(conn(), QStringLiteral("SPNO"), 1, 6, CodeParts{});
    open();
    EXPECT_FALSE(form->PageControl1->isTabVisible(0));
    // Hiding the matrix tab leaves the single-goods tab current, and the tip follows the new rule.
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_EQ(form->lblTip->text(), "商品编码：手动输入    商品条码：手动输入");
}

TEST_F(DjCgQuickTest, StyleLookUpLoadsOrMarksNew)
{
    open();
    // A partial code is resolved on leaving. T1 is contained only in T100, whose goods then fill
    // the other fields.
    typeAndLeave(form->edtModal, QStringLiteral("T1"), form->edtName);
    EXPECT_EQ(form->edtModal->text(), "T100") << "the one style containing T1";
    EXPECT_EQ(form->lblNew->text(), "补");
    EXPECT_EQ(form->edtName->text(), "男衬衫");
    EXPECT_EQ(form->edtType->text(), "[0101]衬衫");
    EXPECT_EQ(form->cboSeason->currentText(), "夏");
    EXPECT_EQ(form->edtInprice->text(), "30");
    // The matrix is rebuilt with the category's size group in place of all sizes, with one row per
    // colour of the style.
    EXPECT_EQ(titles(), (QStringList{"颜色", "大号", "中号", "小号", "合计"})) << "the category's size group";
    ASSERT_EQ(form->quick.tmp().recordCount(), 2);
    EXPECT_EQ(form->quick.tmp().valueAt(1, "colorname").toString(), "白色");

    // An unknown style is kept as typed and marked 新. The loaded fields are emptied and, with no
    // category, all sizes return.
    typeAndLeave(form->edtModal, QStringLiteral("NEW9"), form->edtName);
    EXPECT_EQ(form->lblNew->text(), "新");
    EXPECT_EQ(form->edtModal->text(), "NEW9");
    EXPECT_TRUE(form->edtName->text().isEmpty());
    EXPECT_TRUE(form->edtType->text().isEmpty());
    EXPECT_EQ(form->quick.sizeCount(), 4) << "no category: every size";
}

TEST_F(DjCgQuickTest, AddingFromTheMatrix)
{
    open();
    // Checks first: the first empty field gets the message and the focus.
    form->btnAdd->click();
    EXPECT_EQ(prompter.last(), "款号不能为空");
    EXPECT_EQ(prompter.entries().last().caption, "提示");
    EXPECT_EQ(form->focusWidget(), form->edtModal);

    typeAndLeave(form->edtModal, QStringLiteral("T100"), form->edtName);
    // Edits quick.tmp() directly, as a matrix cell edit would, and posts it so the add sees the
    // quantity.
    RecordSet& t = form->quick.tmp();
    t.first();
    t.edit();
    t.setValue(QuickGoods::sizeField(1), 4);  // red M
    t.post();

    // A purchase price left empty is 0: asked, and No writes nothing.
    form->edtInprice->clear();
    // An emptied price counts as 0 and is asked about. The No reply leaves the lines empty and the
    // style's goods at 30.
    prompter.clear();
    prompter.answer(Answer::No);
    form->btnAdd->click();
    EXPECT_EQ(prompter.texts(), QStringList{"进货单价为0，继续吗？"});
    EXPECT_EQ(prompter.entries().last().caption, "询问");
    EXPECT_EQ(form->focusWidget(), form->edtInprice);
    EXPECT_EQ(form->dj.qryD.recordCount(), 0);
    EXPECT_EQ(rows("select inprice from goods where spmodal = 'T100'"), (QStringList{"30", "30"}));

    // Yes writes 0 into both goods rows of the style, but adds only the row with a quantity:
    // T10001M x 4.
    prompter.answer(Answer::Yes);
    form->btnAdd->click();
    EXPECT_EQ(rows("select inprice from goods where spmodal = 'T100'"), (QStringList{"0", "0"}))
        << "0 written, never an empty price";
    ASSERT_EQ(form->dj.qryD.recordCount(), 1);
    EXPECT_EQ(form->dj.qryD.valueAt(0, "spno").toString(), "T10001M");
    EXPECT_EQ(form->dj.qryD.valueAt(0, "sl").toDouble(), 4);
    EXPECT_TRUE(form->edtModal->text().isEmpty()) << "cleared for the next style";
    // The form returns to its no-style state: all four sizes and no matrix rows.
    EXPECT_EQ(form->quick.sizeCount(), 4);
    EXPECT_EQ(form->quick.tmp().recordCount(), 0) << "the matrix is rebuilt empty";
}

TEST_F(DjCgQuickTest, MatrixColourTyped)
{
    open();
    // btnDAdd1 appends one empty colour row and puts the cursor in its colour column.
    form->btnDAdd1->click();
    RecordSet& t = form->quick.tmp();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(form->grid1->currentColumn(), 0);

    // One match is taken; none is an error through the application's handler.
    form->grid1->column(0).onSetText(QStringLiteral("灰"));
    // onSetText is called as the grid would on commit, and 灰 matches only colour 03.
    EXPECT_EQ(t.asString("colorno"), "03");
    EXPECT_EQ(t.asString("colorname"), "黑灰");
    // No match throws Refused carrying the message, and the row keeps its earlier colour.
    try {
        form->grid1->column(0).onSetText(QStringLiteral("紫"));
        ADD_FAILURE() << "no colour has 紫";
    } catch (const Refused& e) {
        EXPECT_EQ(e.text(), "颜色不存在");
    }
    EXPECT_EQ(t.asString("colorno"), "03");

    // Several: the picker opens afterwards, with the text.
    QString preset;
    // Several matches are not resolved while the cell is being left. The picker is queued, opens
    // at the processEvents below, and its choice 01 replaces 03.
    whenModal([&](QWidget* dlg) {
        auto* picker = qobject_cast<TfrmSelColor*>(dlg);
        preset = picker->edt->text();
        ASSERT_TRUE(picker->qry->locate("colorno", "01"));
        picker->btnOk->click();
    });
    form->grid1->column(0).onSetText(QStringLiteral("色"));
    EXPECT_EQ(t.asString("colorno"), "03") << "nothing chosen while the cell is being left";
    QApplication::processEvents();
    EXPECT_EQ(preset, "色");
    EXPECT_EQ(t.asString("colorno"), "01");

    // 删行 asks; No keeps the row, Yes deletes it.
    prompter.answer(Answer::No);
    // Each delete asks first, and prompter.answer sets the reply to that question.
    form->btnDDel1->click();
    EXPECT_EQ(prompter.last(), "要删除当前行吗？");
    EXPECT_EQ(t.recordCount(), 1);
    prompter.answer(Answer::Yes);
    form->btnDDel1->click();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(DjCgQuickTest, EnterMovesThroughTheEditors)
{
    open();
    // Each pair is a field and the field Enter should move to, with fields from both tabs mixed.
    const struct {
        QWidget* from;
        QWidget* to;
    } moves[] = {
        {form->edtName, form->edtSpdw},          {form->cboSeason, form->edtMarkprice},
        {form->edtInprice, form->edtLsprice},    {form->edtModal2, form->edtColor2},
        {form->cboSeason2, form->edtMarkprice2}, {form->edtScore2, form->edtSl2},
    };
    for (const auto& m : moves) {
        // The tab holding the field is made current first, because a widget on a hidden tab page
        // cannot take the focus.
        form->PageControl1->setCurrentWidget(form->tabMatrix->isAncestorOf(m.from) ? form->tabMatrix
                                                                                   : form->tabNormal);
        m.from->setFocus();
        sendKey(m.from, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(form->focusWidget(), m.to) << m.from->objectName().toStdString();
    }

    // Enter in an empty category field opens its picker and stays.
    bool opened = false;
    whenModal([&](QWidget* dlg) {
        opened = qobject_cast<TfrmSelGoodsType*>(dlg) != nullptr;
        qobject_cast<TfrmSelGoodsType*>(dlg)->btnCancel->click();
    });
    form->PageControl1->setCurrentWidget(form->tabMatrix);
    form->edtType->setFocus();
    // Enter in the empty category field opens the picker instead of moving on, and the cancelled
    // picker leaves the field empty.
    sendKey(form->edtType, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(form->edtType->text().isEmpty());
}

TEST_F(DjCgQuickTest, SingleGoodsItem)
{
    open();
    // Index 1 is the single-goods tab.
    form->PageControl1->setCurrentIndex(1);
    // A loaded item keeps its size, also in a category with a size group.
    typeAndLeave(form->edtSpno2, QStringLiteral("T10001"), form->edtBarcode2);
    EXPECT_EQ(form->edtSpno2->text(), "T10001M");
    EXPECT_EQ(form->edtType2->text(), "[0101]衬衫");
    EXPECT_EQ(form->edtSize2->text(), "中号");

    // A01 is existing goods, so it is marked 补. Its colour and size codes are kept in FColorNo2
    // and FSizeNo2 beside the names shown.
    typeAndLeave(form->edtSpno2, QStringLiteral("A01"), form->edtBarcode2);
    EXPECT_EQ(form->lblNew2->text(), "补");
    EXPECT_EQ(form->edtColor2->text(), "黑色");
    EXPECT_EQ(form->edtSize2->text(), "中号");
    EXPECT_EQ(form->FColorNo2, "01");
    EXPECT_EQ(form->FSizeNo2, "M");

    // Several colours match and the choice is cancelled: the colour shown and
    // the colour kept are the previous ones.
    whenModal([](QWidget* dlg) { qobject_cast<TfrmSelColor*>(dlg)->btnCancel->click(); });
    // The cancelled picker leaves both the shown name and the kept code as they were.
    typeAndLeave(form->edtColor2, QStringLiteral("色"), form->edtSize2);
    EXPECT_EQ(form->edtColor2->text(), "黑色");
    EXPECT_EQ(form->FColorNo2, "01");

    // A category with a size group chosen afterwards empties the size.
    whenModal([](QWidget* dlg) { chooseCategory(dlg, QStringLiteral("0101")); });
    // pick() opens the category picker. Choosing 0101, which has a size group, empties both the
    // size text and FSizeNo2.
    form->edtType2->pick();
    EXPECT_EQ(form->edtType2->text(), "[0101]衬衫");
    EXPECT_TRUE(form->edtSize2->text().isEmpty());
    EXPECT_TRUE(form->FSizeNo2.isEmpty());

    form->edtName2->setText(QStringLiteral("衬衫二"));
    form->edtInprice2->setText(QStringLiteral("12"));
    form->edtSl2->setText(QStringLiteral("0.4"));
    // Quantity 0.4 is refused as if none were entered, and the focus goes to edtSl2.
    form->btnAdd2->click();
    EXPECT_EQ(prompter.last(), "请输入进货数量");
    EXPECT_EQ(form->focusWidget(), form->edtSl2);

    form->edtSl2->setText(QStringLiteral("3.5"));
    // 3.5 is stored as 4 on the line. The goods row A01 is updated with the new name, category
    // 0101, an empty size and price 12.
    form->btnAdd2->click();
    EXPECT_EQ(rows("select spname, typeno, colorno, sizeno, inprice from goods where spno = 'A01'"),
              QStringList{"衬衫二|0101|01||12"});
    ASSERT_EQ(form->dj.qryD.recordCount(), 1);
    EXPECT_EQ(form->dj.qryD.valueAt(0, "sl").toDouble(), 4);
    EXPECT_EQ(form->dj.qryD.valueAt(0, "price").toDouble(), 12);
    // After adding, the code is emptied and the quantity reset to 0 for the next item.
    EXPECT_TRUE(form->edtSpno2->text().isEmpty());
    EXPECT_EQ(form->edtSl2->text(), "0");

    // Browsing: nothing is added.
    form->btnCancelClick();
    form->edtSpno2->setText(QStringLiteral("Z9"));
    // After cancel the document is no longer being edited, so the add is refused with a message
    // before any goods row is written.
    form->btnAdd2->click();
    EXPECT_EQ(prompter.last(), "单据未处于编辑状态，不允许操作");
    EXPECT_TRUE(rows("select * from goods where spno = 'Z9'").isEmpty());
}

// Both tabs take the purchase price with four decimals, as typed, for the goods
// rows and the receipt lines; the lines' amounts are rounded to cents.
TEST_F(DjCgQuickTest, PurchasePriceKeepsFourDecimals)
{
    open();
    // The matrix: style T100 loaded, red M gets 3.
    typeAndLeave(form->edtModal, QStringLiteral("T100"), form->edtName);
    form->edtInprice->setFocus();
    form->edtInprice->selectAll();
    // Typed key by key so the editor's four-decimal limit drops the fifth digit.
    QTest::keyClicks(form->edtInprice, QStringLiteral("0.33335"));
    EXPECT_EQ(form->edtInprice->text(), "0.3333");
    RecordSet& t = form->quick.tmp();
    ASSERT_GT(t.recordCount(), 0);
    t.first();
    t.edit();
    t.setValue(QuickGoods::sizeField(1), 3);  // red M
    t.post();
    form->btnAdd->click();
    EXPECT_TRUE(prompter.entries().isEmpty()) << prompter.last().toStdString();
    // The typed price 0.3333 reaches every T100 goods row, with no prompt along the way.
    EXPECT_EQ(rows("select distinct inprice from goods where spmodal = 'T100'"), QStringList{"0.3333"});

    // The single goods item.
    form->PageControl1->setCurrentIndex(1);
    typeAndLeave(form->edtSpno2, QStringLiteral("N01"), form->edtBarcode2);
    form->edtModal2->setText(QStringLiteral("N"));
    form->edtName2->setText(QStringLiteral("新品"));
    // setPick sets category 0102 directly, without going through the picker.
    form->edtType2->setPick(QStringLiteral("0102"), QStringLiteral("配件"));
    form->edtInprice2->setFocus();
    form->edtInprice2->selectAll();
    // The same limit holds on the single-goods price: 1.23456 becomes 1.2345.
    QTest::keyClicks(form->edtInprice2, QStringLiteral("1.23456"));
    EXPECT_EQ(form->edtInprice2->text(), "1.2345");
    form->edtSl2->setText(QStringLiteral("2"));
    form->btnAdd2->click();
    EXPECT_TRUE(prompter.entries().isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(rows("select inprice from goods where spno = 'N01'"), QStringList{"1.2345"});

    ASSERT_EQ(form->dj.qryD.recordCount(), 2);
    // Line amounts are rounded to cents: 0.3333 x 3 = 0.9999 gives 1, and 1.2345 x 2 = 2.469 gives
    // 2.47.
    EXPECT_EQ(form->dj.qryD.valueAt(0, "price").toDouble(), 0.3333);
    EXPECT_EQ(form->dj.qryD.valueAt(0, "je").toDouble(), 1);
    EXPECT_EQ(form->dj.qryD.valueAt(1, "price").toDouble(), 1.2345);
    EXPECT_EQ(form->dj.qryD.valueAt(1, "je").toDouble(), 2.47);
}

}  // namespace
