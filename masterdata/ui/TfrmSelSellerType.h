#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a supplier category; only a category without sub-categories can be
// chosen (OK on a parent opens it and moves to its first sub-category). With no
// category at all the root is chosen, with an empty code and name.
class TfrmSelSellerType : public TreePickerBase {
    Q_OBJECT
public:
    explicit TfrmSelSellerType(QWidget* parent = nullptr);

    // Results.
    QString TypeNo;
    QString TypeName;

public Q_SLOTS:
    void btnOkClick() override;
};
