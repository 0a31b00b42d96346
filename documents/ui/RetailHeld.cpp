/*
 * Implements holding and recalling bills and the whole-bill return. Each function opens its list
 * dialog in a scope, so the dialog is freed before the bill is touched. It then takes the chosen
 * id and stops when nothing was chosen (id 0).
 */
#include "RetailHeld.h"

#include "TfrmThDj.h"
#include "TfrmUpDj.h"

#include "core/DbError.h"
#include "documents/HeldBills.h"
#include "documents/RetailBill.h"
#include "widgets/Prompter.h"

namespace {

void recall(RetailBill& bill, QWidget* parent)
{
    HeldBillRef ref;
    {
        TfrmUpDj dlg(bill.connection(), parent);
        if (dlg.exec() == QDialog::Accepted) {
            ref = dlg.FRef;
        }
    }
    if (ref.pid == 0) {
        return;
    }
    try {
        // A Refused from the recall is shown as information, and other exceptions propagate.
        RecallDj(bill, ref);
    } catch (const Refused& r) {
        prompter().message(MsgIcon::Information, QStringLiteral("提示"), r.text());
    }
}

}  // namespace

void UpFunction(RetailBill& bill, QWidget* parent)
{
    if (!bill.hasLines()) {
        recall(bill, parent);
        return;
    }
    HoldDj(bill);
    prompter().message(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("挂单成功"));
}

void PrtFunction(RetailBill& bill, QWidget* parent)
{
    int pid = 0;
    {
        TfrmThDj dlg(bill.connection(), parent);
        if (dlg.exec() == QDialog::Accepted) {
            pid = dlg.FPid;
        }
    }
    if (pid == 0) {
        return;
    }
    // The check comes after the look-up, so the look-up and its reprints work while lines are on
    // the bill; only the return is refused.
    if (bill.hasLines()) {
        prompter().message(MsgIcon::Information, QString(), kClearLinesFirst);
        return;
    }
    ReturnWholeDj(bill, pid);
}
