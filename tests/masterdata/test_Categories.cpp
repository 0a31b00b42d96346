/*
 * Tests the category editing shared by the goods and supplier category pages, against a test
 * database set to three code levels of two characters each. ValidateNewTypeCode is checked
 * directly on a table of codes, and SizeGroupText and SizeGroupEntries on size group rows. The
 * remaining tests drive CategoryEditor through its button handlers as a user would. They then read
 * the prompts the TestPrompter recorded and the rows left in the tables. Every test fills the
 * tables it needs with run() before it opens a page.
 */
#include "masterdata/CategoryTypes.h"
#include "masterdata/ui/CategoryEditor.h"
#include "masterdata/ui/TfrmGoodsType.h"
#include "masterdata/ui/TfrmSellerType.h"
#include "widgets/CodeTree.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Reads a narrow literal as UTF-8, so the Chinese names and refusal texts compare equal to the
// strings the code under test produces.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

class CategoriesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Three levels, each two characters long: valid codes have 2, 4 or 6 characters, so "011"
        // in the tests breaks the rule and the step label reads "** ** ** ".
        run("update codes set maxstep=3, len1=2, len2=2, len3=2");
    }
    void run(const char* sql) { conn().exec(u(sql)); }
    int count(const char* sql) { return conn().scalar(u(sql)).toInt(); }
    // The goods levels are also passed when a supplier code is checked; this works because SetUp
    // gives every row of codes the same rule.
    CodeLevels levels() { return PickerQueries::categoryLevels(conn(), CategoryKind::Goods); }

    // Finds the tree item for a code; FindNodeByCode returns -1 when the code is not in the tree,
    // as the tree test checks for "0401".
    QTreeWidgetItem* node(CategoryEditor* ed, const char* code) { return NodeAtIndex(ed->tv, FindNodeByCode(ed->tv, u(code))); }

    // Records every prompt the editor shows; last() gives the latest text, and answer() sets the
    // reply to the next confirmation.
    TestPrompter prompts;
};

TEST_F(CategoriesTest, NewCodeChecksStopAtTheFirstFailure)
{
    run("insert into goodstype (typeno, typename) values ('01', '男装'), ('03', '童装'), ('0A', '配饰')");
    run("insert into sellertype (typeno, typename) values ('01', '本地'), ('03', '外地')");
    run("insert into goods (spno, typeno) values ('G1', '01')");
    run("insert into seller (sellerno, typeno) values ('S1', '01')");
    // Each case is built to fail exactly one check: "03" exists, "011" breaks the length rule, the
    // parent "02" is missing, and the parent "01" holds G1 or S1. An empty refusal means the code
    // is accepted.
    const struct {
        CategoryKind kind;
        const char* code;
        const char* refusal;
    } cases[] = {
        {CategoryKind::Goods, "03", "编码已存在，不能重复"},
        {CategoryKind::Goods, "011", "编码不符合规则"},
        {CategoryKind::Goods, "0201", "上级编码不存在"},
        {CategoryKind::Goods, "0101", "上级编码已包含商品"},
        {CategoryKind::Seller, "0101", "上级编码已包含厂商"},
        {CategoryKind::Goods, "0301", ""},
        {CategoryKind::Goods, "04", ""},
        {CategoryKind::Seller, "0301", ""},
        // The tree hangs 0a01 under no node: its parent is 0A, not 0a.
        {CategoryKind::Goods, "0a01", "上级编码不存在"},
        {CategoryKind::Goods, "0A01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The expected value is the refusal text itself; an empty QString means
        // ValidateNewTypeCode accepted the code.
        EXPECT_EQ(ValidateNewTypeCode(conn(), c.kind, levels(), u(c.code)), u(c.refusal));
    }
}

TEST_F(CategoriesTest, SizeGroupsListTheirSizesAndLeaveEmptyOnesOut)
{
    // The blank entry between "S" and "M" is skipped, not kept as an empty field, so no "||"
    // appears.
    EXPECT_EQ(SizeGroupText({"S", "", "M", "L"}), QStringLiteral("S|M|L"));
    // Group 2 has only blank sizes and must be left out of the entries list.
    run("insert into sizegroup (pid, f1, f2, f3) values (1, 'S', 'M', 'L'), (2, '', '', '')");
    // The sizes sit in f2 and f5 with gaps around them, yet they still join as "XL|XXL".
    run("insert into sizegroup (pid, f2, f5) values (3, 'XL', 'XXL')");
    const QList<SizeGroupEntry> entries = SizeGroupEntries(conn());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].pid, 1);
    EXPECT_EQ(entries[0].text, QStringLiteral("S|M|L"));
    EXPECT_EQ(entries[1].pid, 3);
    EXPECT_EQ(entries[1].text, QStringLiteral("XL|XXL"));
}

TEST_F(CategoriesTest, TreeShowsOnlyCodesThatFitTheRuleUnderTheirParents)
{
    // "011" breaks the two-character rule and "0401" has no parent "04", so neither is shown; the
    // root plus 01, 0101 and 010101 give the four nodes.
    run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), ('010101', '长袖'), "
        "('011', '错'), ('0401', '无上级')");
    TfrmGoodsType page(conn());
    showActive(&page);
    CategoryEditor* ed = page.editor;
    EXPECT_EQ(TreeNodes(ed->tv).size(), 4);  // the root and three categories
    EXPECT_EQ(ed->tv->rootNode()->text(0), u("商品类别"));
    EXPECT_TRUE(ed->tv->rootNode()->isExpanded());
    EXPECT_EQ(ed->tv->currentItem(), ed->tv->rootNode());
    EXPECT_EQ(node(ed, "010101")->parent(), node(ed, "0101"));
    EXPECT_EQ(FindNodeByCode(ed->tv, QStringLiteral("0401")), -1);
    EXPECT_EQ(ed->lblStep->text(), QStringLiteral("** ** ** "));
    EXPECT_EQ(ed->Panel2->text(), u("商品类别"));
    EXPECT_TRUE(ed->Panel2->font().bold());
}

TEST_F(CategoriesTest, AddModifyAndSaveWithTheGroup)
{
    run("insert into goodstype (typeno, typename, groupid) values ('01', '男装', 1), ('02', '女装', 0)");
    run("insert into sizegroup (pid, f1, f2, f3) values (1, 'S', 'M', 'L')");
    TfrmGoodsType page(conn());
    showActive(&page);
    CategoryEditor* ed = page.editor;

    // The root can be neither changed nor deleted.
    ed->btnMdyClick();
    EXPECT_EQ(prompts.last(), u("根目录不允许修改"));
    ed->btnDelClick();
    EXPECT_EQ(prompts.last(), u("根目录不允许删除"));

    ed->tv->selectNode(node(ed, "01"));
    EXPECT_EQ(ed->edtName->text(), u("男装"));
    EXPECT_EQ(ed->cboGroup->currentText(), QStringLiteral("S|M|L"));
    // Adding from node 01 presets the code field to "01" with the cursor at its end, ready for the
    // child's two characters; Mode 1 is adding.
    ed->btnAppendClick();
    EXPECT_EQ(ed->Mode, 1);
    EXPECT_TRUE(ed->edtNo->isEnabled());
    EXPECT_FALSE(ed->btnAppend->isEnabled());
    EXPECT_TRUE(ed->btnSave->isEnabled());
    EXPECT_EQ(ed->edtNo->text(), QStringLiteral("01"));
    EXPECT_EQ(ed->edtNo->cursorPosition(), 2);
    EXPECT_EQ(QApplication::focusWidget(), ed->edtNo);
    ed->btnSaveClick();
    EXPECT_EQ(prompts.last(), u("名称不能为空"));
    ed->edtNo->setText(QStringLiteral("0103"));
    ed->edtName->setText(u("夹克"));
    // Index 0 is saved as groupid 0 and, below, index 1 as groupid 1, the size group with pid 1.
    ed->cboGroup->setCurrentIndex(0);
    ed->btnSaveClick();
    EXPECT_EQ(count("select count(*) from goodstype where typeno='0103' and typename='夹克' and groupid=0"), 1);
    // After a successful save Mode becomes 3 and the new node is current.
    EXPECT_EQ(ed->Mode, 3);
    EXPECT_EQ(ed->tv->currentItem(), node(ed, "0103"));

    // A stored 0 is no entry: the combo shows nothing and saving keeps the 0.
    ed->tv->selectNode(node(ed, "02"));
    EXPECT_EQ(ed->cboGroup->currentIndex(), -1);
    ed->btnMdyClick();
    EXPECT_EQ(ed->Mode, 2);
    EXPECT_FALSE(ed->edtNo->isEnabled());
    ed->edtName->setText(u("女士"));
    ed->btnSaveClick();
    EXPECT_EQ(count("select count(*) from goodstype where typeno='02' and typename='女士' and groupid=0"), 1);
    ed->btnMdyClick();
    ed->cboGroup->setCurrentIndex(1);
    ed->btnSaveClick();
    EXPECT_EQ(count("select groupid from goodstype where typeno='02'"), 1);

    // A refused code keeps the form adding.
    ed->btnAppendClick();
    ed->edtNo->setText(QStringLiteral("0201"));
    ed->edtName->setText(u("裙"));
    // G1 is filed under 02 only after the form is filled, so the parent check at save time refuses
    // the code and Mode stays 1.
    run("insert into goods (spno, typeno) values ('G1', '02')");
    ed->btnSaveClick();
    EXPECT_EQ(prompts.last(), u("上级编码已包含商品"));
    EXPECT_EQ(ed->Mode, 1);
}

TEST_F(CategoriesTest, DeleteChecksInOrderThenSelectsTheParent)
{
    run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), ('0102', '裤'), "
        "('02', '女装')");
    run("insert into goods (spno, typeno) values ('G1', '0102')");
    TfrmGoodsType page(conn());
    showActive(&page);
    CategoryEditor* ed = page.editor;

    // The checks run in order: children first (01 has 0101 and 0102), then goods (0102 holds G1),
    // and the confirmation comes last.
    ed->tv->selectNode(node(ed, "01"));
    ed->btnDelClick();
    EXPECT_EQ(prompts.last(), u("包含下级编码，不允许删除"));
    ed->tv->selectNode(node(ed, "0102"));
    ed->btnDelClick();
    EXPECT_EQ(prompts.last(), u("包含商品，不允许删除"));

    ed->tv->selectNode(node(ed, "0101"));
    // Answering No to the confirmation must leave the row in place; only Yes deletes it.
    prompts.answer(Answer::No);
    ed->btnDelClick();
    EXPECT_EQ(prompts.last(), u("确认要删除类别吗？"));
    EXPECT_EQ(count("select count(*) from goodstype where typeno='0101'"), 1);
    prompts.answer(Answer::Yes);
    ed->btnDelClick();
    EXPECT_EQ(count("select count(*) from goodstype where typeno='0101'"), 0);
    // After deleting, the parent becomes current and is expanded.
    EXPECT_EQ(ed->tv->currentItem(), node(ed, "01"));
    EXPECT_TRUE(node(ed, "01")->isExpanded());
    EXPECT_EQ(prompts.entries().last().caption, u("询问"));
}

TEST_F(CategoriesTest, SupplierDialogWorksOnSupplierCategories)
{
    run("insert into sellertype (typeno, typename) values ('01', '本地')");
    run("insert into seller (sellerno, typeno) values ('S1', '01')");
    TfrmSellerType dlg(conn());
    showActive(&dlg);
    CategoryEditor* ed = dlg.editor;
    EXPECT_EQ(dlg.windowTitle(), u("厂商类别"));
    EXPECT_EQ(ed->tv->rootNode()->text(0), u("厂商类别"));
    // The supplier page has no size group combo at all.
    EXPECT_EQ(ed->cboGroup, nullptr);
    EXPECT_EQ(dlg.btnClose->text(), u("退出"));
    ed->tv->selectNode(node(ed, "01"));
    ed->btnDelClick();
    // The same delete check reads the seller table here, because S1 is filed under 01.
    EXPECT_EQ(prompts.last(), u("包含厂商，不允许删除"));
    ed->btnAppendClick();
    ed->edtNo->setText(QStringLiteral("02"));
    ed->edtName->setText(u("外地"));
    ed->btnSaveClick();
    EXPECT_EQ(count("select count(*) from sellertype where typeno='02' and typename='外地'"), 1);
    // Enter moves on to the next control.
    ed->btnAppendClick();
    // Return in the code field moves focus to the name field instead of saving.
    sendKey(ed->edtNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ed->edtName);
    dlg.btnClose->click();
    // The close button rejects the dialog.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

}  // namespace
