#pragma once

#include "widgets/ModalBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "积分调整": the points to add (negative to take off) and a note. OK (F2)
// refuses an amount that counts as zero; Esc cancels.
class TfrmMemberAdj : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmMemberAdj(QWidget* parent = nullptr);

    QLabel* lblScore = nullptr;
    QLineEdit* edtInput = nullptr;
    QComboBox* cboMm = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn5 = nullptr;

    // Result.
    double AdScore = 0;

    void btn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
