#pragma once

#include "NumberInputDialog.h"

// Allowance input of the sale screen: an amount taken off the current line or
// off the bill total, never more than that amount.
class TfrmNewDis : public NumberInputDialog {
    Q_OBJECT
public:
    explicit TfrmNewDis(QWidget* parent = nullptr);

    int FKind = 0;        // 1 单项优惠, 2 合计优惠
    double FValue = 0;    // the allowance entered
    double FTotalJe = 0;  // set by the caller: the bill total
    double FItemJe = 0;   // set by the caller: the current line's amount

protected:
    void btn1Click(int tag) override;
};
