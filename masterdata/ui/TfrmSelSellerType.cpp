#include "TfrmSelSellerType.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "widgets/CodeTree.h"

#include <QPushButton>

TfrmSelSellerType::TfrmSelSellerType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelSellerType"));
    setWindowTitle(QStringLiteral("请选择厂商类别"));
    applyPickerLook(this);
    layTreePicker(this, QStringLiteral("厂商类别列表"), tv, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelSellerType::btnOkClick);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, &TfrmSelSellerType::btnOkClick);

    Connection& conn = dmMain->conn;
    tv->buildLevelTree(PickerQueries::categoryRows(conn, CategoryKind::Seller),
                       PickerQueries::categoryLevels(conn, CategoryKind::Seller), QStringLiteral("全部类别"));
    ExpandNodeFully(tv->rootNode());
    QTreeWidgetItem* root = tv->rootNode();
    tv->selectNode(root->childCount() > 0 ? root->child(0) : root);
    tv->setFocus();
}

void TfrmSelSellerType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr) {
        return;
    }
    if (node->childCount() > 0) {
        ExpandNodeFully(node);
        tv->selectNode(node->child(0));
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
