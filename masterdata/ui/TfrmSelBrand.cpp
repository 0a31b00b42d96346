/*
 * Lists every brand as a flat tree and, on OK, returns the selected node's code and name in
 * BrandNo and BrandName.
 */
#include "TfrmSelBrand.h"

#include "core/MainDM.h"
#include "widgets/CodeTree.h"

TfrmSelBrand::TfrmSelBrand(QWidget* parent) : TreePickerBase(parent, QStringLiteral("品牌列表"))
{
    setObjectName(QStringLiteral("frmSelBrand"));
    setWindowTitle(QStringLiteral("请选择品牌"));
    tv->buildFlat(PickerQueries::brandRows(dmMain->conn));
}

void TfrmSelBrand::btnOkClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    // Without a selected node OK does nothing and the picker stays open.
    if (node == nullptr) {
        return;
    }
    BrandNo = CodeTree::nodeCode(node);
    BrandName = CodeTree::nodeName(node);
    accept();
}
