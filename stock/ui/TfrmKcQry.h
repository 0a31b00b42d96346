#pragma once

#include "widgets/ReportPage.h"

class PickEdit;
class RecordSet;

// The stock on hand of every goods item with a stock balance row, by category,
// brand and goods item.
class TfrmKcQry : public ReportPage {
    Q_OBJECT
public:
    explicit TfrmKcQry(QWidget* parent = nullptr);

    PickEdit* edtType = nullptr;
    PickEdit* edtBrand = nullptr;
    PickEdit* edtSp = nullptr;
    RecordSet* qryM = nullptr;

public Q_SLOTS:
    void btnQueryClick() override;
};
