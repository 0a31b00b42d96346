#pragma once

#include "widgets/ModalBase.h"

class QCheckBox;
class QPushButton;

// Deletes every document and, by choice, master data, in one transaction.
class TfrmInit : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInit(QWidget* parent = nullptr);

    QCheckBox* chkBrand = nullptr;
    QCheckBox* chkSeller = nullptr;
    QCheckBox* chkColor = nullptr;
    QCheckBox* chkSize = nullptr;
    QCheckBox* chkGoods = nullptr;
    QCheckBox* chkMember = nullptr;
    QCheckBox* chkOperator = nullptr;
    QCheckBox* chkDj = nullptr;  // always checked
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void btnDeleteClick();
};
