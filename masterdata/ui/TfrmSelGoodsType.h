#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a goods category from the category tree. Without AllowParent only a
// category without sub-categories can be chosen: OK on a parent opens it and
// moves to its first sub-category instead.
class TfrmSelGoodsType : public TreePickerBase {
    Q_OBJECT
public:
    explicit TfrmSelGoodsType(QWidget* parent = nullptr);

    // Input: whether a category with sub-categories may be chosen.
    bool AllowParent = false;
    // Results.
    QString TypeNo;
    QString TypeName;

public Q_SLOTS:
    void btnOkClick() override;
};
