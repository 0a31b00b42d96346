#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// A small dialog of input fields: Enter moves to the next field (and goes no
// further), Esc presses the dialog's closing button.
class FieldDialog : public QDialog {
    Q_OBJECT
public:
    explicit FieldDialog(QWidget* parent = nullptr) : QDialog(parent) {}

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    // A password field as the log-in takes it (at most 18 characters).
    QLineEdit* passwordField(const QString& name);

    QPushButton* FEscButton = nullptr;
};
