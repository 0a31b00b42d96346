/*
 * Lists every member type as a flat tree and, on OK, returns the selected node's code and name in
 * TypeNo and TypeName.
 */
#include "TfrmSelMemberType.h"

#include "core/MainDM.h"
#include "widgets/CodeTree.h"

TfrmSelMemberType::TfrmSelMemberType(QWidget* parent) : TreePickerBase(parent, QStringLiteral("类型列表"))
{
    setObjectName(QStringLiteral("frmSelMemberType"));
    setWindowTitle(QStringLiteral("请选择会员类型"));
    tv->buildFlat(PickerQueries::memberTypeRows(dmMain->conn));
}

void TfrmSelMemberType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    // With no node selected OK does nothing.
    if (node == nullptr) {
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
