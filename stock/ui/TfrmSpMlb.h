#pragma once

#include "CostReportPage.h"

// Operating profit analysis: quantity sold, sales amount, cost, margin and
// margin percentage per goods item for a period.
class TfrmSpMlb : public CostReportPage {
    Q_OBJECT
public:
    explicit TfrmSpMlb(QWidget* parent = nullptr);

public Q_SLOTS:
    void btnQueryClick() override;
};
