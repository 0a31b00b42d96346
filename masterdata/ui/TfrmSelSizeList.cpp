/*
 * Size picker showing every size as a flat tree, read once in the constructor. Without tick boxes
 * it chooses the current node. With them (setMultiSelect), OK also requires a tick count that a
 * size group can hold; the caller reads ticked(), while SizeNo and SizeName still come from the
 * current node.
 */
#include "TfrmSelSizeList.h"

#include "core/MainDM.h"
#include "masterdata/SizeGroups.h"
#include "widgets/CodeTree.h"
#include "widgets/Prompter.h"

TfrmSelSizeList::TfrmSelSizeList(QWidget* parent) : TreePickerBase(parent, QStringLiteral("尺码列表"))
{
    setObjectName(QStringLiteral("frmSelSizeList"));
    setWindowTitle(QStringLiteral("请选择尺码"));
    tv->buildFlat(PickerQueries::sizeRows(dmMain->conn));
    // A double click chooses only a single size: with tick boxes it would take
    // whatever happens to be ticked.
    disconnect(tv, &QTreeWidget::itemDoubleClicked, this, &TreePickerBase::btnOkClick);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!tv->tickBoxes()) {
            btnOkClick();
        }
    });
}

void TfrmSelSizeList::setMultiSelect(bool on)
{
    tv->setTickBoxes(on);
}

QStringList TfrmSelSizeList::ticked() const
{
    return tv->tickedCodes();
}

void TfrmSelSizeList::btnOkClick()
{
    QTreeWidgetItem* node = tv->currentItem();
    if (node == nullptr) {
        return;
    }
    if (tv->tickBoxes()) {
        const int n = static_cast<int>(tv->tickedCodes().size());
        if (n == 0) {
            return;
        }
        // Example: with 20 positions, ticking 21 sizes shows the message and leaves the dialog
        // open; ticking none has already returned silently above.
        if (n > SizeGroupPositions) {
            ShowInfo(sizeGroupTooLargeText());
            return;
        }
    }
    SizeNo = CodeTree::nodeCode(node);
    SizeName = CodeTree::nodeName(node);
    accept();
}
