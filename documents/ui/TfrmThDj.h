#pragma once

#include "DjListDialog.h"

class QDateEdit;
class QGroupBox;
class QPushButton;

// The receipt look-up ("查询单据单据"): saved retail bills of a date range with
// the lines of the current one. Reprints a bill's receipt, or closes with OK and
// the bill's id in FPid for a whole-bill return, which asks for the sale
// screen's return right.
class TfrmThDj : public DjListDialog {
    Q_OBJECT
public:
    explicit TfrmThDj(QWidget* parent = nullptr);  // on the data module's connection
    explicit TfrmThDj(Connection& conn, QWidget* parent = nullptr);

    QGroupBox* gbQuery = nullptr;
    QDateEdit* edtSDT = nullptr;
    QDateEdit* edtEDT = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnTh = nullptr;
    QPushButton* btnClose = nullptr;
    QGroupBox* gbDj = nullptr;
    QGroupBox* gbGoods = nullptr;

    // The range queried: the start date at 00:00:00, the end date at 23:59:59.
    QDateTime startTime() const;
    QDateTime endTime() const;

public Q_SLOTS:
    void FormShow() override;
    void btnQueryClick();
    void btnPrintClick();
    void btnThClick();

protected:
    bool formKey(QKeyEvent* ev) override;
};
