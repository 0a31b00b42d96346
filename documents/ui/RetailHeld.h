#pragma once

// The sale screen's functions "UP" and "PRT" over its open bill. The screen's
// dispatcher calls them with the bill and itself as the dialogs' parent.

class QWidget;
class RetailBill;

// "UP": a bill with lines is held ("挂单成功") and a new bill started; on an
// empty bill the held-bill list opens and the chosen held bill is recalled into
// it. A held bill that another counter took first is reported, not loaded.
// Database errors while holding propagate (the open bill stays as it was).
void UpFunction(RetailBill& bill, QWidget* parent);

// "PRT": the receipt look-up; it reprints receipts itself, and a bill chosen
// there for a whole-bill return is copied, negated, into the empty open bill
// ("请先清空商品" when the open bill has lines).
void PrtFunction(RetailBill& bill, QWidget* parent);
