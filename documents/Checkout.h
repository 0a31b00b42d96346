#pragma once

#include <QList>
#include <QString>

class Connection;
class RetailBill;

// One row of the checkout's paid list.
struct PaymentRow {
    QString skno;
    QString skname;
    double skje = 0;
    QString skcode;
    QString mm;      // "找零" on a change row
    QString jfflag;  // "T": the amount earns no member points
};

// A payment kind as the checkout offers it.
struct PaymentKind {
    QString skno;
    QString skname;
    QString hotkey;
    QString shift;
    QString jfflag;
    QString zlflag;
};

// The paid list of one checkout and the amounts shown above it: what is due,
// what was received, the change.
class CheckoutPayments {
public:
    double FDue = 0;
    double FReceived = 0;
    double FChange = 0;
    QString FCashName;
    QString FCashJfFlag;
    QList<PaymentRow> rows;
    int current = -1;  // current row of the paid list

    // Reads the cash kind; returns the kinds shown as buttons (btnflag "T" and
    // stopflag other than "T"; a stopflag left Null does not pass), in order.
    QList<PaymentKind> LoadSkTypes(Connection& conn);

    // Received = the list's sum as shown with two decimals; change = received - due.
    void UpdateSums();
    // What the cash box is pre-filled with: due - received.
    double cashBoxAmount() const { return FDue - FReceived; }
    // After the due changed: cash typed replaces the cash row already taken, so
    // the box offers that row plus what is still due.
    double cashBoxAmountKeepingCash() const;
    // The first "CASH" row (a cash or a change row), -1 when there is none.
    int firstCashRow() const;
    // Appends a payment and, on overpayment, a change row (unless the kind gives no
    // change). False when nothing was added.
    bool AddPayment(const PaymentKind& kind, double amount);
    // The cash box's amount becomes the one cash row (a new amount replaces the old).
    // False when nothing was taken (an amount of 0 while something is due): the
    // list and the cash box stay as they are.
    bool AddCash(double cash);
    // Whether the payments cover the due (the confirm step closes the dialog then).
    bool covered() const { return FDue - FReceived <= 0.00001; }
    void DeleteCurrent();
    // Sum of the amounts that earn points ("S").
    double pointsBase() const;

private:
    void setRow(bool edit, const PaymentRow& row);
};

// Points a bill earns by the member type's rule, rounded to whole points with a
// half going to the even number. `goodsPoints` is the bill's goods-points sum.
double BillPoints(const QString& jftype, double jfrate, double pointsBase, double hjje, double goodsPoints);

// Saves the open bill in one transaction: final id and number, payments, the
// member's points and spending, the master with maxno of "203", the lines and the
// stock balance. Throws on failure, with nothing written and the bill unchanged
// except for the ids it carries (drawn afresh on the next attempt).
void SaveRetailBill(RetailBill& bill, const CheckoutPayments& pay);
