// First in first out and cost by batch. Both read the month's lines and what
// they are costed against with a fixed number of statements, work the month
// through in memory, so that each issue sees what earlier ones consumed, and
// then write each changed row once.
#include "CostCalc.h"

#include "CostSql.h"

#include "core/MyFun.h"

#include <QHash>

#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Goods and batch codes compare as the schema declares them: ASCII letters
// without regard to case, everything else exactly.
QString foldCode(const QString& code)
{
    QString out = code;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return out;
}

// A number as the lines hold it; Null reads as 0.
double number(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

struct MonthLine {
    qint64 pid = 0;
    qint64 xh = 0;
    QString djtype;
    QString djdate;
    QString spno;
    bool noCode = false;  // a Null code: it matches no goods row and no other line
    double sl = 0;
    double je = 0;
    double inprice = 0;
    double zkd = 0;
    QString pccode;
    // worked out here
    double outsl = 0;
    double cbje = 0;
    bool costed = false;
};

// Every line of the month's documents, in document and line order.
std::vector<MonthLine> readMonthLines(Connection& conn, const Params& period)
{
    std::vector<MonthLine> lines;
    RowReader q(conn,
                u"select d.pid, d.xh, m.djtype, m.djdate, d.spno, d.sl, d.je, d.inprice, d.zkd, d.pccode "
                "from djm m join djd d on d.pid = m.pid "
                "where m.djdate between :sdt and :edt order by d.pid, d.xh"_s,
                period);
    while (q.next()) {
        MonthLine l;
        l.pid = q.value(0).toLongLong();
        l.xh = q.value(1).toLongLong();
        l.djtype = q.value(2).toString();
        l.djdate = q.value(3).toString();
        const QVariant spno = q.value(4);
        l.spno = spno.toString();
        l.noCode = spno.isNull();
        l.sl = number(q.value(5));
        l.je = number(q.value(6));
        l.inprice = number(q.value(7));
        l.zkd = number(q.value(8));
        l.pccode = q.value(9).toString();
        lines.push_back(std::move(l));
    }
    return lines;
}

// The costs worked out for the lines, or what they consumed.
void writeLines(Connection& conn, const std::vector<MonthLine>& lines, const char* column)
{
    const bool costs = std::string_view(column) == kLineCost;
    std::vector<LineValue> values;
    for (const MonthLine& l : lines) {
        if (costs ? l.costed : l.outsl != 0) {
            values.push_back({l.pid, l.xh, costs ? l.cbje : l.outsl});
        }
    }
    writeLineValues(conn, column, values);
}

bool isIssueType(const QString& t)
{
    return t == u"201"_s || t == u"202"_s || t == u"203"_s;
}

bool isReceiptType(const QString& t)
{
    return t == u"101"_s || t == u"102"_s;
}

// ---------------------------------------------------------------- first in first out

struct FifoItem {
    QString spno;           // as the goods row spells it
    bool hasGoods = false;  // without a goods row the item has no layer and nothing is written
    double openSl = 0;      // position when the month starts
    double openJe = 0;
    double layerSl = 0;  // what is left of the opening layer
    double layerJe = 0;
    std::vector<MonthLine*> receipts;    // the month's "101"/"102" lines, in order
    MonthLine* latestReceipt = nullptr;  // by date, document, line, with sl > 0.001
    std::optional<double> lastPrice;     // inprice of the last receipt line consumed
    double closeSl = 0;
    double closeJe = 0;
};

bool laterReceipt(const MonthLine& a, const MonthLine& b)
{
    if (a.djdate != b.djdate) {
        return a.djdate > b.djdate;
    }
    if (a.pid != b.pid) {
        return a.pid > b.pid;
    }
    return a.xh > b.xh;
}

void costIssue(FifoItem& item, MonthLine& issue)
{
    double need = issue.sl;
    double cost = 0;
    issue.costed = true;
    if (item.layerSl >= need) {
        const double price = item.layerSl <= 0.00001 ? 0.0 : item.layerJe / item.layerSl;
        issue.cbje = need * price;
        item.layerSl -= need;
        item.layerJe -= need * price;
        return;
    }
    need -= item.layerSl;
    cost += item.layerJe;
    item.layerSl = 0;
    item.layerJe = 0;
    for (MonthLine* r : item.receipts) {
        const double rest = r->sl - r->outsl;
        if (qAbs(rest) <= 0.001) {
            continue;
        }
        item.lastPrice = r->inprice;
        if (rest >= need) {
            cost += need * r->inprice;
            r->outsl += need;
            issue.cbje = cost;
            return;
        }
        // A receipt of negative quantity raises the need and lowers the cost.
        need -= rest;
        cost += rest * r->inprice;
        r->outsl += rest;
    }
    // The layer and the receipts are used up. What was taken keeps its value;
    // the rest is valued at the item's last known price, so nothing consumed
    // vanishes from the costs.
    double price = 0;
    if (item.lastPrice) {
        price = *item.lastPrice;
    } else if (qAbs(item.openSl) > 0.00001) {
        price = item.openJe / item.openSl;
    }
    issue.cbje = cost + need * price;
}

void costReturn(const FifoItem& item, MonthLine& ret)
{
    double price = 0;
    if (item.latestReceipt != nullptr) {
        price = item.latestReceipt->inprice * (1 - item.latestReceipt->zkd / 100);
    } else if (qAbs(item.openSl) > 0.00001) {
        price = RoundFloat(item.openJe / item.openSl, 2);
    }
    ret.cbje = RoundFloat(ret.sl * price, 2);
    ret.costed = true;
}

}  // namespace

void CalcCostFifo(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    KeptMonth month(tx, sdt, edt);
    calcFifo(tx, month, sdt, edt);
}

void calcFifo(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    const Params period = costPeriodParams(sdt, edt);

    // Opening position and opening layer of every goods item.
    writeOpening(tx, month, sdt, edt, false, true);
    // Every line of the month starts uncosted and unconsumed.
    conn.exec(
        u"update djd set outsl = 0, cbje = 0 "
        "where pid in (select pid from djm where djdate between :sdt and :edt)"_s,
        period);

    std::vector<MonthLine> lines = readMonthLines(conn, period);
    QHash<QString, FifoItem> items;
    {
        RowReader q(conn,
                    u"select g.spno, g.cbsl, g.cbje from goods g where g.spno in ("
                    "select d.spno from djm m join djd d on d.pid = m.pid where m.djdate between :sdt and :edt)"_s,
                    period);
        while (q.next()) {
            const QString spno = q.value(0).toString();
            FifoItem& it = items[foldCode(spno)];
            it.spno = spno;
            it.hasGoods = true;
            it.openSl = it.layerSl = it.closeSl = number(q.value(1));
            it.openJe = it.layerJe = it.closeJe = number(q.value(2));
        }
    }
    for (MonthLine& l : lines) {
        if (!isReceiptType(l.djtype) || l.noCode) {
            continue;
        }
        FifoItem& it = items[foldCode(l.spno)];
        it.receipts.push_back(&l);
        if (l.sl > 0.001 && (it.latestReceipt == nullptr || laterReceipt(l, *it.latestReceipt))) {
            it.latestReceipt = &l;
        }
    }

    // Issues first, all of them in order; then the returns, which consume nothing.
    // A line without a code has nothing to take from: no layer, no receipt.
    FifoItem none;
    for (MonthLine& l : lines) {
        if (isIssueType(l.djtype) && l.sl > 0.001) {
            costIssue(l.noCode ? none : items[foldCode(l.spno)], l);
        }
    }
    for (MonthLine& l : lines) {
        if (isIssueType(l.djtype) && l.sl < -0.001) {
            costReturn(l.noCode ? none : items[foldCode(l.spno)], l);
        }
    }

    // Closing position: opening + receipts + "501" at their amounts - issues at cost.
    for (const MonthLine& l : lines) {
        FifoItem* it = nullptr;
        if (!l.noCode && (isReceiptType(l.djtype) || l.djtype == u"501"_s || isIssueType(l.djtype))) {
            it = &items[foldCode(l.spno)];
        }
        if (it == nullptr) {
            continue;
        }
        if (isIssueType(l.djtype)) {
            it->closeSl -= l.sl;
            it->closeJe -= l.cbje;
        } else {
            it->closeSl += l.sl;
            it->closeJe += l.je;
        }
    }

    writeLines(conn, lines, kLineCost);
    writeLines(conn, lines, kLineConsumed);
    RawStatement goods(conn,
                       u"update goods set cbsl = :cbsl, cbje = :cbje, qcsl = :qcsl, qcje = :qcje where spno = :spno"_s);
    for (const FifoItem& it : std::as_const(items)) {
        if (it.hasGoods) {
            goods.bind(1, it.closeSl).bind(2, it.closeJe).bind(3, it.layerSl).bind(4, it.layerJe).bind(5, it.spno).run();
        }
    }
}

// ---------------------------------------------------------------- by batch

namespace {

// Lines costed from their batch: every issue, and receipts and counts that
// take goods out (quantity below 0).
bool costedFromBatch(const MonthLine& l)
{
    if (isIssueType(l.djtype) || l.djtype == u"301"_s) {
        return true;
    }
    return (isReceiptType(l.djtype) || l.djtype == u"302"_s) && l.sl < 0;
}

// Unit prices of the batches the month's lines name, keyed by source type
// ("000", "101", "102", "302") + folded code; the first row of each source wins.
QHash<QString, double> readBatchPrices(Connection& conn, const Params& period)
{
    QHash<QString, double> prices;
    const QString used =
        u"select d2.pccode from djm m2 join djd d2 on d2.pid = m2.pid "
        "where m2.djdate between :sdt and :edt"_s;
    Query q(conn);
    q.exec(u"select pccode, qcsl, qcje from bala where pccode in ("_s + used + u") order by spno"_s, period);
    while (q.next()) {
        const QString key = u"000"_s + foldCode(q.str(u"pccode"_s));
        if (!prices.contains(key)) {
            const double qcsl = q.num(u"qcsl"_s);
            prices.insert(key, qcsl != 0 ? q.num(u"qcje"_s) / qcsl : 0.0);
        }
    }
    q.close();
    // Read from the receipts and counts through the type index: ordered by the
    // lines' key as written, the database would walk every line of every type.
    q.exec(
        u"select m.djtype, d.pccode, d.sl, d.je, d.inprice from djm m join djd d on d.pid = m.pid "
        "where m.djtype in ('101', '102', '302') "
        "and ((m.djtype in ('101', '102') and d.sl > 0) or m.djtype = '302') and d.pccode in ("_s +
            used + u") order by +d.pid, +d.xh"_s,
        period);
    while (q.next()) {
        const QString type = q.str(u"djtype"_s);
        const QString key = type + foldCode(q.str(u"pccode"_s));
        if (!prices.contains(key)) {
            prices.insert(key, type == u"302"_s ? q.num(u"inprice"_s) : q.num(u"je"_s) / q.num(u"sl"_s));
        }
    }
    q.close();
    return prices;
}

}  // namespace

void CalcCostByBatch(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    const Params period = costPeriodParams(sdt, edt);

    conn.exec(u"update goods set cbsl = 0, cbje = 0"_s);
    conn.exec(
        u"update goods set cbsl = s.sl, cbje = s.je from ("
        "select spno, sum(coalesce(qcsl, 0)) as sl, sum(coalesce(qcje, 0)) as je from bala group by spno"
        ") s where goods.spno = s.spno"_s);

    std::vector<MonthLine> lines = readMonthLines(conn, period);
    const QHash<QString, double> prices = readBatchPrices(conn, period);
    for (MonthLine& l : lines) {
        if (costedFromBatch(l)) {
            const QString source = l.pccode.left(3);
            const bool known =
                source == u"000"_s || source == u"101"_s || source == u"102"_s || source == u"302"_s;
            const double price = known ? prices.value(source + foldCode(l.pccode), 0.0) : 0.0;
            l.cbje = l.sl * price;
            l.costed = true;
        } else if (l.djtype == u"101"_s) {
            l.cbje = l.je;
            l.costed = true;
        }
    }
    writeLines(conn, lines, kLineCost);
}
