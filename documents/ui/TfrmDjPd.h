#pragma once

#include "DjQryBase.h"
#include "TfrmDjBase.h"

class QLabel;
class QLineEdit;

// The stock count ("盘点单"): signed adjustments of the stock on hand, checked
// against the stock when saved as the shop parameter "KC" asks.
class TfrmDjPd : public TfrmDjBase {
    Q_OBJECT
public:
    explicit TfrmDjPd(QWidget* parent = nullptr);

    QLabel* lblHint = nullptr;
    QLineEdit* edtHjje = nullptr;
    QLineEdit* edtPsnDj = nullptr;

protected:
    DjQryBase* createList() override;
    QWidget* firstEditor() const override;
    void showMaster() override;

private:
    void showTotal();
};

// The list of stock counts.
class TfrmDjPdQry : public DjQryBase {
    Q_OBJECT
public:
    explicit TfrmDjPdQry(QWidget* parent = nullptr);
};
