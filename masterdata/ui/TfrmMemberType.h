#pragma once

#include "ListEditUi.h"

class DbGrid;
class QComboBox;
class QLineEdit;

// "会员类型": the member types with their price and points rules, edited on
// "基本信息".
class TfrmMemberType : public TfrmListEditDialog {
    Q_OBJECT
public:
    explicit TfrmMemberType(QWidget* parent = nullptr);

    DbGrid* DBGridEh1 = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtZkd = nullptr;
    QComboBox* cboZktype = nullptr;
    QLineEdit* edtJfrate = nullptr;
    QComboBox* cboJftype = nullptr;

protected:
    void focusNewRow() override;
    void focusEditRow() override;
};
