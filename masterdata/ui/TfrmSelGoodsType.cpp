#include "TfrmSelGoodsType.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "widgets/CodeTree.h"

#include <QPushButton>

TfrmSelGoodsType::TfrmSelGoodsType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelGoodsType"));
    setWindowTitle(QStringLiteral("请选择商品类别"));
    applyPickerLook(this);
    layTreePicker(this, QStringLiteral("商品类别列表"), tv, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelGoodsType::btnOkClick);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, &TfrmSelGoodsType::btnOkClick);

    Connection& conn = dmMain->conn;
    tv->buildLevelTree(PickerQueries::categoryRows(conn, CategoryKind::Goods),
                       PickerQueries::categoryLevels(conn, CategoryKind::Goods), QStringLiteral("全部类别"));
    ExpandNodeFully(tv->rootNode());
    QTreeWidgetItem* root = tv->rootNode();
    tv->selectNode(root->childCount() > 0 ? root->child(0) : root);
    tv->setFocus();
}

void TfrmSelGoodsType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr || CodeTree::nodeCode(node).isEmpty()) {
        return;
    }
    if (!AllowParent && node->childCount() > 0) {
        ExpandNodeFully(node);
        tv->selectNode(node->child(0));
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
