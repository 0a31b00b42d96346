#pragma once

#include "widgets/ModalBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks the amount of a payment other than cash; the rest due is shown above it.
class TfrmNewJe : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmNewJe(QWidget* parent = nullptr);

    QLabel* lblYsje = nullptr;      // the rest due
    QLineEdit* edtInput = nullptr;  // the amount
    QPushButton* btn1 = nullptr;    // "确定Enter"
    QPushButton* btn5 = nullptr;    // "关闭ESC"

    double FValue = 0;  // the amount entered, once closed with OK

public Q_SLOTS:
    void btn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
};
