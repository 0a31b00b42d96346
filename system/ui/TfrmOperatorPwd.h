/*
 * Declares the logged-in operator's own password dialog: a read-only name, three password boxes
 * and the save and close buttons.
 */
#pragma once

#include "FieldDialog.h"

// The logged-in operator changes his own password.
class TfrmOperatorPwd : public FieldDialog {
    Q_OBJECT
public:
    explicit TfrmOperatorPwd(QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QLineEdit* edtOldPwd = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtPwd1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void btnSaveClick();
};
