/*
 * Runs the payment side of a retail checkout and saves the bill. CheckoutPayments keeps the paid
 * list and derives received and change from it, adding a negative change row so that the list nets
 * to the due. SaveRetailBill checks everything with checkSavable, then writes all parts of the
 * sale in one transaction.
 */
#include "Checkout.h"

#include "RetailBill.h"
#include "core/Db.h"
#include "core/DbProc.h"
#include "core/DjStore.h"
#include "core/MyFun.h"
#include "core/NumberLimits.h"
#include "core/TextLimits.h"

#include <cmath>

namespace {

double r2(double v)
{
    return RoundFloat(v, 2);
}

// Where a text column is meant to hold "nothing", it holds the empty text, not
// Null, so that every reader's "= ''" finds it.
QString nonNull(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// What no caller may store: a bill without lines, amounts that are not finite
// (or out of range), and payments that, net of change, do not settle the due.
void checkSavable(const RetailBill& bill, const CheckoutPayments& pay)
{
    const RecordSet& d = bill.qryD;
    if (d.recordCount() == 0) {
        throw Refused(QStringLiteral("请输入分录"));
    }
    const QString invalid = QStringLiteral("单据金额无效，不能保存");
    if (!bill.linesWithinLimits()) {
        throw Refused(invalid);
    }
    double paid = 0;
    for (const PaymentRow& r : pay.rows) {
        if (!withinNumberLimits(NumberKind::Money, r2(r.skje))) {
            throw Refused(invalid);
        }
        paid += r2(r.skje);
    }
    for (double v : {pay.FReceived, pay.FChange}) {
        if (!withinNumberLimits(NumberKind::Money, r2(v))) {
            throw Refused(invalid);
        }
    }
    // Example: due 100, a card of 120 and a change row of -20. Paid is 100, and received 120 less
    // change 20 gives a net of 100, so the bill is settled.
    const double due = r2(bill.qryM.asFloat(QStringLiteral("hjje")));
    const double net = r2(pay.FReceived) - r2(pay.FChange);
    const auto same = [](double a, double b) { return std::abs(a - b) < 0.005; };
    // Change given: what stays in the till is the due. A kind that gives no
    // change may pay more than the due. A refund may close with nothing paid out.
    const bool settled = same(paid, due) && same(net, due);
    // Example: due 100, paid with 120 of a kind whose zlflag is "T". AddPayment zeroes the change
    // and adds no change row, so paid and received are both 120 and the bill passes here.
    const bool overpaidWithoutChange = pay.FChange == 0 && paid > due && same(paid, r2(pay.FReceived));
    // Example: due -30 with an empty list. UpdateSums gives received 0 and change 30, so the net
    // is -30, which equals the due.
    const bool refundWithoutRows = pay.rows.isEmpty() && due < 0 && same(net, due);
    if (!settled && !overpaidWithoutChange && !refundWithoutRows) {
        throw Refused(QStringLiteral("收款金额与应收金额不符，不能保存"));
    }
}

}  // namespace

QList<PaymentKind> CheckoutPayments::LoadSkTypes(Connection& conn)
{
    QList<PaymentKind> kinds;
    Query q(conn);
    q.exec(QStringLiteral("select * from sktype where stopflag <> 'T' and btnflag = 'T' order by xh"));
    while (q.next()) {
        kinds.append({q.str(QStringLiteral("skno")), q.str(QStringLiteral("skname")), q.str(QStringLiteral("hotkey")),
                      q.str(QStringLiteral("shift")), q.str(QStringLiteral("jfflag")),
                      q.str(QStringLiteral("zlflag"))});
    }
    // Cash and change rows are built with the cash kind's name and points flag, even when cash is
    // not a button; without a CASH row both stay empty.
    q.exec(QStringLiteral("select skname, jfflag from sktype where skno = 'CASH'"));
    FCashName.clear();
    FCashJfFlag.clear();
    if (q.next()) {
        FCashName = q.str(QStringLiteral("skname"));
        FCashJfFlag = q.str(QStringLiteral("jfflag"));
    }
    return kinds;
}

void CheckoutPayments::setRow(bool edit, const PaymentRow& row)
{
    if (edit && current >= 0 && current < rows.size()) {
        rows[current] = row;
    } else {
        rows.append(row);
        current = static_cast<int>(rows.size()) - 1;
    }
}

void CheckoutPayments::UpdateSums()
{
    double sum = 0;
    for (const PaymentRow& r : rows) {
        sum += r.skje;
    }
    // The sum passes through two-decimal text, so 0.1 plus 0.2 comes out as the double read from
    // "0.30".
    FReceived = SafeStrToFloat(FloatToFixed(sum, 2));
    FChange = r2(FReceived - FDue);
}

bool CheckoutPayments::AddPayment(const PaymentKind& kind, double amount)
{
    // A zero amount is refused while something is due; with a due of zero it is taken.
    if (std::abs(FDue) > 0.00001 && std::abs(amount) < 0.00001) {
        return false;
    }
    setRow(false, {kind.skno, kind.skname, amount, QString(), QString(), kind.jfflag});
    UpdateSums();
    // Example: due 100 and 150 paid by a kind that gives change. Received is 150 and change 50,
    // and a CASH row of -50 is appended. The sums are not recomputed, so the list nets to 100.
    if (FChange > 0.00001) {
        if (kind.zlflag == QLatin1String("T")) {
            FChange = 0;
        } else {
            setRow(false, {QStringLiteral("CASH"), FCashName, r2(-FChange), QString(), QStringLiteral("找零"),
                           FCashJfFlag});
        }
    }
    return true;
}

int CheckoutPayments::firstCashRow() const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].skno == QLatin1String("CASH")) {
            return i;
        }
    }
    return -1;
}

double CheckoutPayments::cashBoxAmountKeepingCash() const
{
    const int at = firstCashRow();
    // Example: due 100, a cash row of 60 and a card of 20. Received is 80, so the box offers 20
    // plus the 60 it will replace, which is 80.
    return cashBoxAmount() + (at >= 0 ? rows[at].skje : 0.0);
}

bool CheckoutPayments::AddCash(double cash)
{
    if (std::abs(FDue) > 0.00001 && std::abs(cash) < 0.00001) {
        return false;
    }
    // The first CASH row may be a change row that AddPayment appended; it is overwritten like a
    // cash row.
    const int at = firstCashRow();
    const PaymentRow row{QStringLiteral("CASH"), FCashName, cash, QString(), QString(), FCashJfFlag};
    if (at >= 0) {
        current = at;
        setRow(true, row);
    } else {
        setRow(false, row);
    }
    UpdateSums();
    if (FChange > 0.00001) {
        // Example: due 100 and cash 120. The cash row becomes 100 while received stays 120 and
        // change 20, which checkSavable accepts as settled.
        rows[firstCashRow()].skje = r2(rows[firstCashRow()].skje - FChange);
    }
    return true;
}

void CheckoutPayments::DeleteCurrent()
{
    if (rows.isEmpty()) {
        return;
    }
    // An out-of-range current removes the last row; afterwards current is clamped to the last row,
    // or to -1 once the list is empty.
    if (current < 0 || current >= rows.size()) {
        current = static_cast<int>(rows.size()) - 1;
    }
    rows.removeAt(current);
    if (current >= rows.size()) {
        current = static_cast<int>(rows.size()) - 1;
    }
    UpdateSums();
}

double CheckoutPayments::pointsBase() const
{
    double s = 0;
    for (const PaymentRow& r : rows) {
        // A change row carries the cash kind's flag, so when cash earns points, its negative
        // amount lowers the base.
        if (r.jfflag != QLatin1String("T")) {
            s += r.skje;
        }
    }
    return s;
}

double BillPoints(const QString& jftype, double jfrate, double pointsBase, double hjje, double goodsPoints)
{
    // Whole points; a half goes to the even number.
    if (jftype == QLatin1String("JE")) {
        // Example for JE: base 250, total 245, rate 10. The smaller amount, 245, divided by 10
        // gives 24.5, which rounds to 24. A rate of 0 gives no points. SP takes the goods' points;
        // any other type earns none.
        const double s = std::min(pointsBase, hjje);
        return jfrate != 0 ? std::nearbyint(s / jfrate) : 0.0;
    }
    if (jftype == QLatin1String("SP")) {
        return std::nearbyint(goodsPoints);
    }
    return 0;
}

void SaveRetailBill(RetailBill& bill, const CheckoutPayments& pay)
{
    Connection& conn = bill.connection();
    RecordSet& m = bill.qryM;
    RecordSet& d = bill.qryD;
    auto editMaster = [&m] {
        if (m.state() == RecordSet::State::Browse) {
            m.edit();
        }
    };

    // A master row that has been written once belongs to a saved bill: saving it
    // again would pay, score and post the same sale twice.
    if (!m.isActive() || m.isEmpty() || m.rowStatus(m.recNo()) != RecordSet::RowStatus::Inserted) {
        throw Refused(QStringLiteral("本单已保存，不能重复结账"));
    }
    checkSavable(bill, pay);

    Transaction tx(conn);
    // Final id and number, drawn inside the transaction.
    const int pid = NewPid(tx);
    const QString djno = GetNextBillNo(tx, QStringLiteral("203"));
    // FBusy is raised only while the lines are stamped with the final pid, and it is lowered on
    // both the normal and the throwing path.
    bill.FBusy = true;
    try {
        const int keep = d.recNo();
        for (int row = 0; row < d.recordCount(); ++row) {
            d.moveTo(row);
            d.edit();
            d.setValue(QStringLiteral("pid"), pid);
            d.post();
        }
        d.moveTo(keep);
    } catch (...) {
        bill.FBusy = false;
        throw;
    }
    bill.FBusy = false;
    editMaster();
    m.setValue(QStringLiteral("pid"), pid);
    m.setValue(QStringLiteral("djno"), djno);

    // Payments, then the member's points and spending.
    int xh = 0;
    // Every row, change rows included, is written with xh counting from 1 in list order.
    for (const PaymentRow& r : pay.rows) {
        conn.exec(QStringLiteral("insert into djsk (pid, xh, skno, skname, skje, skcode, mm) "
                                 "values (:pid, :xh, :skno, :skname, :skje, :skcode, :mm)"),
                  {{QStringLiteral(":pid"), pid},
                   {QStringLiteral(":xh"), ++xh},
                   {QStringLiteral(":skno"), withoutControlCharacters(r.skno)},
                   {QStringLiteral(":skname"), withoutControlCharacters(r.skname)},
                   {QStringLiteral(":skje"), r2(r.skje)},
                   {QStringLiteral(":skcode"), nonNull(withoutControlCharacters(r.skcode))},
                   {QStringLiteral(":mm"), nonNull(withoutControlCharacters(r.mm))}});
    }
    const QString memberCode = bill.member.code;
    const double hjje = r2(m.asFloat(QStringLiteral("hjje")));
    // Without a member, or with a points type that is empty or "NOT", the member row is not
    // touched and the master's score is Null.
    if (!memberCode.isEmpty() && !bill.FJfType.isEmpty() && bill.FJfType != QLatin1String("NOT")) {
        const double points = BillPoints(bill.FJfType, bill.FJfRate, pay.pointsBase(), hjje, bill.totalPoints());
        conn.exec(QStringLiteral("update member set hjscore = coalesce(hjscore, 0) + :score, "
                                 "hjje = coalesce(hjje, 0) + :je where membercode = :membercode"),
                  {{QStringLiteral(":score"), points},
                   {QStringLiteral(":je"), hjje},
                   {QStringLiteral(":membercode"), memberCode}});
        // A sale never carries a member's points past what the list and the
        // next adjustment take: the whole checkout is refused instead.
        requireNumberRange(NumberKind::Points, GetMemberScore(conn, memberCode),
                           QStringLiteral("结账后的会员积分"));
        m.setValue(QStringLiteral("score"), points);
    } else {
        m.setValue(QStringLiteral("score"), QVariant());
    }

    // The master, then the numbering row of "203".
    m.setValue(QStringLiteral("hjje"), hjje);
    m.setValue(QStringLiteral("membercode"), nonNull(memberCode));
    m.setValue(QStringLiteral("skje"), r2(pay.FReceived));
    m.setValue(QStringLiteral("zlje"), r2(pay.FChange));
    m.applyUpdates(tx);
    Query p(conn);
    // The numbering row's maxno becomes the part of the new number after its prefix; when djparams
    // has no row for "203", nothing is updated.
    p.exec(QStringLiteral("select prefix from djparams where djtype = '203'"));
    if (p.next()) {
        const QString prefix = p.str(QStringLiteral("prefix"));
        p.close();
        conn.exec(QStringLiteral("update djparams set maxno = :n where djtype = '203'"),
                  {{QStringLiteral(":n"), NumAfterPrefix(djno, prefix)}});
    }
    p.close();

    // The lines are applied after the master, and the stock balance is posted after both, all
    // before the single commit.
    d.applyUpdates(tx);
    PostBala(tx, pid, 2);
    tx.commit();
}
