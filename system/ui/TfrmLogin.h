#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The log-in dialog: a borderless window that checks an operator code and
// password and sets OperNo and OperName.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLineEdit* edtCode = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblHint = nullptr;

    QString code() const { return FCode; }
    QString name() const { return FName; }

public Q_SLOTS:
    void edtCodeExit();
    void btnOkClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

private:
    QString FCode;
    QString FName;
    QString FPwd;
};
