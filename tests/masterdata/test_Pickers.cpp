#include "masterdata/ui/TfrmSelBrand.h"
#include "masterdata/ui/TfrmSelGoodsType.h"
#include "masterdata/ui/TfrmSelMemberType.h"
#include "masterdata/ui/TfrmSelSellerType.h"
#include "widgets/CodeTree.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

class PickersTest : public DbTest {
protected:
    void run(const char* sql) { conn().exec(u(sql)); }

    // Shows the picker modally; act runs inside its loop once it is shown and
    // active. A picker still open afterwards is cancelled, so no test can hang.
    int runModal(QDialog& dlg, const std::function<void()>& act)
    {
        whenModal([&](QWidget* w) {
            showActive(w);
            act();
            if (dlg.isVisible()) {
                dlg.reject();
            }
        });
        return dlg.exec();
    }

    // A key as the user types it: to whatever has the focus.
    static void press(QDialog& dlg, int key)
    {
        QWidget* target = dlg.focusWidget() != nullptr ? dlg.focusWidget() : &dlg;
        sendKey(target, key);
    }

    // A double click as the mouse makes it: press, release, double click, release.
    static void doubleClickAt(QWidget* viewport, QPoint pos)
    {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    }

    static void doubleClick(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        doubleClickAt(tree->viewport(), tree->visualItemRect(node).center());
    }

    static QTreeWidgetItem* node(CodeTree* tree, const char* code)
    {
        return NodeAtIndex(tree, FindNodeByCode(tree, u(code)));
    }

    TestPrompter prompts;
};

// ---------------------------------------------------------------- category, brand and type trees

class CategoryPickersTest : public PickersTest {
protected:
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
    EXPECT_EQ(FindNodeByCode(dlg.tv, u("011")), -1);
    EXPECT_EQ(FindNodeByCode(dlg.tv, u("0301")), -1);
    for (QTreeWidgetItem* n : TreeNodes(dlg.tv)) {
        EXPECT_TRUE(n->childCount() == 0 || n->isExpanded()) << CodeTree::nodeCode(n).toStdString();
    }
    EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "01"));
    EXPECT_EQ(node(dlg.tv, "0101")->text(0), u("[0101]衬衫"));
}

TEST_F(CategoryPickersTest, LeafOnlyEnterOpensAParentThenChoosesTheLeaf)
{
    TfrmSelGoodsType dlg;
    // Fold the parent to see that Enter opens it again, fully.
    node(dlg.tv, "0101")->setExpanded(false);
    node(dlg.tv, "01")->setExpanded(false);
    const int r = runModal(dlg, [&] {
        press(dlg, Qt::Key_Return);  // on "01", a parent: refused, moves to "0101"
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(node(dlg.tv, "01")->isExpanded());
        EXPECT_TRUE(node(dlg.tv, "0101")->isExpanded());
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101"));
        press(dlg, Qt::Key_Return);  // "0101" still has a sub-category
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101001"));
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
    dlg.AllowParent = true;
    const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.TypeNo, u("01"));
    EXPECT_EQ(dlg.TypeName, u("男装"));
}

TEST_F(CategoryPickersTest, RootIsNeverAGoodsCategoryAndEscChoosesNothing)
{
    for (const bool allowParent : {false, true}) {
        TfrmSelGoodsType dlg;
        dlg.AllowParent = allowParent;
        dlg.tv->selectNode(dlg.tv->rootNode());
        const int r = runModal(dlg, [&] {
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
        EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "0101"));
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
    EXPECT_EQ(dlg.tv->selectedNode(), dlg.tv->rootNode());
    const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(dlg.TypeNo.isEmpty());
}

TEST_F(PickersTest, SupplierCategoryForcesALeafAndGivesTheRootWhenThereIsNone)
{
    {
        TfrmSelSellerType dlg;
        EXPECT_EQ(dlg.windowTitle(), u("请选择厂商类别"));
        EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("厂商类别列表"));
        EXPECT_EQ(dlg.tv->selectedNode(), dlg.tv->rootNode());
        const int r = runModal(dlg, [&] { press(dlg, Qt::Key_Return); });
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_EQ(dlg.TypeNo, QString());
        EXPECT_EQ(dlg.TypeName, QString());
    }
    run("insert into sellertype (typeno, typename) values ('01', '本地'), ('0101', '市区'), ('02', '外地')");
    TfrmSelSellerType dlg;
    EXPECT_EQ(dlg.tv->selectedNode(), node(dlg.tv, "01"));
    const int r = runModal(dlg, [&] {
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
    run("insert into brand (brandno, brandname) values ('2', '乙牌'), ('1', '甲牌')");
    run("insert into membertype (typeno, typename) values ('01', '普通'), ('02', '金卡')");
    {
        TfrmSelBrand dlg;
        EXPECT_EQ(dlg.windowTitle(), u("请选择品牌"));
        EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.tv->parentWidget())->title(), u("品牌列表"));
        EXPECT_EQ(dlg.tv->rootNode(), nullptr);
        ASSERT_EQ(dlg.tv->topLevelItemCount(), 2);
        EXPECT_EQ(dlg.tv->topLevelItem(0)->text(0), u("[1]甲牌"));
        EXPECT_EQ(dlg.tv->selectedNode(), nullptr);
        const int r = runModal(dlg, [&] {
            press(dlg, Qt::Key_Return);  // nothing selected: nothing happens
            EXPECT_TRUE(dlg.isVisible());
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
            dlg.tv->selectNode(dlg.tv->topLevelItem(0));
            dlg.btnCancel->click();
        });
        EXPECT_EQ(r, QDialog::Rejected);
        EXPECT_TRUE(dlg.TypeNo.isEmpty());
    }
}

}  // namespace
