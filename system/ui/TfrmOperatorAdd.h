#pragma once

#include "FieldDialog.h"

// Creates operators one after another; it closes only by "取消".
class TfrmOperatorAdd : public FieldDialog {
    Q_OBJECT
public:
    explicit TfrmOperatorAdd(QWidget* parent = nullptr);

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtPwd1 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    void btnYesClick();
};
