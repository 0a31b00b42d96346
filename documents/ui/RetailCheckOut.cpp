#include "RetailCheckOut.h"

#include "TfrmCheck.h"
#include "TicketPrint.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "documents/RetailBill.h"
#include "documents/SaleRights.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <cmath>

TicketBill RetailTicketBill(const RetailBill& bill, const CheckoutPayments& pay)
{
    TicketBill t;
    t.master = TicketMasterFromRecord(bill.qryM);
    t.lines = TicketLinesFromRecordSet(bill.qryD);
    for (const PaymentRow& r : pay.rows) {
        t.payments << TicketPayment{r.skno, r.skname, r.skje, r.mm};
    }
    t.qtyText = TicketQtyText(bill.totalQty());
    t.amtText = FloatToFixed(bill.totalAmount(), 2);
    return t;
}

CheckOutResult CheckOut(RetailBill& bill, QWidget* parent, std::function<bool()> selectMember)
{
    CheckOutResult result;
    if (!bill.hasLines()) {
        ShowError(QStringLiteral("请输入分录"));
        return result;
    }
    Connection& conn = bill.connection();
    const QString hjje = QStringLiteral("hjje");

    TfrmCheck dlg(conn, parent);
    dlg.SetDue(bill.qryM.asFloat(hjje));
    if (selectMember && HasFuncRight(conn, OperNo, kSaleMenuId, QStringLiteral("VIP"))) {
        dlg.selectMember = [&] {
            // A member reprices the lines: what is due follows the new total.
            const bool changed = selectMember();
            const double total = bill.qryM.asFloat(hjje);
            if (changed || std::abs(total - dlg.tmp.FDue) > 0.00001) {
                dlg.SetDue(total);
            }
        };
    }
    dlg.previewBill = [&](const CheckoutPayments& pay) { PreviewTicket(RetailTicketBill(bill, pay), &dlg); };
    if (dlg.exec() != QDialog::Accepted) {
        return result;
    }

    // The member as it was shown before the save, for the points of this bill.
    const QString memberCode = bill.member.code;
    const QString jfType = bill.FJfType;
    const double scoreBefore = bill.member.score;
    const CheckoutPayments& pay = dlg.tmp;
    try {
        SaveRetailBill(bill, pay);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("保存失败(") + errorText(e) + QLatin1Char(')'));
        return result;
    }
    result.saved = true;

    // The bill is saved: whatever the printer does, the screen moves on to the next
    // bill, so the same sale can never be checked out twice.
    try {
        PrintTicket(RetailTicketBill(bill, pay), parent);
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
    bill.NewDj();

    result.tipText = QString::asprintf("            应收：%.2f  实收：%.2f  找零：%.2f", pay.FDue,
                                       pay.FReceived, pay.FChange);
    if (!memberCode.isEmpty()) {
        result.titleSet = true;
        const double scoreNow = GetMemberScore(conn, memberCode);
        if (!jfType.isEmpty() && jfType != QLatin1String("NOT")) {
            // Whole points, a half to the even number.
            result.titleText =
                QString::asprintf("本单积分：%d  ", static_cast<int>(std::nearbyint(scoreNow - scoreBefore)));
        }
    }
    return result;
}
