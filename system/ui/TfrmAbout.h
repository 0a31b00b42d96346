#pragma once

#include <QDialog>

class QLabel;

// The about box: one picture filling the window.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* imgAbout = nullptr;

protected:
    void showEvent(QShowEvent* ev) override;
};
