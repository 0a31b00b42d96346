#pragma once

#include "NumberInputDialog.h"

// Quantity input of the sale screen: a quantity or a multiple, for the current
// line or for every line.
class TfrmNewSl : public NumberInputDialog {
    Q_OBJECT
public:
    explicit TfrmNewSl(QWidget* parent = nullptr);

    int FKind = 0;      // 1 单项数量, 2 全部数量, 3 单项倍数, 4 全部倍数
    double FValue = 0;  // the quantity or multiple entered

protected:
    void btn1Click(int tag) override;
};
