#include "TfrmSelMemberType.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "widgets/CodeTree.h"

#include <QPushButton>

TfrmSelMemberType::TfrmSelMemberType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelMemberType"));
    setWindowTitle(QStringLiteral("请选择会员类型"));
    applyPickerLook(this);
    layTreePicker(this, QStringLiteral("类型列表"), tv, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelMemberType::btnOkClick);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, &TfrmSelMemberType::btnOkClick);

    tv->buildFlat(PickerQueries::memberTypeRows(dmMain->conn));
    tv->setFocus();
}

void TfrmSelMemberType::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr) {
        return;
    }
    TypeNo = CodeTree::nodeCode(node);
    TypeName = CodeTree::nodeName(node);
    accept();
}
