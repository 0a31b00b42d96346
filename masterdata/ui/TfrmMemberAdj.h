#pragma once

#include "widgets/ModalBase.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "积分调整": the points to add (negative to take off) and a note. OK (F2)
// refuses an amount that counts as zero, then books the adjustment through
// onConfirm before the dialog closes: a booking that fails leaves the dialog
// open with what was typed. Esc cancels.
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
    // Books the adjustment typed (AdScore and the note); false, after it said
    // why, keeps the dialog open. Without it OK just closes the dialog.
    std::function<bool()> onConfirm;

    void btn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
