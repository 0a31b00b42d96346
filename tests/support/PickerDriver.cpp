/*
 * Answers the next tree picker dialog by selecting the node with a given code and clicking OK; a
 * missing picker or node fails the test.
 */
#include "PickerDriver.h"

#include "ModalDriver.h"

#include "masterdata/ui/PickerKit.h"
#include "widgets/CodeTree.h"

#include <gtest/gtest.h>

void pickTreeNodeWhenShown(const QString& code)
{
    whenModal([code](QWidget* w) {
        auto* picker = qobject_cast<TreePickerBase*>(w);
        ASSERT_NE(picker, nullptr);
        QTreeWidgetItem* node = NodeAtIndex(picker->tv, FindNodeByCode(picker->tv, code));
        ASSERT_NE(node, nullptr) << code.toStdString();
        picker->tv->selectNode(node);
        picker->btnOkClick();
    });
}
