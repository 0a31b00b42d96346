#include "TfrmSelBrand.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "widgets/CodeTree.h"

#include <QPushButton>

TfrmSelBrand::TfrmSelBrand(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelBrand"));
    setWindowTitle(QStringLiteral("请选择品牌"));
    applyPickerLook(this);
    layTreePicker(this, QStringLiteral("品牌列表"), tv, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelBrand::btnOkClick);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, &TfrmSelBrand::btnOkClick);

    tv->buildFlat(PickerQueries::brandRows(dmMain->conn));
    tv->setFocus();
}

void TfrmSelBrand::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr) {
        return;
    }
    BrandNo = CodeTree::nodeCode(node);
    BrandName = CodeTree::nodeName(node);
    accept();
}
