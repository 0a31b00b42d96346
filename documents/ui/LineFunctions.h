#pragma once

#include <QString>

class QWidget;
class RetailBill;

// The sale screen's functions that change lines of the open bill. The four
// inputs ask for a number in their dialog (shown modally over parent, freed
// after it) and apply it through the bill when the dialog is confirmed. Each
// does nothing on a bill without lines; each returns true when it changed the
// bill.
bool DiscountInput(RetailBill& bill, QWidget* parent);   // "ZK"
bool QuantityInput(RetailBill& bill, QWidget* parent);   // "SL"
bool AllowanceInput(RetailBill& bill, QWidget* parent);  // "DIS"
bool PriceInput(RetailBill& bill, QWidget* parent);      // "PRICE"

// Runs the line function of a function code: "ZK", "SL", "DIS", "PRICE", "BACK"
// (the current line becomes a return) or "FREE" (a gift). The code is compared
// exactly. False for any other code, which is left to the caller.
bool RunLineFunction(const QString& code, RetailBill& bill, QWidget* parent);
