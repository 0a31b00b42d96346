#pragma once

#include "CostReportPage.h"

class QProgressBar;

// Stock cost analysis: opening stock and value, the period's movements and the
// closing quantity, value and unit cost per goods item.
class TfrmKcSumCb : public CostReportPage {
    Q_OBJECT
public:
    explicit TfrmKcSumCb(QWidget* parent = nullptr);

    QProgressBar* prg = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
