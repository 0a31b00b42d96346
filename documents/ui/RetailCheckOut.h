#pragma once

#include "documents/Checkout.h"
#include "documents/Ticket.h"

#include <QString>

#include <functional>

class QWidget;
class RetailBill;

// What the sale screen shows after a checkout.
struct CheckOutResult {
    bool saved = false;  // the bill was saved (and the next one started)
    // The tip line of the finished sale (due, received, change), shown in red.
    QString tipText;
    // Whether the title panel changes: only when the finished bill had a member.
    bool titleSet = false;
    // The title then (points of this bill, or empty), right-aligned in red.
    QString titleText;
};

// The whole checkout of the open bill (the sale screen's "SAVE"): refuses an empty
// bill, runs the checkout dialog, saves the bill in one transaction, prints the
// receipt as the settings say and starts the next bill.
//
// selectMember is the sale screen's member choice; it returns true when the bill's
// member changed. It is offered in the dialog only to an operator who has the sale
// screen's member function; the dialog's amount due follows the bill's repriced
// total afterwards.
//
// A failed save is shown ("保存失败(...)") and leaves the bill on the screen with
// nothing written; the result is then not saved. A receipt that fails to print is
// reported, and the next bill is started all the same: the saved bill cannot be
// checked out again.
CheckOutResult CheckOut(RetailBill& bill, QWidget* parent, std::function<bool()> selectMember);

// The receipt of the open bill with the payments entered so far; the totals as
// the sale grid's footers show them.
TicketBill RetailTicketBill(const RetailBill& bill, const CheckoutPayments& pay);
