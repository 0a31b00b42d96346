/*
 * Runs the sale screen's line functions against a RetailBill. Each number input opens its modal
 * dialog and, on confirmation, passes the dialog's kind and value to the bill's setter inside
 * applyShowingRefusal. That helper turns a Refused exception into an information message and a
 * false result. RunLineFunction maps a function code to these inputs or to the bill's return and
 * gift setters.
 */
#include "LineFunctions.h"

#include "TfrmNewDis.h"
#include "TfrmNewPrice.h"
#include "TfrmNewSl.h"
#include "TfrmNewZk.h"

#include "core/DbError.h"
#include "documents/RetailBill.h"
#include "widgets/Prompter.h"

namespace {
// The bill refuses what the operator must see (e.g. a negative allowance).
template <typename Fn>
bool applyShowingRefusal(Fn fn)
{
    // Only Refused is caught, so any other exception from the bill goes on to the caller.
    try {
        fn();
        return true;
    } catch (const Refused& r) {
        prompter().message(MsgIcon::Information, QStringLiteral("提示"), r.text());
        return false;
    }
}
}  // namespace

bool DiscountInput(RetailBill& bill, QWidget* parent)
{
    if (!bill.hasLines()) {
        return false;
    }
    TfrmNewZk dlg(parent);
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    return applyShowingRefusal([&] { bill.SetDiscount(dlg.FKind, dlg.FValue); });
}

bool QuantityInput(RetailBill& bill, QWidget* parent)
{
    if (!bill.hasLines()) {
        return false;
    }
    TfrmNewSl dlg(parent);
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    return applyShowingRefusal([&] { bill.SetQuantity(dlg.FKind, dlg.FValue); });
}

bool AllowanceInput(RetailBill& bill, QWidget* parent)
{
    if (!bill.hasLines()) {
        return false;
    }
    TfrmNewDis dlg(parent);
    // The dialog gets the master's hjje total and the current detail record's je amount before it
    // is shown.
    dlg.FTotalJe = bill.qryM.asFloat(QStringLiteral("hjje"));
    dlg.FItemJe = bill.qryD.asFloat(QStringLiteral("je"));
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    return applyShowingRefusal([&] { bill.SetAllowance(dlg.FKind, dlg.FValue); });
}

bool PriceInput(RetailBill& bill, QWidget* parent)
{
    if (!bill.hasLines()) {
        return false;
    }
    TfrmNewPrice dlg(parent);
    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    return applyShowingRefusal([&] { bill.SetPrice(dlg.FValue); });
}

bool RunLineFunction(const QString& code, RetailBill& bill, QWidget* parent)
{
    if (code == QLatin1String("ZK")) {
        DiscountInput(bill, parent);
    } else if (code == QLatin1String("SL")) {
        QuantityInput(bill, parent);
    } else if (code == QLatin1String("DIS")) {
        AllowanceInput(bill, parent);
    } else if (code == QLatin1String("PRICE")) {
        PriceInput(bill, parent);
    } else if (code == QLatin1String("BACK")) {
        bill.SetReturn();
    } else if (code == QLatin1String("FREE")) {
        bill.SetGift();
    } else {
        return false;
    }
    // True means the code was recognised, not that the bill changed: the inputs' own results are
    // thrown away.
    return true;
}
