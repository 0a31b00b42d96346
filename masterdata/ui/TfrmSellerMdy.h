/*
 * Declares the supplier detail dialog. Its editors are public so TfrmSeller can preset them, and
 * edtType is a PickEdit that holds both the category code and the name. The dialog overrides the
 * checking, writing and clearing hooks of TfrmMdyBase.
 */
#pragma once

#include "TfrmMdyBase.h"

class PickEdit;
class QLineEdit;

// "厂商详情": adds suppliers to, or changes one of, the supplier list.
class TfrmSellerMdy : public TfrmMdyBase {
    Q_OBJECT
public:
    explicit TfrmSellerMdy(QWidget* parent = nullptr);

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    PickEdit* edtType = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtPsn = nullptr;
    QLineEdit* edtPostno = nullptr;
    QLineEdit* edtBank = nullptr;
    QLineEdit* edtAccno = nullptr;
    QLineEdit* edtTaxno = nullptr;
    QLineEdit* edtMm = nullptr;

protected:
    bool CheckInput() override;
    void WriteFields(RecordSet& rs) override;
    void ClearInput() override;
};
