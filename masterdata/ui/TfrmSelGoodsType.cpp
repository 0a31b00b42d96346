/*
 * Shows the goods category tree and returns the chosen category's code and name, refusing nodes
 * without a code and, unless AllowParent is set, parents.
 */
#include "TfrmSelGoodsType.h"

#include "widgets/CodeTree.h"

TfrmSelGoodsType::TfrmSelGoodsType(QWidget* parent) : TreePickerBase(parent, QStringLiteral("商品类别列表"))
{
    setObjectName(QStringLiteral("frmSelGoodsType"));
    setWindowTitle(QStringLiteral("请选择商品类别"));
    showCategories(CategoryKind::Goods);
}

void TfrmSelGoodsType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    // A node without a code cannot be chosen.
    if (node == nullptr || CodeTree::nodeCode(node).isEmpty()) {
        return;
    }
    if (!AllowParent && openInsteadOfChoosing(node)) {
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
