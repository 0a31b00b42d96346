#pragma once

#include "RetailReportPage.h"

class PickEdit;
class QLineEdit;

// The sold lines of the retail bills of a period with their goods' details.
class TfrmLsspQry : public RetailReportPage {
    Q_OBJECT
public:
    explicit TfrmLsspQry(QWidget* parent = nullptr);

    QLineEdit* edtDjno = nullptr;
    PickEdit* edtType = nullptr;
    PickEdit* edtSp = nullptr;
    PickEdit* edtBrand = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
