#pragma once

#include <QDialog>

class DbGrid;
class QPushButton;
class RecordSet;

// The operators: a read-only list with deleting, creating and clearing a password.
class TfrmOperator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperator(QWidget* parent = nullptr);
    ~TfrmOperator() override;

    RecordSet* qryOper = nullptr;
    DbGrid* grid1 = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnClearPwd = nullptr;

public Q_SLOTS:
    void btnDeleteClick();
    void btnAddClick();
    void btnClearPwdClick();
};
