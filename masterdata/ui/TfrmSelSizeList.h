#pragma once

#include "PickerKit.h"

#include <QString>
#include <QStringList>

// "请选择尺码": every size as a node of a flat tree. With tick boxes the caller
// reads the ticked sizes in list order; at least one must be ticked, at most
// the 20 positions of a size group.
class TfrmSelSizeList : public TreePickerBase {
    Q_OBJECT
public:
    explicit TfrmSelSizeList(QWidget* parent = nullptr);

    // Switches the tree to tick boxes (several sizes).
    void setMultiSelect(bool on);

    // Results: the current node's code and name; with tick boxes also the ticked codes.
    QString SizeNo;
    QString SizeName;
    QStringList ticked() const;

public Q_SLOTS:
    void btnOkClick() override;
};
