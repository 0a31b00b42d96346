#pragma once

#include "RetailReportPage.h"

class PickEdit;

// Quantity and amount sold per goods item in a period.
class TfrmLsspSum : public RetailReportPage {
    Q_OBJECT
public:
    explicit TfrmLsspSum(QWidget* parent = nullptr);

    PickEdit* edtType = nullptr;
    PickEdit* edtBrand = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
