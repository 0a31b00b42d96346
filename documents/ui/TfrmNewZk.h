#pragma once

#include "NumberInputDialog.h"

// Discount rate input of the sale screen: the rate (0 to 1) and whether it goes
// on the current line or on every line, as a discount or on top of the one there.
class TfrmNewZk : public NumberInputDialog {
    Q_OBJECT
public:
    explicit TfrmNewZk(QWidget* parent = nullptr);

    int FKind = 0;  // tag of the confirming button: 1 单项折扣, 2 全部折扣, 3 单项折上折, 4 全部折上折
    double FValue = 0;  // the rate entered

protected:
    void btn1Click(int tag) override;
};
