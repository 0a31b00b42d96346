/*
 * Drives the master-data picker dialogs with Qt's test tools against a database that each fixture
 * seeds. The tests check captions, trees, search lists, key and mouse handling, and the result
 * fields each picker fills in. Most tests build a dialog, often preset its search text or select a
 * tree node, then call runModal, whose callback runs inside the dialog's own event loop. Category
 * trees are checked for which coded rows they show and how Enter walks down to a leaf. The six
 * list pickers are wrapped in ListPicker so one table of cases covers them all, and the
 * TestPrompter member records any message a picker raises.
 */
#include "core/RecordSet.h"
#include "masterdata/ui/TfrmSelBrand.h"
#include "masterdata/ui/TfrmSelColor.h"
#include "masterdata/ui/TfrmSelGoods.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "masterdata/ui/TfrmSelMember.h"
#include "masterdata/ui/TfrmSelMemberType.h"
#include "masterdata/ui/TfrmSelModal.h"
#include "masterdata/ui/TfrmSelSeller.h"
#include "masterdata/ui/TfrmSelSellerType.h"
#include "masterdata/ui/TfrmSelSize.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Builds a QString from a UTF-8 literal; every caption, label, code and SQL text in these tests
// passes through it before it is compared with widget text or sent to the connection.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Base fixture for every picker test: DbTest supplies conn(), and the prompts member lets a test
// assert how many messages a picker raised and what they said.
class PickersTest : public DbTest {
protected:
    // Runs one SQL statement on the fixture's connection; the seeding in each SetUp and the table
    // clears go through it.
    void run(const char* sql) { conn().exec(u(sql)); }

    // Shows the picker modally; act runs inside its loop once it is shown and
    // active. A picker still open afterwards is cancelled, so no test can hang.
    int runModal(QDialog& dlg, const std::function<void()>& act)
    {
        // The callback is registered before exec(), because exec() blocks until the dialog closes;
        // dlg and act are captured by reference and outlive the call because exec() only returns
        // once the loop ends.
        whenModal([&](QWidget* w) {
            // Activation comes before act so the focus checks and key presses inside act see the
            // focus the picker set when it was shown.
            showActive(w);
            act();
            // Without the visibility check, a dialog that act already accepted would be rejected
            // again, and done(Rejected) would overwrite the result that exec() returns.
            if (dlg.isVisible()) {
                dlg.reject();
            }
        });
        // Returns QDialog::Accepted or QDialog::Rejected; each test compares this with the outcome
        // it expects.
        return dlg.exec();
    }

    // A key as the user types it: to whatever has the focus.
    static void press(QDialog& dlg, int key)
    {
        // Falls back to the dialog itself when no child has the focus, so the dialog's own
        // handling of Enter, Escape and the F-keys still gets the key.
        QWidget* target = dlg.focusWidget() != nullptr ? dlg.focusWidget() : &dlg;
        sendKey(target, key);
    }

    // A double click as the mouse makes it: press, release, double click, release.
    static void doubleClickAt(QWidget* viewport, QPoint pos)
    {
        // The leading click gives the viewport the press and release that start a real double
        // click, so the view sees the selection change before the double-click event.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    }

    static void doubleClick(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        // Aims at the centre of the item's visible rectangle; the node must be visible, with its
        // parents expanded, or the rectangle is empty and the click misses it.
        doubleClickAt(tree->viewport(), tree->visualItemRect(node).center());
    }

    static QTreeWidgetItem* node(CodeTree* tree, const char* code)
    {
        // FindNodeByCode gives -1 for an unknown code, and that index goes to NodeAtIndex
        // unchecked, so callers pass only codes the tree should contain.
        return NodeAtIndex(tree, FindNodeByCode(tree, u(code)));
    }

    // Collects every message raised while the fixture lives; entries() and last() let tests check
    // the count, the caption and the text.
    TestPrompter prompts;
};

// ---------------------------------------------------------------- category, brand and type trees

class CategoryPickersTest : public PickersTest {
protected:
    // Seeds seven category rows, of which five form a valid hierarchy with codes two, four and
    // seven characters long. The three-character '011' fits no level, and '0301' has no '03'
    // parent.
    void SetUp() override
    {
        PickersTest::SetUp();
        run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), "
            "('0101001', '长袖'), ('0102', '裤子'), ('02', '女装'), ('011', '不合规则'), ('0301', '无上级')");
    }
};

TEST_F(CategoryPickersTest, GoodsCategoryTreeOpensExpandedOnTheFirstCategory)
{
    TfrmSelGoodsType dlg;
    EXPECT_EQ(dlg.windowTitle(), u("请选择商品类别"));
    EXPECT_EQ(dlg.btnOk->text(), u("选中(Enter)"));
    EXPECT_EQ(dlg.btnCancel->text(), u("取消(Esc)"));
    EXPECT_TRUE(dlg.btnOk->isDefault());
    EXPECT_FALSE(dlg.AllowParent);
    EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("商品类别列表"));

    QTreeWidgetItem* root = dlg.tv->rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u("全部类别"));
    // Rows whose code fits no level, or whose parent is missing, are left out.
    EXPECT_EQ(TreeNodes(dlg.tv).size(), 6);
    // TreeNodes counts the root too: the root, 01, 0101, 0101001, 0102 and 02 make the six. The
    // two dropped codes are then looked up to confirm that each gives -1.
    EXPECT_EQ(FindNodeByCode(dlg.tv, u("011")), -1);
    EXPECT_EQ(FindNodeByCode(dlg.tv, u("0301")), -1);
    // Every node that has children must be open, so the whole hierarchy is visible when the picker
    // first appears.
    for (QTreeWidgetItem* n : TreeNodes(dlg.tv)) {
        EXPECT_TRUE(n->childCount() == 0 || n->isExpanded()) << CodeTree::nodeCode(n).toStdString();
    }
    // The first selection is the first real category, not the root.
    EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "01"));
    // Node labels put the code in square brackets before the name.
    EXPECT_EQ(node(dlg.tv, "0101")->text(0), u("[0101]衬衫"));
}

TEST_F(CategoryPickersTest, LeafOnlyEnterOpensAParentThenChoosesTheLeaf)
{
    TfrmSelGoodsType dlg;
    // Fold the parent to see that Enter opens it again, fully.
    node(dlg.tv, "0101")->setExpanded(false);
    node(dlg.tv, "01")->setExpanded(false);
    // Enter on a parent is refused: the picker opens that node and the nodes below it and moves
    // the selection to the first child. This repeats, one Enter per level, until a leaf is
    // selected, and only then does the picker accept.
    const int r = runModal(dlg, [&] {
        press(dlg, Qt::Key_Return);  // on "01", a parent: refused, moves to "0101"
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(node(dlg.tv, "01")->isExpanded());
        EXPECT_TRUE(node(dlg.tv, "0101")->isExpanded());
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101"));
        press(dlg, Qt::Key_Return);  // "0101" still has a sub-category
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101001"));
        // The result fields stay empty while Enter is being refused; they are set only on
        // acceptance.
        EXPECT_TRUE(dlg.TypeNo.isEmpty());
        press(dlg, Qt::Key_Return);  // a leaf
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.TypeNo, u("0101001"));
    EXPECT_EQ(dlg.TypeName, u("长袖"));
    EXPECT_TRUE(prompts.entries().isEmpty());  // no message of its own
}

TEST_F(CategoryPickersTest, AllowParentChoosesTheParent)
{
    TfrmSelGoodsType dlg;
    // With AllowParent set, Enter accepts the selected node even though it has children; here that
    // is the initial selection, '01'.
    dlg.AllowParent = true;
    const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.TypeNo, u("01"));
    EXPECT_EQ(dlg.TypeName, u("男装"));
}

TEST_F(CategoryPickersTest, RootIsNeverAGoodsCategoryAndEscChoosesNothing)
{
    // Both values of AllowParent are tried, because the root must be refused either way.
    for (const bool allowParent : {false, true}) {
        TfrmSelGoodsType dlg;
        dlg.AllowParent = allowParent;
        dlg.tv->selectNode(dlg.tv->rootNode());
        const int r = runModal(dlg, [&] {
            // OK on the root leaves the dialog open and the selection on the root, instead of
            // moving down to a child as it does for a parent category.
            dlg.btnOk->click();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.tv->selectedNode(), dlg.tv->rootNode());
            press(dlg, Qt::Key_Escape);
            EXPECT_FALSE(dlg.isVisible());
        });
        EXPECT_EQ(r, QDialog::Rejected);
        EXPECT_TRUE(dlg.TypeNo.isEmpty());
        EXPECT_TRUE(dlg.TypeName.isEmpty());
    }
}

TEST_F(CategoryPickersTest, DoubleClickActsAsOk)
{
    TfrmSelGoodsType dlg;
    const int r = runModal(dlg, [&] {
        doubleClick(dlg.tv, node(dlg.tv, "01"));  // a parent: opens it, stays open
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(node(dlg.tv, "01")->isExpanded());
        // As with Enter, the selection moves to the parent's first child, '0101'.
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101"));
        // '02' has no children, so this double click accepts it at once.
        doubleClick(dlg.tv, node(dlg.tv, "02"));
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.TypeNo, u("02"));
    EXPECT_EQ(dlg.TypeName, u("女装"));
}

TEST_F(CategoryPickersTest, EmptyGoodsCategoryTableOffersOnlyTheRoot)
{
    run("delete from goodstype");
    TfrmSelGoodsType dlg;
    // With an empty table the tree holds only the root, which becomes the selection. Enter on it
    // is refused, so the picker stays open until runModal rejects it.
    EXPECT_EQ(dlg.tv->selectedNode(), dlg.tv->rootNode());
    const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(dlg.TypeNo.isEmpty());
}

// The six plain pickers have a system menu and a minimise button; the four on
// the modal base do not.
TEST_F(PickersTest, PlainPickersCanBeMinimised)
{
    // Each picker is created on the heap and held by unique_ptr, so each one is destroyed before
    // the next is made.
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> pickers = {
        {"goods type", [] { return new TfrmSelGoodsType; }},
        {"brand", [] { return new TfrmSelBrand; }},
        {"colour", [] { return new TfrmSelColor; }},
        {"size", [] { return new TfrmSelSize; }},
        {"member type", [] { return new TfrmSelMemberType; }},
        {"seller type", [] { return new TfrmSelSellerType; }},
        {"goods", [] { return new TfrmSelGoods; }},
    };
    for (const auto& [name, make] : pickers) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dlg(make());
        // Only the goods picker is expected to lack the minimise button; every picker in the list
        // must keep the system menu hint.
        const bool plain = std::string(name) != "goods";
        EXPECT_EQ(dlg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), plain);
        EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    }
}

TEST_F(PickersTest, SupplierCategoryForcesALeafAndGivesTheRootWhenThereIsNone)
{
    {
        TfrmSelSellerType dlg;
        EXPECT_EQ(dlg.windowTitle(), u("请选择厂商类别"));
        EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("厂商类别列表"));
        // With an empty sellertype table the root is selected. Unlike the goods category picker,
        // Enter accepts it here and leaves TypeNo and TypeName empty.
        EXPECT_EQ(dlg.tv->selectedNode(), dlg.tv->rootNode());
        const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.TypeNo, QString());
        EXPECT_EQ(dlg.TypeName, QString());
    }
    // The second dialog is built after these rows exist, so its tree holds them and the first
    // category '01' is selected.
    run("insert into sellertype (typeno, typename) values ('01', '本地'), ('0101', '市区'), ('02', '外地')");
    TfrmSelSellerType dlg;
    EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "01"));
    const int r = runModal(dlg, [&] {
        // '01' has the child '0101', so the first Enter moves down instead of accepting.
        press(dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101"));
        press(dlg, Qt::Key_Return);
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.TypeNo, u("0101"));
    EXPECT_EQ(dlg.TypeName, u("市区"));
}

TEST_F(PickersTest, BrandAndMemberTypeListsChooseTheSelectedNode)
{
    // The brands are inserted out of order; the list shows them ordered by code, with '1' first.
    run("insert into brand (brandno, brandname) values ('2', '乙牌'), ('1', '甲牌')");
    run("insert into membertype (typeno, typename) values ('01', '普通'), ('02', '金卡')");
    {
        TfrmSelBrand dlg;
        EXPECT_EQ(dlg.windowTitle(), u("请选择品牌"));
        EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("品牌列表"));
        // The brand list is flat: it has no root node, one top-level item per brand, and nothing
        // selected.
        EXPECT_EQ(dlg.tv->rootNode(), nullptr);
        ASSERT_EQ(dlg.tv->topLevelItemCount(), 2);
        EXPECT_EQ(dlg.tv->topLevelItem(0)->text(0), u("[1]甲牌"));
        EXPECT_EQ(dlg.tv->selectedNode(), nullptr);
        const int r = runModal(dlg, [&] {
            press(dlg, Qt::Key_Return);  // nothing selected: nothing happens
            EXPECT_TRUE(dlg.isVisible());
            // A double click on the second item, brand '2', both selects it and accepts it.
            doubleClick(dlg.tv, dlg.tv->topLevelItem(1));
        });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.BrandNo, u("2"));
        EXPECT_EQ(dlg.BrandName, u("乙牌"));
    }
    {
        TfrmSelMemberType dlg;
        EXPECT_EQ(dlg.windowTitle(), u("请选择会员类型"));
        EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("类型列表"));
        EXPECT_EQ(dlg.tv->selectedNode(), nullptr);
        const int r = runModal(dlg, [&] {
            dlg.tv->selectNode(dlg.tv->topLevelItem(0));
            press(dlg, Qt::Key_Down);  // the tree moves on to the next type
            press(dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.TypeNo, u("02"));
        EXPECT_EQ(dlg.TypeName, u("金卡"));
    }
    {
        TfrmSelMemberType dlg;
        const int r = runModal(dlg, [&] {
            // Selecting a type and then cancelling still leaves TypeNo empty, because results are
            // filled only when the picker accepts.
            dlg.tv->selectNode(dlg.tv->topLevelItem(0));
            dlg.btnCancel->click();
        });
        EXPECT_EQ(r, QDialog::Rejected);
        EXPECT_TRUE(dlg.TypeNo.isEmpty());
    }
}

// ---------------------------------------------------------------- list pickers

// The parts every list picker has, whatever its class.
struct ListPicker {
    // Owns the dialog; edt, grid and qry point into it and are only usable while dlg lives.
    std::unique_ptr<QDialog> dlg;
    QLineEdit* edt;
    DbGrid* grid;
    RecordSet* qry;
    // The chosen row's result fields, joined by "|".
    std::function<QString()> result;
};

// Each make function builds one picker class and copies out its shared widgets. The result lambda
// captures the raw dialog pointer, so it may be called only while the ListPicker still holds the
// dialog.
ListPicker makeSeller()
{
    auto* d = new TfrmSelSeller;
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry,
            [d] { return d->SellerNo + u("|") + d->SellerName; }};
}
ListPicker makeGoods()
{
    auto* d = new TfrmSelGoods;
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry,
            [d] { return d->SpNo + u("|") + d->SpName; }};
}
ListPicker makeModal()
{
    auto* d = new TfrmSelModal;
    // The style picker's result is the single SpModal field, with no separator.
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry, [d] { return d->SpModal; }};
}
ListPicker makeMember()
{
    auto* d = new TfrmSelMember;
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry, [d] {
                // The member result has five fields. The score is formatted by QString::number, so
                // 7.0 prints as '7' and 0 prints as '0'.
                return QStringList{d->MemberCode, d->MemberName, d->TypeNo, d->TypeName,
                                   QString::number(d->Score)}
                    .join(u("|"));
            }};
}
ListPicker makeColor()
{
    auto* d = new TfrmSelColor;
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry,
            [d] { return d->ColorNo + u("|") + d->ColorName; }};
}
ListPicker makeSize()
{
    auto* d = new TfrmSelSize;
    return {std::unique_ptr<QDialog>(d), d->edt, d->grid, d->qry,
            [d] { return d->SizeNo + u("|") + d->SizeName; }};
}

class ListPickersTest : public PickersTest {
protected:
    void SetUp() override
    {
        PickersTest::SetUp();
        // '0101' lies under '01', so a search by category '01' also reaches sellers typed '0101'.
        run("insert into sellertype (typeno, typename) values ('01', '本地'), ('0101', '市区'), ('02', "
            "'外地')");
        // S2 has a null opening amount. S4 to S7 hold a percent sign, an underscore, a quote
        // (written doubled in SQL, stored once) and a plain 'axb', so searches can show whether
        // wildcard characters match literally: 'a_b' must not find 'axb'.
        run("insert into seller (sellerno, sellername, hlpcode, typeno, qcje) values "
            "('S1', '华联', 'HL', '01', 12.5), ('S2', '新华', 'XH', '0101', null), ('S3', '远方', 'YF', "
            "'02', 0), "
            "('S4', '五折%店', 'WZ', '02', 0), ('S5', 'a_b', 'AB', '02', 0), ('S6', 'it''s', 'IS', '02', 0), "
            "('S7', 'axb', 'AX', '02', 0)");
        run("insert into goodstype (typeno, typename) values ('01', '男装'), ('0101', '衬衫'), ('02', "
            "'女装')");
        // Brand codes '1' and '10' share a prefix; the goods brand tree lists both under brand
        // '1'.
        run("insert into brand (brandno, brandname) values ('1', '甲牌'), ('10', '乙牌'), ('2', '丙牌')");
        // Colour '03' has a percent sign in its name, for the wildcard cases.
        run("insert into colors (colorno, colorname) values ('01', '黑色'), ('02', '白色'), ('03', '50%灰')");
        run("insert into sizes (sizeno, sizename) values ('L', '大'), ('M', '中'), ('S', '小'), ('XL', "
            "'特大')");
        // Size group 1 holds only S and M.
        run("insert into sizegroup (pid, f1, f2) values (1, 'S', 'M')");
        // Two goods share style K1, so the style picker shows one row for both. Barcodes all start
        // with '690', and the help codes are the lowercase search targets.
        run("insert into goods (spno, spname, spmodal, typeno, brandno, colorno, sizeno, hlpcode, barcode) "
            "values "
            "('K1-01-M', '衬衫', 'K1', '0101', '1', '01', 'M', 'CS', '6901'), "
            "('K1-02-M', '衬衫', 'K1', '0101', '1', '02', 'M', 'CS', '6902'), "
            "('K2-01-S', '长裙', 'K2', '02', '10', '01', 'S', 'CQ', '6903'), "
            "('K3-01-L', 'T恤', 'K3', '01', '2', '01', 'L', 'TX', '6904')");
        run("insert into membertype (typeno, typename) values ('01', '普通'), ('02', '金卡')");
        // The tests expect score to be qcscore plus hjscore, with null counted as zero: 10 + 2.5 =
        // 12.5, 0 + 7 = 7 and 0 + 0 = 0. M2 is disabled but still listed.
        run("insert into member (membercode, membername, typeno, phone, qcscore, hjscore, state) values "
            "('M1', '张三', '01', '13800', 10, 2.5, '正常'), ('M2', '张四', '02', '13900', null, 7, '禁用'), "
            "('M3', '李五', '01', '15000', null, null, '正常')");
    }

    // The field of every row of the list, in order; empty when the list is closed.
    static QStringList listed(RecordSet* qry, const char* field)
    {
        QStringList out;
        // A closed RecordSet gives an empty list instead of being iterated.
        if (qry->isActive()) {
            qry->forEachRow([&](int row) { out << qry->valueAt(row, u(field)).toString(); });
        }
        return out;
    }
};

TEST_F(ListPickersTest, CaptionsLabelsAndColumns)
{
    struct Case {
        std::function<ListPicker()> make;
        const char* caption;
        const char* label;
        const char* listBox;  // "" when the grid is in no group box
        QStringList titles;
    };
    const Case cases[] = {
        {makeSeller,
         "选择厂商",
         "输入编码、姓名或简码",
         "厂商列表(F3)",
         {"厂商编码", "厂商名称", "拼音简码", "厂商类别", "期初预付", "地址", "电话", "联系人", "邮编",
          "开户行", "帐号", "税号", "备注"}},
        {makeGoods,
         "选择商品",
         "输入编码、名称、款号、简码或条码",
         "",
         {"商品编码", "商品名称", "款号", "颜色", "尺码", "计量单位", "拼音简码", "商品条码", "商品类别",
          "品牌", "备注"}},
        {makeModal, "选择商品", "输入商品名称或款号", "", {"款号", "商品名称", "商品类别", "品牌"}},
        {makeColor, "请选择颜色", "输入编码或名称", "颜色列表(F3)", {"颜色编码", "颜色名称"}},
        {makeSize, "请选择尺码", "输入编码或名称", "尺码列表(F3)", {"尺码编码", "尺码名称"}},
        {makeMember,
         "选择会员",
         "输入卡号、名称或电话",
         "会员列表(F3)",
         {"会员卡号", "会员名称", "会员类别", "会员积分", "性别", "电话", "地址", "Email", "身份证号",
          "出生日期", "状态", "创建日期", "备注"}},
    };
    for (const Case& c : cases) {
        ListPicker p = c.make();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(p.dlg->windowTitle(), u(c.caption));
        QStringList labels;
        // Collects every label in the dialog, so the check passes wherever the prompt label sits
        // in the layout.
        for (QLabel* l : p.dlg->findChildren<QLabel*>()) {
            labels << l->text();
        }
        EXPECT_TRUE(labels.contains(u(c.label)));
        EXPECT_TRUE(labels.contains(u("(F1获取焦点)")));
        auto* box = qobject_cast<QGroupBox*>(p.grid->parentWidget());
        // A grid that is not inside a group box compares as an empty title.
        EXPECT_EQ(box != nullptr ? box->title() : QString(), u(c.listBox));
        QStringList titles;
        for (int i = 0; i < p.grid->columnCount(); ++i) {
            titles << p.grid->column(i).title();
        }
        EXPECT_EQ(titles, c.titles);
        // The buttons are found by object name, because ListPicker has no fields for them.
        auto* ok = p.dlg->findChild<QPushButton*>(u("btnOk"));
        auto* cancel = p.dlg->findChild<QPushButton*>(u("btnCancel"));
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->text(), u("选中(Enter)"));
        EXPECT_EQ(cancel->text(), u("取消(Esc)"));
        EXPECT_EQ(p.edt->objectName(), u("edt"));
        EXPECT_EQ(p.grid->objectName(), u("grid"));
    }
}

TEST_F(ListPickersTest, PresetSearchTextListsAtOnceAndEnterChoosesTheCurrentRow)
{
    struct Case {
        std::function<ListPicker()> make;
        const char* preset;
        const char* field;
        QStringList rows;    // listed before the picker is shown
        const char* chosen;  // after Down and Enter
    };
    // Searches match more than the code. 'hl' finds S1 by its help code whatever the case, '690'
    // finds all four goods by barcode, 'cq' finds K2 by help code, and '150' finds M3 by phone.
    // Down then Enter picks the second row, or the only row when just one matches.
    const Case cases[] = {
        {makeSeller, "华", "sellerno", {"S1", "S2"}, "S2|新华"},
        {makeSeller, "hl", "sellerno", {"S1"}, "S1|华联"},
        {makeGoods, "K1", "spno", {"K1-01-M", "K1-02-M"}, "K1-02-M|衬衫"},
        {makeGoods, "690", "spno", {"K1-01-M", "K1-02-M", "K2-01-S", "K3-01-L"}, "K1-02-M|衬衫"},
        {makeGoods, "cq", "spno", {"K2-01-S"}, "K2-01-S|长裙"},
        {makeModal, "衬", "spmodal", {"K1"}, "K1"},
        {makeModal, "k", "spmodal", {"K1", "K2", "K3"}, "K2"},
        {makeMember, "张", "membercode", {"M1", "M2"}, "M2|张四|02|金卡|7"},
        {makeMember, "150", "membercode", {"M3"}, "M3|李五|01|普通|0"},
        {makeColor, "色", "colorno", {"01", "02"}, "02|白色"},
        {makeSize, "大", "sizeno", {"L", "XL"}, "XL|特大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        ListPicker p = c.make();
        // Setting the text before exec() lists at once; the list does not wait for the dialog to
        // be shown.
        p.edt->setText(u(c.preset));
        EXPECT_EQ(listed(p.qry, c.field), c.rows);
        const int r = runModal(*p.dlg, [&] {
            EXPECT_EQ(listed(p.qry, c.field), c.rows);  // still so once shown
            EXPECT_EQ(p.grid->model()->rowCount(), c.rows.size());
            EXPECT_EQ(p.dlg->focusWidget(), p.edt);
            press(*p.dlg, Qt::Key_Down);  // the list moves although the edit has the focus
            // With a single row, Down stays on row 0, so the row check applies only when there is
            // a second row.
            if (c.rows.size() > 1) {
                EXPECT_EQ(p.grid->currentIndex().row(), 1);
            }
            press(*p.dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(p.result(), u(c.chosen));
        EXPECT_FALSE(p.qry->isActive());  // closing the picker closes its list
    }
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(ListPickersTest, EscCancelAndAnEmptyListChooseNothing)
{
    for (const auto& make : {makeSeller, makeGoods, makeModal, makeMember, makeColor, makeSize}) {
        {
            ListPicker p = make();
            p.edt->setText(u("1"));
            const int r = runModal(*p.dlg, [&] { press(*p.dlg, Qt::Key_Escape); });
            EXPECT_EQ(r, QDialog::Rejected);
            // The result must be empty once separators and zeros are stripped. Even with no
            // choice, the member result reads '||||0', because an unset score still prints as '0'.
            EXPECT_EQ(p.result().remove(u("|")).remove(u("0")), QString());
        }
        {
            ListPicker p = make();
            p.edt->setText(u("1"));
            const int r = runModal(*p.dlg, [&] { p.dlg->findChild<QPushButton*>(u("btnCancel"))->click(); });
            EXPECT_EQ(r, QDialog::Rejected);
            EXPECT_EQ(p.result().remove(u("|")).remove(u("0")), QString());
        }
        {
            // Nothing matches: Enter and OK leave the picker open with no result.
            ListPicker p = make();
            p.edt->setText(u("没有这样的"));
            const int r = runModal(*p.dlg, [&] {
                // The search text matches nothing, so the list is open but empty.
                EXPECT_TRUE(p.qry->isEmpty());
                press(*p.dlg, Qt::Key_Return);
                p.dlg->findChild<QPushButton*>(u("btnOk"))->click();
                EXPECT_TRUE(p.dlg->isVisible());
            });
            EXPECT_EQ(r, QDialog::Rejected);
            EXPECT_EQ(p.result().remove(u("|")).remove(u("0")), QString());
        }
    }
}

TEST_F(ListPickersTest, TreeAndSearchPickersOpenClosedAndEmptyAgainWhenTheTextIsCleared)
{
    // For these four pickers an empty search means no list at all, and Enter with nothing listed
    // does not close the dialog.
    for (const auto& make : {makeSeller, makeGoods, makeModal, makeMember}) {
        ListPicker p = make();
        EXPECT_FALSE(p.qry->isActive());
        const int r = runModal(*p.dlg, [&] {
            EXPECT_FALSE(p.qry->isActive());
            press(*p.dlg, Qt::Key_Return);  // nothing listed: stays open
            EXPECT_TRUE(p.dlg->isVisible());
            p.edt->setText(u("1"));
            EXPECT_TRUE(p.qry->isActive());
            p.edt->clear();
            EXPECT_FALSE(p.qry->isActive());
            EXPECT_EQ(p.grid->model()->rowCount(), 0);
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
    // Colours and sizes list everything when the text is empty.
    for (const auto& make : {makeColor, makeSize}) {
        ListPicker p = make();
        const int r = runModal(*p.dlg, [&] {
            // Colours seed three rows and sizes four; fieldIndex tells which picker is under test,
            // since both share this loop.
            EXPECT_EQ(p.qry->recordCount(), p.qry->fieldIndex(u("colorno")) >= 0 ? 3 : 4);
            // Typing a text and then clearing it must bring the full list back.
            p.edt->setText(u("0"));
            p.edt->clear();
            EXPECT_EQ(p.qry->recordCount(), p.qry->fieldIndex(u("colorno")) >= 0 ? 3 : 4);
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
}

TEST_F(ListPickersTest, TypedPercentUnderscoreAndQuoteFindThemselves)
{
    struct Case {
        std::function<ListPicker()> make;
        const char* text;
        const char* field;
        QStringList rows;
    };
    // The seller search matches typed characters literally: '%' finds only S4, and '_' and 'a_b'
    // find only S5, never 'axb'. Colour '03' is found by '%'. The other pickers have no such row,
    // so their lists must be open and empty rather than failing.
    const Case cases[] = {
        {makeSeller, "%", "sellerno", {"S4"}},
        {makeSeller, "_", "sellerno", {"S5"}},
        {makeSeller, "a_b", "sellerno", {"S5"}},
        {makeSeller, "'", "sellerno", {"S6"}},
        {makeSeller, "it's", "sellerno", {"S6"}},
        {makeColor, "%", "colorno", {"03"}},
        {makeColor, "'", "colorno", {}},
        {makeGoods, "'", "spno", {}},
        {makeModal, "%", "spmodal", {}},
        {makeMember, "_", "membercode", {}},
        {makeSize, "%", "sizeno", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ListPicker p = c.make();
        p.edt->setText(u(c.text));
        // Even an empty match leaves the list open.
        EXPECT_TRUE(p.qry->isActive());
        EXPECT_EQ(listed(p.qry, c.field), c.rows);
    }
    // No statement failed: the error handler saw nothing.
    EXPECT_TRUE(prompts.entries().isEmpty());
}

TEST_F(ListPickersTest, SellerTreeListsACategoryAndEverythingBelowIt)
{
    TfrmSelSeller dlg;
    QTreeWidgetItem* root = dlg.tv->rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u("全部类别"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(node(dlg.tv, "01")->isExpanded());
    EXPECT_EQ(dlg.tv->selectedNode(), nullptr);
    EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("厂商类别(F2)"));

    // Choosing '01' lists S1 and S2, because category 0101 lies below 01; the typename column
    // shows each seller's own category.
    dlg.tv->selectNode(node(dlg.tv, "01"));
    EXPECT_EQ(listed(dlg.qry, "sellerno"), (QStringList{"S1", "S2"}));
    EXPECT_EQ(listed(dlg.qry, "typename"), (QStringList{u("本地"), u("市区")}));
    // Column 4, the opening amount, is shown with two decimals, so 12.5 appears as '12.50'.
    EXPECT_EQ(dlg.grid->cellText(0, 4), u("12.50"));
    dlg.tv->selectNode(root);
    // The root lists all seven sellers, whatever their category.
    EXPECT_EQ(dlg.qry->recordCount(), 7);
    // A search replaces the category's list, and a node chosen later replaces the search's.
    dlg.edt->setText(u("远"));
    EXPECT_EQ(listed(dlg.qry, "sellerno"), (QStringList{"S3"}));
    // Choosing '0101' after the search lists only S2; the search text no longer limits the list.
    dlg.tv->selectNode(node(dlg.tv, "0101"));
    EXPECT_EQ(listed(dlg.qry, "sellerno"), (QStringList{"S2"}));

    const int r = runModal(dlg, [&] {
        // A double click on row 0, column 1, chooses the only listed seller, S2.
        doubleClickAt(dlg.grid->viewport(), dlg.grid->visualRect(dlg.grid->model()->index(0, 1)).center());
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.SellerNo, u("S2"));
    EXPECT_EQ(dlg.SellerName, u("新华"));
}

TEST_F(ListPickersTest, SellerAndMemberFKeysMoveTheFocus)
{
    TfrmSelSeller seller;
    TfrmSelMember member;
    struct Case {
        QDialog* dlg;
        QLineEdit* edt;
        QTreeWidget* tv;
        DbGrid* grid;
    };
    for (const Case& c : {Case{&seller, seller.edt, seller.tv, seller.grid},
                          Case{&member, member.edt, member.tv, member.grid}}) {
        // When shown, the edit has the focus; F2 moves it to the category tree, F3 to the grid and
        // F1 back to the edit.
        const int r = runModal(*c.dlg, [&] {
            EXPECT_EQ(c.dlg->focusWidget(), c.edt);
            press(*c.dlg, Qt::Key_F2);
            EXPECT_EQ(c.dlg->focusWidget(), c.tv);
            press(*c.dlg, Qt::Key_F3);
            EXPECT_EQ(c.dlg->focusWidget(), c.grid);
            press(*c.dlg, Qt::Key_F1);
            EXPECT_EQ(c.dlg->focusWidget(), c.edt);
            press(*c.dlg, Qt::Key_F4);  // not one of theirs
            EXPECT_EQ(c.dlg->focusWidget(), c.edt);
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
}

TEST_F(ListPickersTest, GoodsAndStyleFKeysBringTheirTabToTheFront)
{
    TfrmSelGoods goods;
    TfrmSelModal modal;
    struct Case {
        QDialog* dlg;
        QLineEdit* edt;
        QTabWidget* tabs;
        CodeTree* tvType;
        CodeTree* tvBrand;
        DbGrid* grid;
    };
    for (const Case& c :
         {Case{&goods, goods.edt, goods.PageControl1, goods.tvType, goods.tvBrand, goods.grid},
          Case{&modal, modal.edt, modal.PageControl1, modal.tvType, modal.tvBrand, modal.grid}}) {
        EXPECT_EQ(c.tabs->objectName(), u("PageControl1"));
        // Both tab captions end with a space.
        EXPECT_EQ(c.tabs->tabText(0), u("按类别(F2) "));
        EXPECT_EQ(c.tabs->tabText(1), u("按品牌(F3) "));
        EXPECT_EQ(c.tabs->currentIndex(), 0);
        const int r = runModal(*c.dlg, [&] {
            // F3 brings the brand tab to the front and focuses its tree; on these pickers F4 is
            // the key for the grid.
            press(*c.dlg, Qt::Key_F3);
            EXPECT_EQ(c.tabs->currentIndex(), 1);
            EXPECT_EQ(c.dlg->focusWidget(), c.tvBrand);
            press(*c.dlg, Qt::Key_F4);
            EXPECT_EQ(c.dlg->focusWidget(), c.grid);
            press(*c.dlg, Qt::Key_F2);
            EXPECT_EQ(c.tabs->currentIndex(), 0);
            EXPECT_EQ(c.dlg->focusWidget(), c.tvType);
            press(*c.dlg, Qt::Key_F1);
            EXPECT_EQ(c.dlg->focusWidget(), c.edt);
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
}

TEST_F(ListPickersTest, ColourAndSizeFKeys)
{
    TfrmSelColor color;
    TfrmSelSize size;
    struct Case {
        QDialog* dlg;
        QLineEdit* edt;
        DbGrid* grid;
    };
    for (const Case& c : {Case{&color, color.edt, color.grid}, Case{&size, size.edt, size.grid}}) {
        // Colour and size pickers have only the edit and the grid, so F3 and F1 move the focus and
        // F2 leaves it where it is.
        const int r = runModal(*c.dlg, [&] {
            press(*c.dlg, Qt::Key_F3);
            EXPECT_EQ(c.dlg->focusWidget(), c.grid);
            press(*c.dlg, Qt::Key_F2);  // no tree here
            EXPECT_EQ(c.dlg->focusWidget(), c.grid);
            press(*c.dlg, Qt::Key_F1);
            EXPECT_EQ(c.dlg->focusWidget(), c.edt);
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
}

TEST_F(ListPickersTest, GoodsAndStyleNodesListTheirCategoryOrBrand)
{
    TfrmSelGoods goods;
    // The type tree's root is open but nothing is selected; the brand tree is flat, with three
    // items and no root.
    EXPECT_TRUE(goods.tvType->rootNode()->isExpanded());
    EXPECT_EQ(goods.tvType->selectedNode(), nullptr);
    EXPECT_EQ(goods.tvBrand->rootNode(), nullptr);
    EXPECT_EQ(goods.tvBrand->topLevelItemCount(), 3);
    goods.tvType->selectNode(node(goods.tvType, "01"));
    // '01' covers 0101, so three goods are listed: K1-01-M and K1-02-M in 0101, and K3-01-L in 01.
    EXPECT_EQ(listed(goods.qry, "spno"), (QStringList{"K1-01-M", "K1-02-M", "K3-01-L"}));
    EXPECT_EQ(listed(goods.qry, "colorname"), (QStringList{u("黑色"), u("白色"), u("黑色")}));
    goods.tvBrand->selectNode(node(goods.tvBrand, "1"));  // brand "1" lists brand "10" too
    // The brand selection replaces the category list instead of narrowing it: K3 (brand 2) drops
    // out and K2 (brand 10, category 02) appears.
    EXPECT_EQ(listed(goods.qry, "spno"), (QStringList{"K1-01-M", "K1-02-M", "K2-01-S"}));
    goods.tvType->selectNode(goods.tvType->rootNode());
    // The root of the type tree lists all four goods.
    EXPECT_EQ(goods.qry->recordCount(), 4);

    TfrmSelModal modal;
    modal.tvBrand->selectNode(node(modal.tvBrand, "2"));
    // Brand '2' has only K3.
    EXPECT_EQ(listed(modal.qry, "spmodal"), (QStringList{"K3"}));
    modal.tvType->selectNode(node(modal.tvType, "0101"));
    EXPECT_EQ(listed(modal.qry, "spmodal"), (QStringList{"K1"}));  // two goods, one style
    const int r = runModal(modal, [&] {
        doubleClickAt(modal.grid->viewport(),
                      modal.grid->visualRect(modal.grid->model()->index(0, 0)).center());
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(modal.SpModal, u("K1"));
}

TEST_F(ListPickersTest, MemberRootListsEveryMemberWithScoreAndDoubleClickDoesNotChoose)
{
    TfrmSelMember dlg;
    EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("会员类别(F2)"));
    ASSERT_NE(dlg.tv->rootNode(), nullptr);
    EXPECT_EQ(dlg.tv->rootNode()->text(0), u("全部类别"));
    EXPECT_TRUE(dlg.tv->rootNode()->isExpanded());
    // Child 1 of the root is type 02, shown with its code in brackets.
    EXPECT_EQ(dlg.tv->rootNode()->child(1)->text(0), u("[02]金卡"));

    dlg.tv->selectNode(dlg.tv->rootNode());
    EXPECT_EQ(listed(dlg.qry, "membercode"), (QStringList{"M1", "M2", "M3"}));  // "禁用" ones too
    EXPECT_EQ(listed(dlg.qry, "score"), (QStringList{"12.5", "7", "0"}));
    // The footer under column 3, the score, sums 12.5 + 7 + 0 = 19.50.
    EXPECT_EQ(dlg.grid->footerText(3), u("19.50"));
    dlg.tv->selectNode(node(dlg.tv, "01"));
    EXPECT_EQ(listed(dlg.qry, "membercode"), (QStringList{"M1", "M3"}));

    const int r = runModal(dlg, [&] {
        // Unlike the other list pickers, a double click on a member row leaves the picker open;
        // the OK button then chooses the current row, M1.
        doubleClickAt(dlg.grid->viewport(), dlg.grid->visualRect(dlg.grid->model()->index(0, 0)).center());
        EXPECT_TRUE(dlg.isVisible());
        dlg.btnOk->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.MemberCode, u("M1"));
    EXPECT_EQ(dlg.MemberName, u("张三"));
    EXPECT_EQ(dlg.TypeNo, u("01"));
    EXPECT_EQ(dlg.TypeName, u("普通"));
    EXPECT_DOUBLE_EQ(dlg.Score, 12.5);
}

TEST_F(ListPickersTest, UpAndDownMoveTheListOnceWhateverHasTheFocus)
{
    TfrmSelColor dlg;
    const int r = runModal(dlg, [&] {
        // There are three colours and recNo counts from 0, so two Downs from row 0 reach the last
        // row, 2.
        ASSERT_EQ(dlg.qry->recordCount(), 3);
        press(dlg, Qt::Key_Down);
        press(dlg, Qt::Key_Down);
        EXPECT_EQ(dlg.qry->recNo(), 2);
        press(dlg, Qt::Key_Down);  // stays on the last row
        EXPECT_EQ(dlg.qry->recNo(), 2);
        press(dlg, Qt::Key_Up);
        EXPECT_EQ(dlg.qry->recNo(), 1);
        // In the grid the grid moves by itself, one row per key.
        press(dlg, Qt::Key_F3);
        press(dlg, Qt::Key_Up);
        // Up in the grid moves from row 1 to row 0 exactly once; the dialog does not move the
        // record set a second time when the grid has the focus.
        EXPECT_EQ(dlg.qry->recNo(), 0);
        EXPECT_EQ(dlg.grid->currentIndex().row(), 0);
        press(dlg, Qt::Key_Down);
        EXPECT_EQ(dlg.qry->recNo(), 1);
        // The grid's current row is 1, so the second colour is chosen.
        press(dlg, Qt::Key_Return);  // Enter in the grid chooses too
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.ColorNo, u("02"));
    EXPECT_EQ(dlg.ColorName, u("白色"));
}

TEST_F(ListPickersTest, SizeGroupLimitsTheSizesAndTheSearch)
{
    {
        TfrmSelSize dlg;
        dlg.SizeGroup = 1;
        const int r = runModal(dlg, [&] {
            // Group 1 lists only its sizes, M and S.
            EXPECT_EQ(listed(dlg.qry, "sizeno"), (QStringList{"M", "S"}));
            dlg.edt->setText(u("大"));  // L and XL are not in the group
            EXPECT_EQ(listed(dlg.qry, "sizeno"), QStringList());
            dlg.edt->setText(u("小"));
            // Only S matches the new text within the group, so Enter chooses it.
            press(dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.SizeNo, u("S"));
        EXPECT_EQ(dlg.SizeName, u("小"));
    }
    {
        // A group set before a preset text limits it too.
        TfrmSelSize dlg;
        dlg.SizeGroup = 1;
        dlg.edt->setText(u("M"));
        const int r = runModal(dlg, [&] {
            EXPECT_EQ(listed(dlg.qry, "sizeno"), (QStringList{"M"}));
            doubleClickAt(dlg.grid->viewport(),
                          dlg.grid->visualRect(dlg.grid->model()->index(0, 1)).center());
        });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.SizeNo, u("M"));
    }
}

TEST_F(ListPickersTest, EveryColumnInViewOnA1024By768Screen)
{
    // Thirty rows each with the longest texts a shop keeps: the list scrolls
    // down, which takes room from the columns.
    const char* rows = "with recursive c(n) as (select 1 union all select n + 1 from c where n < 30) ";
    conn().exec(
        u(rows) +
        u("insert into member (membercode, membername, typeno, sex, phone, addr, email, sfz, birthday, "
          "createdate, qcscore, hjscore, state, mm) select printf('880000%04d', n), '欧阳晓明', '02', "
          "'女', printf('0755-%08d', 88880000 + n), '深圳市福田区华强北路1001号电子大厦', "
          "'ouyang.xiaoming@example.com', printf('44030119850612%04d', n), '1985-06-12', "
          "'2026-12-01', 1000, 11345.5, '正常', '老顾客，喜欢深色' from c"));
    conn().exec(
        u(rows) +
        u("insert into goods (spno, spname, spmodal, typeno, brandno, colorno, sizeno, spdw, hlpcode, "
          "barcode, mm) select printf('K26%03d-03-XL', n), '纯棉修身长袖衬衫', printf('K26%03d-001', n), "
          "'0101', '10', '03', 'XL', '件', 'CMXSCXCS', printf('692100300%04d', n), "
          "'秋冬新款，面料含棉百分之九十五' from c"));
    conn().exec(
        u(rows) +
        u("insert into seller (sellerno, sellername, hlpcode, typeno, qcje, addr, phone, psn, postno, "
          "bank, accno, taxno, mm) select printf('GZ%04d', n), '广州市白云区华丰服装有限公司', "
          "'GZSBYQHFFZ', '0101', 1250000.5, '广州市白云区机场路1688号', '020-86668888', '陈国强', "
          "'510000', '中国工商银行广州白云支行', '3602000109000123456', '91440111MA59ABCD1X', "
          "'月结六十天' from c"));
    conn().exec(u(rows) +
                u("insert into colors (colorno, colorname) select printf('C%03d', n), '藏青色' from c"));
    conn().exec(u(rows) +
                u("insert into sizes (sizeno, sizename) select printf('Z%03d', n), '特特大' from c"));

    struct Case {
        std::function<ListPicker()> make;
        const char* search;  // lists the long rows
    };
    const Case cases[] = {{makeSeller, "GZ"},     {makeGoods, "K26"}, {makeModal, "K26"},
                          {makeMember, "880000"}, {makeColor, "C"},   {makeSize, "Z"}};
    for (const Case& c : cases) {
        ListPicker p = c.make();
        SCOPED_TRACE(p.dlg->windowTitle().toStdString() + " " + c.search);
        const int r = runModal(*p.dlg, [&] {
            p.edt->setText(u(c.search));
            // processEvents lets the layout settle after the list fills, before any geometry is
            // read.
            QApplication::processEvents();
            EXPECT_GE(p.qry->recordCount(), 30);
            const QRect frame = p.dlg->frameGeometry();
            // The whole window frame, title bar included, must fit in 1024 by 768.
            EXPECT_LE(frame.width(), 1024);
            EXPECT_LE(frame.height(), 768);
            // A horizontal scroll bar maximum of 0 means every column fits across the grid.
            EXPECT_EQ(p.grid->horizontalScrollBar()->maximum(), 0);
            const QHeaderView* hh = p.grid->horizontalHeader();
            const int last = p.grid->columnCount() - 1;
            // The last column must start inside the viewport and end no further right than the
            // viewport's width.
            EXPECT_GE(hh->sectionViewportPosition(last), 0);
            EXPECT_LE(hh->sectionViewportPosition(last) + hh->sectionSize(last), p.grid->viewport()->width());
        });
        EXPECT_EQ(r, QDialog::Rejected);
    }
}

TEST_F(ListPickersTest, AFailedListGoesToTheErrorHandlerAndStaysClosed)
{
    TfrmSelSeller dlg;
    dlg.edt->setText(u("华"));
    // A first search opens the list, so the failure below is seen closing a list that was open.
    ASSERT_TRUE(dlg.qry->isActive());
    // Any statement against the seller table throws DbError, so the next search fails at the
    // database.
    conn().setExecHook([](const QString& sql) {
        if (sql.contains(u("from seller"))) {
            throw DbError(u("disk I/O error"), sql);
        }
    });
    dlg.edt->setText(u("华联"));
    // The hook is cleared straight away so later statements run normally.
    conn().setExecHook({});
    EXPECT_FALSE(dlg.qry->isActive());
    EXPECT_EQ(dlg.grid->model()->rowCount(), 0);
    // Exactly one message is raised for the failure, and its text carries the database's error.
    ASSERT_EQ(prompts.entries().size(), 1);
    EXPECT_EQ(prompts.entries().first().caption, u("错误"));
    EXPECT_TRUE(prompts.last().contains(u("disk I/O error")));
    // Calling the OK handler with the list closed sets no result.
    dlg.btnOkClick();  // nothing to choose
    EXPECT_TRUE(dlg.SellerNo.isEmpty());
}

}  // namespace
