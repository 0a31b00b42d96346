#pragma once

#include <QDialog>

// Base of part of the dialogs and pickers. It fixes only the look: a border that
// cannot be dragged, the close button as the only title-bar button, centred on
// the screen, "宋体" at 14 pixels.
class TfrmModalBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModalBase(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* ev) override;
};

// Fixes a window's size to what it has now and centres it on its screen. A dialog
// whose content changes size later sets its new fixed size itself.
void centreFixedOnScreen(QWidget* w);
