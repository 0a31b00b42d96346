#pragma once

#include "RetailReportPage.h"

class QComboBox;
class QLineEdit;

// The retail payments of a period summed per day, operator and payment kind.
class TfrmLsskSum : public RetailReportPage {
    Q_OBJECT
public:
    explicit TfrmLsskSum(QWidget* parent = nullptr);

    QLineEdit* edtPsn = nullptr;
    QComboBox* cboType = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
