#pragma once

#include "TfrmMdyBase.h"

class PickEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "会员详情": adds members to, or changes one of, the member list.
class TfrmMemberMdy : public TfrmMdyBase {
    Q_OBJECT
public:
    explicit TfrmMemberMdy(QWidget* parent = nullptr);

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cboSex = nullptr;
    PickEdit* edtType = nullptr;
    QLineEdit* edtQcScore = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtSfz = nullptr;
    QDateEdit* edtBirthday = nullptr;
    QComboBox* cboState = nullptr;
    QLineEdit* edtMm = nullptr;

    void ClearInput() override;

protected:
    bool CheckInput() override;
    void WriteFields(RecordSet& rs) override;
};

// The date a birthday picker shows when nothing was chosen: the date value 0.
QDate emptyBirthday();
