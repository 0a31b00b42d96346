#pragma once

#include "NumberInputDialog.h"

// New unit price of the current sale line. Enter confirms at once.
class TfrmNewPrice : public NumberInputDialog {
    Q_OBJECT
public:
    explicit TfrmNewPrice(QWidget* parent = nullptr);

    double FValue = 0;  // the price entered

protected:
    void btn1Click(int tag) override;
};
