/*
 * Supplier-category picker on the shared tree-picker base: the constructor fills the tree with
 * supplier categories, and OK stores the selected node's code and name in TypeNo and TypeName.
 */
#include "TfrmSelSellerType.h"

#include "widgets/CodeTree.h"

TfrmSelSellerType::TfrmSelSellerType(QWidget* parent) : TreePickerBase(parent, QStringLiteral("厂商类别列表"))
{
    setObjectName(QStringLiteral("frmSelSellerType"));
    setWindowTitle(QStringLiteral("请选择厂商类别"));
    showCategories(CategoryKind::Seller);
}

void TfrmSelSellerType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr || openInsteadOfChoosing(node)) {
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
