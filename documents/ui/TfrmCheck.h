#pragma once

#include "FuncItemObject.h"
#include "documents/Checkout.h"

#include <QDialog>
#include <QList>

#include <functional>

class ButtonList;
class Connection;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The checkout of the open retail bill: what is due, the payments by kind (cash in
// the cash box, the other kinds as buttons with hotkeys), received and change.
// Closes with OK only once the payments cover the due; the caller then saves.
class TfrmCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheck(Connection& conn, QWidget* parent = nullptr);

    // Set by the caller before showing. An empty selectMember leaves the member
    // button and "*" disabled; an empty previewBill does the same for the preview.
    std::function<void()> selectMember;
    std::function<void(const CheckoutPayments&)> previewBill;

    // The paid list with due, received and change (FDue, FReceived, FChange).
    CheckoutPayments tmp;
    // The payment buttons' item objects, in button order.
    QList<TFuncItemObject> items;

    // ---- controls
    QLabel* lblYs = nullptr;
    QLabel* lblSk = nullptr;
    QLabel* lblZl = nullptr;
    QLineEdit* edtCash = nullptr;
    QLabel* lblCashHint = nullptr;
    QPushButton* btnCheck = nullptr;
    QTableWidget* grid = nullptr;
    QTableWidget* gridFooter = nullptr;
    // The payment buttons, paged; lblPage and the page buttons are the list's.
    ButtonList* menu = nullptr;
    QList<QPushButton*> menuButtons;
    QLabel* lblPage = nullptr;
    QPushButton* btnPageUp = nullptr;
    QPushButton* btnPageDown = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnVip = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnEsc = nullptr;

    // The amount due. Before the dialog opens, or later when the bill's total
    // changed (a member chosen from here): the labels and the cash box follow.
    void SetDue(double due);

    void LoadSkTypes();
    void UpdateSums();
    void RefreshCashBox();
    // Takes the cash box's amount; false (with the refusal shown) when the box
    // holds an amount out of range.
    bool AddCash();
    bool AddPayment(const TFuncItemObject& item, double amount);
    void AddBankPayment(const TFuncItemObject& item);
    void PaymentItemClick(int index);
    // Index of the first payment button whose hotkey is this virtual key with
    // exactly these modifiers; -1 when none.
    int FindPaymentByKey(int vkey, Qt::KeyboardModifiers mods) const;
    void DeletePaid();

    // The key handling of the whole dialog; true when the key was used.
    bool FormKeyDown(QKeyEvent* ev);

public Q_SLOTS:
    // Takes the cash box, then closes with OK when the payments cover the due.
    void btnCheckClick();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void FormShow();
    void showPaidList();
    void moveCurrent(int delta);
    void runSafely(const std::function<void()>& fn);
    void watchKeys(QWidget* w);

    Connection* m_conn;
    bool m_shown = false;
};
