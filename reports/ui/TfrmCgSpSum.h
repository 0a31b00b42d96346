#pragma once

#include "widgets/ReportPage.h"

class PickEdit;
class RecordSet;

// Quantity and amount received per goods item on the purchase receipts of a
// period, for one supplier or all. Titles of the main columns sort the result.
class TfrmCgSpSum : public ReportPage {
    Q_OBJECT
public:
    explicit TfrmCgSpSum(QWidget* parent = nullptr);

    PickEdit* edtSeller = nullptr;
    RecordSet* ADOQuery1 = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
    void btnPrintClick() override;
};
