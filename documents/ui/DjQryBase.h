#pragma once

#include "DjListDialog.h"

class PickEdit;
class QComboBox;
class PeriodEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The list of saved or voided stock documents of one type ("查询单据"): whole
// days from the start to the end date, a number range compared as text, the
// maker's name containing the operator text, the state "正常" (djm, djd) or
// "作废" (djm2, djd2); the documents above, the lines of the current one below.
// Every condition is bound into the statement.
class DjQryBase : public DjListDialog {
    Q_OBJECT
public:
    QGroupBox* gbWhere = nullptr;
    PeriodEdit* edtSDT = nullptr;
    PeriodEdit* edtEDT = nullptr;
    QLineEdit* edtDjno = nullptr;
    QLineEdit* edtDjno2 = nullptr;
    PickEdit* edtSeller = nullptr;  // only with a supplier
    QLineEdit* edtOper = nullptr;
    QComboBox* cboState = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnClose = nullptr;

    // The supplier condition (empty: every supplier).
    QString FSellerNo;

    void FormShow() override;
    void btnQueryClick();
    void btnBrowseClick();
    // Voided documents are listed with their lines but not opened.
    bool voidedState() const;

protected:
    struct Look {
        QString djtype;
        bool withSeller = false;
        bool lineFooters = false;  // "合计：" with the sums of quantity and amount
    };
    DjQryBase(Connection& conn, const Look& look, QWidget* parent);

    bool formKey(QKeyEvent* ev) override;

private:
    void pickSeller();
    void showCount();

    Look m_look;
};
