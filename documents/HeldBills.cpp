/*
 * Holds, recalls and returns whole retail bills (type "203") and opens the lists of held and saved
 * bills. Holding copies the open bill's master and lines into djm3 and djd3 in one transaction,
 * then starts the next bill. Recalling reads a held bill inside a transaction, loads its lines
 * into the empty open bill, takes its member, deletes the held copy and commits. A whole-bill
 * return loads a saved bill's lines with their quantities negated. Every load goes through
 * loadLines, which snapshots the bill first and puts it back if anything throws.
 */
#include "HeldBills.h"

#include "DjFields.h"
#include "RetailBill.h"

#include "core/Clock.h"
#include "core/DjStore.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// What loading lines into the empty open bill changes, so a load that fails
// half-way can put the bill back as it was.
class BillSnapshot {
public:
    explicit BillSnapshot(const RetailBill& bill)
        : m_member(bill.member),
          m_zkType(bill.FZkType),
          m_zkd(bill.FZkd),
          m_jfType(bill.FJfType),
          m_jfRate(bill.FJfRate),
          m_nextXh(bill.FNextXh),
          m_membercode(bill.qryM.value(F_MEMBERCODE)),
          m_djdate(bill.qryM.value(F_DJDATE))
    {
    }

    // Restores the lines first, then the fields. UpdateTotals comes after both, so the totals are
    // worked out from the restored lines and member rules. memberChanged is emitted last, so the
    // page shows the member it had before.
    void restore(RetailBill& bill) const
    {
        // The bill had no lines, so every line there now was added by the load.
        bill.qryD.cancelUpdates();
        // The next line number goes back too, so lines added later are numbered from where the
        // empty bill stood.
        bill.FNextXh = m_nextXh;
        bill.member = m_member;
        bill.FZkType = m_zkType;
        bill.FZkd = m_zkd;
        bill.FJfType = m_jfType;
        bill.FJfRate = m_jfRate;
        bill.setMaster(F_MEMBERCODE, m_membercode);
        bill.setMaster(F_DJDATE, m_djdate);
        bill.UpdateTotals();
        Q_EMIT bill.memberChanged();
    }

private:
    BillMember m_member;
    QString m_zkType;
    double m_zkd;
    QString m_jfType;
    double m_jfRate;
    int m_nextXh;
    QVariant m_membercode;
    QVariant m_djdate;
};

// Adds the lines to the bill; on any failure the bill is put back and the error
// passed on.
void loadLines(RetailBill& bill, const std::vector<BillLineValues>& lines,
               const std::function<void()>& then = {})
{
    // The snapshot is taken before any line is added. restore assumes the bill was empty, which is
    // why the callers refuse or return while the bill has lines.
    const BillSnapshot snap(bill);
    try {
        for (const BillLineValues& v : lines) {
            bill.AddLine(v);
        }
        // then runs inside the try, so if its work fails (in RecallDj: the member load, the delete
        // or the commit), the loaded lines are undone as well.
        if (then) {
            then();
        }
    } catch (...) {
        snap.restore(bill);
        // After the restore, the original exception is passed on unchanged.
        throw;
    }
}

// Reads the seven line columns by name from q's current row, so every select that feeds it must
// list all of them.
BillLineValues lineFrom(const Query& q)
{
    BillLineValues v;
    v.spno = q.str(F_SPNO);
    v.sl = q.num(F_SL);
    v.price1 = q.num(F_PRICE1);
    v.zkd = q.num(F_ZKD);
    v.price = q.num(F_PRICE);
    v.je = q.num(F_JE);
    v.opertype = q.str(F_OPERTYPE);
    return v;
}

// Throws kHeldBillGone unless the held bill with the listed id is the one listed.
void requireListed(Connection& conn, const HeldBillRef& ref)
{
    Query q(conn);
    q.exec(QStringLiteral("select djdate, psn_dj, hjje from djm3 where pid = :pid"),
           {{QStringLiteral(":pid"), ref.pid}});
    // Refused when the row is missing or its date, operator or total differ. The total only needs
    // to agree within 0.001, so a listed 12.50 against a stored 12.5004 still passes.
    if (!q.next() || q.str(F_DJDATE) != ref.djdate || q.str(QStringLiteral("psn_dj")) != ref.psn_dj ||
        std::abs(q.num(QStringLiteral("hjje")) - ref.hjje) > 0.001) {
        throw Refused(kHeldBillGone);
    }
}

}  // namespace

// Builds the reference from the current row of the held-bill list: its pid and the three values
// that requireListed later compares.
HeldBillRef HeldBillRefOf(const RecordSet& qryM)
{
    HeldBillRef ref;
    ref.pid = static_cast<int>(qryM.asInteger(QStringLiteral("pid")));
    ref.djdate = qryM.asString(F_DJDATE);
    ref.psn_dj = qryM.asString(QStringLiteral("psn_dj"));
    ref.hjje = qryM.asFloat(QStringLiteral("hjje"));
    return ref;
}

void DeleteListedHeldDj(Connection& conn, const HeldBillRef& ref)
{
    // The check and the delete share one transaction, so the row cannot change between them. If
    // requireListed throws, the commit is never reached.
    Transaction tx(conn);
    requireListed(conn, ref);
    DeleteHeldDj(tx, ref.pid);
    tx.commit();
}

// ---------------------------------------------------------------- holding

int HoldDj(RetailBill& bill)
{
    // Returns 0 when the bill has no lines; nothing is written in that case.
    if (!bill.hasLines()) {
        return 0;
    }
    // A held bill is taken up again and saved: it holds only what a save takes.
    if (!bill.linesWithinLimits()) {
        throw Refused(QStringLiteral("单据金额无效，不能挂单"));
    }
    Connection& conn = bill.connection();
    Transaction tx(conn);
    // The held pid is drawn inside the same transaction that writes the master and lines.
    const int pid = NewHeldPid(tx);
    conn.exec(QStringLiteral("insert into djm3 (pid, djdate, djtype, psn_dj, hjje, membercode, score) "
                             "values (:pid, :djdate, :djtype, :psn_dj, :hjje, :membercode, :score)"),
              {{QStringLiteral(":pid"), pid},
               {QStringLiteral(":djdate"), Clock::now()},
               {QStringLiteral(":djtype"), QStringLiteral("203")},
               {QStringLiteral(":psn_dj"), OperName},
               {QStringLiteral(":hjje"), RoundFloat(bill.qryM.asFloat(QStringLiteral("hjje")), 2)},
               // The empty text, not Null, for a bill without a member.
               {QStringLiteral(":membercode"), bill.qryM.asString(F_MEMBERCODE).isNull()
                                                    ? QStringLiteral("")
                                                    : bill.qryM.asString(F_MEMBERCODE)},
               // An open bill has earned no points yet.
               {QStringLiteral(":score"), bill.qryM.asFloat(QStringLiteral("score"))}});
    // Held lines are numbered afresh in their order, so gaps left by deleted
    // lines disappear.
    int xh = 0;
    const RecordSet& d = bill.qryD;
    // Each row of qryD becomes one djd3 line, with its values copied as they stand in the bill.
    d.forEachRow([&](int row) {
        conn.exec(QStringLiteral("insert into djd3 (pid, xh, spno, sl, price1, zkd, price, je, opertype) "
                                 "values (:pid, :xh, :spno, :sl, :price1, :zkd, :price, :je, :opertype)"),
                  {{QStringLiteral(":pid"), pid},
                   {QStringLiteral(":xh"), ++xh},
                   {QStringLiteral(":spno"), d.valueAt(row, F_SPNO)},
                   {QStringLiteral(":sl"), d.valueAt(row, F_SL)},
                   {QStringLiteral(":price1"), d.valueAt(row, F_PRICE1)},
                   {QStringLiteral(":zkd"), d.valueAt(row, F_ZKD)},
                   {QStringLiteral(":price"), d.valueAt(row, F_PRICE)},
                   {QStringLiteral(":je"), d.valueAt(row, F_JE)},
                   {QStringLiteral(":opertype"), d.valueAt(row, F_OPERTYPE)}});
    });
    // The commit comes before NewDj, so the bill is held even if starting the next bill fails.
    tx.commit();
    // The bill is held now. Should starting the next bill fail (it reads the
    // database), the held lines must still leave the screen: holding them again
    // would store the bill twice.
    try {
        bill.NewDj();
    } catch (...) {
        // The held lines are dropped and the totals recalculated, leaving an empty bill on screen.
        // The error then goes on to the caller, while the held copy stays in the database.
        bill.qryD.cancelUpdates();
        bill.UpdateTotals();
        throw;
    }
    return pid;
}

// ---------------------------------------------------------------- recalling

bool LoadMemberByCode(RetailBill& bill, const QString& code)
{
    // Rules of an earlier member never carry over, even when the member's type
    // has no row.
    bill.ClearMember();
    // An empty code leaves the bill without a member and returns false, without querying.
    if (code.isEmpty()) {
        return false;
    }
    Query q(bill.connection());
    // The score is the opening score plus the accumulated score, with a missing part counted as 0:
    // qcscore null and hjscore 30 give 30. The left join still finds members whose type has no
    // row.
    q.exec(QStringLiteral("select m.membercode, m.membername, t.typename, m.typeno as typeno, "
                          "coalesce(m.qcscore, 0) + coalesce(m.hjscore, 0) as score "
                          "from member m left join membertype t on m.typeno = t.typeno "
                          "where m.membercode = :code"),
           {{QStringLiteral(":code"), code}});
    // An unknown code returns false, with the earlier member already cleared.
    if (!q.next()) {
        return false;
    }
    BillMember m;
    m.code = q.str(QStringLiteral("membercode"));
    m.name = q.str(QStringLiteral("membername"));
    m.typeName = q.str(QStringLiteral("typename"));
    m.score = q.num(QStringLiteral("score"));
    const QString typeno = q.str(QStringLiteral("typeno"));
    q.close();
    bill.TakeMember(m, typeno);
    return true;
}

bool RecallDj(RetailBill& bill, const HeldBillRef& ref)
{
    const int pid = ref.pid;
    // Returns false without touching the database when the open bill already has lines, since the
    // load's snapshot relies on an empty bill.
    if (bill.hasLines()) {
        return false;
    }
    Connection& conn = bill.connection();
    // BEGIN IMMEDIATE: a second counter recalling the same bill waits here and
    // then finds it gone.
    Transaction tx(conn);
    // requireListed runs inside the transaction, so the held bill read below is the one the list
    // showed.
    requireListed(conn, ref);
    Query q(conn);
    q.exec(QStringLiteral("select membercode from djm3 where pid = :pid"), {{QStringLiteral(":pid"), pid}});
    // A second read of the same row. If it is missing now, the recall is refused the same way.
    if (!q.next()) {
        throw Refused(kHeldBillGone);
    }
    const QString membercode = q.str(F_MEMBERCODE);
    q.close();

    std::vector<BillLineValues> lines;
    q.exec(QStringLiteral("select spno, sl, price1, zkd, price, je, opertype from djd3 where pid = :pid "
                          "order by xh"),
           {{QStringLiteral(":pid"), pid}});
    while (q.next()) {
        lines.push_back(lineFrom(q));
    }
    q.close();

    // The member, the delete and the commit all run inside loadLines' try, so a failure in any of
    // them restores the empty bill. The held bill is deleted only after its lines are in.
    loadLines(bill, lines, [&] {
        // A held bill without a member gives a bill without one.
        if (membercode.isEmpty()) {
            bill.ClearMember();
        } else {
            // A false result, meaning the member code no longer exists, is ignored: the bill ends
            // up without a member and the recall still goes on.
            LoadMemberByCode(bill, membercode);
        }
        DeleteHeldDj(tx, pid);
        tx.commit();
    });
    return true;
}

// ---------------------------------------------------------------- whole-bill return

int ReturnWholeDj(RetailBill& bill, int pid)
{
    // Refuses while the bill has lines, because the load's snapshot needs an empty bill.
    if (bill.hasLines()) {
        throw Refused(kClearLinesFirst);
    }
    std::vector<BillLineValues> lines;
    Query q(bill.connection());
    q.exec(QStringLiteral("select spno, sl, price1, zkd, price, je, opertype from djd where pid = :pid "
                          "order by xh"),
           {{QStringLiteral(":pid"), pid}});
    while (q.next()) {
        BillLineValues v = lineFrom(q);
        // 0.0 - x rather than -x: a zero quantity stays 0, not -0.
        v.sl = 0.0 - v.sl;
        // The amount is recomputed from the negated quantity and rounded to two decimals: sl 2 at
        // price 9.99 becomes sl -2 and je -19.98. The other values are kept as saved.
        v.je = RoundFloat(v.sl * v.price, 2);
        lines.push_back(v);
    }
    q.close();
    loadLines(bill, lines);
    // Returns the number of lines loaded, which is 0 for an unknown pid or a bill without lines.
    // Nothing is written to the database here.
    return static_cast<int>(lines.size());
}

// ---------------------------------------------------------------- the lists

void OpenHeldBills(RecordSet& qryM)
{
    qryM.close();
    // Newest held bill first, since pid is used as the order.
    qryM.setSql(QStringLiteral("select * from djm3 where djtype = :djtype order by pid desc"));
    qryM.clearParams();
    qryM.setParam(QStringLiteral(":djtype"), QStringLiteral("203"));
    qryM.open();
}

void OpenHeldLines(RecordSet& qryD, int pid)
{
    qryD.close();
    qryD.setSql(
        QStringLiteral("select d.*, g.spname, g.spmodal, g.spdw, c.colorname, s.sizename "
                       "from djd3 d left join goods g on d.spno = g.spno "
                       "left join colors c on g.colorno = c.colorno "
                       "left join sizes s on g.sizeno = s.sizeno "
                       "where d.pid = :pid order by d.xh"));
    qryD.clearParams();
    qryD.setParam(QStringLiteral(":pid"), pid);
    qryD.open();
}

void OpenSavedBills(RecordSet& qryM, const QDateTime& sdt, const QDateTime& edt)
{
    qryM.close();
    qryM.setSql(
        QStringLiteral("select * from djm where djtype = :djtype and djdate between :sdt and :edt "
                       "order by pid desc"));
    qryM.clearParams();
    qryM.setParam(QStringLiteral(":djtype"), QStringLiteral("203"));
    qryM.setParam(QStringLiteral(":sdt"), sdt);
    qryM.setParam(QStringLiteral(":edt"), edt);
    qryM.open();
}

// Opens the saved lines with the goods columns named _spname, _spmodal and _spdw, unlike
// OpenHeldLines, which uses the plain names.
void OpenSavedLines(RecordSet& qryD, int pid)
{
    qryD.close();
    qryD.setSql(
        QStringLiteral("select d.*, g.spname as _spname, g.spmodal as _spmodal, g.spdw as _spdw, "
                       "c.colorname, s.sizename "
                       "from djd d left join goods g on d.spno = g.spno "
                       "left join colors c on g.colorno = c.colorno "
                       "left join sizes s on g.sizeno = s.sizeno "
                       "where d.pid = :pid order by d.xh"));
    qryD.clearParams();
    qryD.setParam(QStringLiteral(":pid"), pid);
    qryD.open();
}

void OpenSavedPayments(RecordSet& qrySk, int pid)
{
    qrySk.close();
    qrySk.setSql(QStringLiteral("select * from djsk where pid = :pid order by xh"));
    qrySk.clearParams();
    qrySk.setParam(QStringLiteral(":pid"), pid);
    qrySk.open();
}

QDateTime DayStart(const QDate& d)
{
    return QDateTime(d, QTime(0, 0, 0));
}

// Together with DayStart, gives the inclusive bounds that OpenSavedBills' between compares djdate
// against.
QDateTime DayEnd(const QDate& d)
{
    return QDateTime(d, QTime(23, 59, 59));
}

// Sums quantity and amount over every line for the ticket footer: the quantity through
// TicketQtyText, the amount with two decimals. The payments are read from djsk for the master's
// pid and closed once the ticket is built.
TicketBill SavedBillTicket(Connection& conn, const RecordSet& qryM, const RecordSet& qryD)
{
    RecordSet qrySk(&conn);
    OpenSavedPayments(qrySk, static_cast<int>(qryM.asInteger(QStringLiteral("pid"))));
    double sl = 0;
    double je = 0;
    qryD.forEachRow([&](int row) {
        sl += qryD.valueAt(row, F_SL).toDouble();
        je += qryD.valueAt(row, F_JE).toDouble();
    });
    TicketBill bill = TicketBillFromRecordSets(qryM, qryD, qrySk, TicketQtyText(sl), FloatToFixed(je, 2));
    qrySk.close();
    return bill;
}
