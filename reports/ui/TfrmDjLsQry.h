#pragma once

#include "RetailReportPage.h"

class PickEdit;
class QGroupBox;
class QLineEdit;

// The retail bills of a period, with the current bill's lines and payments
// below them.
class TfrmDjLsQry : public RetailReportPage {
    Q_OBJECT
public:
    explicit TfrmDjLsQry(QWidget* parent = nullptr);

    QLineEdit* edtPsn = nullptr;
    PickEdit* edtMember = nullptr;
    QLineEdit* edtDjno = nullptr;
    QGroupBox* gbD = nullptr;
    QGroupBox* gbSk = nullptr;
    DbGrid* gridD = nullptr;
    DbGrid* gridSk = nullptr;
    RecordSet* qryD = nullptr;
    RecordSet* qrySk = nullptr;

    // While the preview is open, moving through the bills leaves the lower grids.
    bool FPrinting = false;

public Q_SLOTS:
    void btnQueryClick() override;
    void btnPrintClick() override;

private:
    void qryMAfterScroll();

    qint64 m_shownPid = -1;
};
