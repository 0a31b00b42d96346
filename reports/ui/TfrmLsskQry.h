#pragma once

#include "RetailReportPage.h"

class QComboBox;
class QLineEdit;

// The payment lines of the retail bills of a period.
class TfrmLsskQry : public RetailReportPage {
    Q_OBJECT
public:
    explicit TfrmLsskQry(QWidget* parent = nullptr);

    QLineEdit* edtPsn = nullptr;
    QComboBox* cboType = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
