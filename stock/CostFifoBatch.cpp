// First in first out and cost by batch. Both read the month's lines and what
// they are costed against with a fixed number of statements, work the month
// through in memory, so that each issue sees what earlier ones consumed, and
// then write each changed row once.
#include "CostCalc.h"

#include "CostSql.h"

#include "core/CodeTable.h"
#include "core/MyFun.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A goods code's key, from its bytes as stored, as the schema's collation
// compares codes (CodeTable.h).
QByteArray codeKey(std::string_view bytes)
{
    std::string key;
    foldCodeInto(key, bytes.data(), bytes.size());
    return QByteArray(key.data(), static_cast<qsizetype>(key.size()));
}

struct MonthLine {
    qint64 rowid = 0;
    qint64 pid = 0;
    qint64 xh = 0;
    QString djtype;
    QString djdate;
    QString spno;
    QByteArray key;       // the code's key (codeKey)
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
std::vector<MonthLine> readMonthLines(Connection& conn, const QDate& sdt, const QDate& edt)
{
    std::vector<MonthLine> lines;
    RawStatement q(conn,
                   u"select d.pid, d.xh, m.djtype, m.djdate, d.spno, d.sl, d.je, d.inprice, d.zkd, d.pccode, "
                   "d.rowid from djm m join djd d on d.pid = m.pid "
                   "where m.djdate between ?1 and ?2 order by d.pid, d.xh"_s);
    q.bind(1, DateTimeText::dayStart(sdt)).bind(2, DateTimeText::dayEnd(edt));
    while (q.next()) {
        MonthLine l;
        l.pid = q.int64(0);
        l.xh = q.int64(1);
        l.djtype = q.text(2);
        l.djdate = q.text(3);
        l.spno = q.text(4);
        l.noCode = q.type(4) == RawStatement::Type::Null;
        if (!l.noCode) {
            l.key = codeKey(q.bytes(4));
        }
        l.sl = q.number(5);
        l.je = q.number(6);
        l.inprice = q.number(7);
        l.zkd = q.number(8);
        l.pccode = q.text(9);
        l.rowid = q.int64(10);
        lines.push_back(std::move(l));
    }
    return lines;
}

// What the receipt lines consumed, where it is not 0 (every line's outsl was
// set to 0 with its cost).
void writeConsumed(Connection& conn, const std::vector<MonthLine>& lines)
{
    std::vector<LineValue> values;
    for (const MonthLine& l : lines) {
        if (l.outsl != 0) {
            values.push_back({l.rowid, l.outsl});
        }
    }
    writeLineValues(conn, kLineConsumed, values);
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

    // Opening position and opening layer of every goods item.
    writeOpening(tx, month, sdt, edt, false, true);

    // Every line of the month starts uncosted and unconsumed: the lines are
    // worked in memory from 0 and each is written once at the end.
    std::vector<MonthLine> lines = readMonthLines(conn, sdt, edt);
    QHash<QByteArray, FifoItem> items;
    {
        QSet<QByteArray> codes;
        for (const MonthLine& l : lines) {
            if (!l.noCode) {
                codes.insert(l.key);
            }
        }
        // The goods of the month's codes, from one read of the goods in their order.
        RawStatement q(conn, u"select spno, cbsl, cbje from goods"_s);
        while (q.next()) {
            const QByteArray key = codeKey(q.bytes(0));
            if (!codes.contains(key)) {
                continue;
            }
            FifoItem& it = items[key];
            it.spno = q.text(0);
            it.hasGoods = true;
            it.openSl = it.layerSl = it.closeSl = q.number(1);
            it.openJe = it.layerJe = it.closeJe = q.number(2);
        }
    }
    for (MonthLine& l : lines) {
        if (!isReceiptType(l.djtype) || l.noCode) {
            continue;
        }
        FifoItem& it = items[l.key];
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
            costIssue(l.noCode ? none : items[l.key], l);
        }
    }
    for (MonthLine& l : lines) {
        if (isIssueType(l.djtype) && l.sl < -0.001) {
            costReturn(l.noCode ? none : items[l.key], l);
        }
    }

    // Closing position: opening + receipts + "501" at their amounts - issues at cost.
    for (const MonthLine& l : lines) {
        FifoItem* it = nullptr;
        if (!l.noCode && (isReceiptType(l.djtype) || l.djtype == u"501"_s || isIssueType(l.djtype))) {
            it = &items[l.key];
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

    {
        RawStatement upd(conn, u"update djd set cbje = :v, outsl = 0 where rowid = :rowid"_s);
        for (const MonthLine& l : lines) {
            upd.bind(1, l.costed ? l.cbje : 0.0).bind(2, l.rowid).run();
        }
    }
    writeConsumed(conn, lines);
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

// A line of the month as the batch method reads it, and where its cost goes:
// its place among the kept month's lines or its row number.
struct BatchLine {
    QString djtype;
    QString pccode;
    double sl = 0;
    double je = 0;
    qint64 ref = 0;
    double cbje = 0;
    bool costed = false;
};

// Lines costed from their batch: every issue, and receipts and counts that
// take goods out (quantity below 0).
bool costedFromBatch(const BatchLine& l)
{
    if (isIssueType(l.djtype) || l.djtype == u"301"_s) {
        return true;
    }
    return (isReceiptType(l.djtype) || l.djtype == u"302"_s) && l.sl < 0;
}

// A batch code as the lookup keys it: its source (the first three
// characters, as written) and the whole code without ASCII letter case, as
// the column compares it.
void batchKey(std::string& key, const char* source, size_t sourceBytes, const char* code, size_t codeBytes)
{
    key.assign(source, sourceBytes);
    appendFoldedCode(key, code, codeBytes);
}

// The key of the batch a costed line names, when its source is one batches
// come from ("000" an opening, "101"/"102" a receipt, "302" a count).
bool lineBatchKey(const BatchLine& l, std::string& key)
{
    const QString source = l.pccode.left(3);
    if (source != u"000"_s && source != u"101"_s && source != u"102"_s && source != u"302"_s) {
        return false;
    }
    const QByteArray s = source.toUtf8();
    const QByteArray c = l.pccode.toUtf8();
    batchKey(key, s.constData(), static_cast<size_t>(s.size()), c.constData(), static_cast<size_t>(c.size()));
    return true;
}

// A batch's unit price and the row it came from.
struct BatchPrice {
    bool found = false;
    qint64 pid = 0;  // of a receipt or count line
    qint64 xh = 0;
    double price = 0;
};

// Unit prices of the batches the month's costed lines name, keyed by source
// type ("000", "101", "102", "302") + folded code; the first row of each
// source wins: of the opening batches in code order, of the receipt and count
// lines in document and line order. The stock balance and the receipt and
// count lines are each read once, in the order they lie, and only the codes
// the month uses are kept.
CodeTable<BatchPrice> readBatchPrices(Connection& conn, const std::vector<BatchLine>& lines)
{
    CodeTable<BatchPrice> prices;
    std::string key;
    for (const BatchLine& l : lines) {
        bool added = false;
        if (costedFromBatch(l) && lineBatchKey(l, key)) {
            prices.find(key, added);
        }
    }
    if (prices.size() == 0) {
        return prices;  // no line names a batch (no form writes batch codes)
    }
    {
        RawStatement q(conn, u"select pccode, qcsl, qcje from bala where pccode is not null order by spno"_s);
        while (q.next()) {
            const std::string_view code = q.bytes(0);
            batchKey(key, "000", 3, code.data(), code.size());
            auto* p = prices.lookup(key);
            if (p != nullptr && !p->value.found) {
                const double qcsl = q.number(1);
                p->value = {true, 0, 0, qcsl != 0 ? q.number(2) / qcsl : 0.0};
            }
        }
    }
    // Through the type index, documents in date order: the first line of a
    // code is the least (pid, xh) among those read.
    RawStatement q(conn,
                   u"select m.djtype, d.pccode, d.pid, d.xh, d.sl, d.je, d.inprice from djm m join djd d "
                   "on d.pid = m.pid where m.djtype in ('101', '102', '302') and d.pccode is not null "
                   "and ((m.djtype in ('101', '102') and d.sl > 0) or m.djtype = '302')"_s);
    while (q.next()) {
        const std::string_view type = q.bytes(0);
        const std::string_view code = q.bytes(1);
        batchKey(key, type.data(), type.size(), code.data(), code.size());
        auto* p = prices.lookup(key);
        if (p == nullptr) {
            continue;
        }
        const qint64 pid = q.int64(2);
        const qint64 xh = q.int64(3);
        BatchPrice& f = p->value;
        if (f.found && (f.pid < pid || (f.pid == pid && f.xh < xh))) {
            continue;
        }
        const bool count = type == "302";
        f = {true, pid, xh, count ? q.number(6) : q.number(5) / q.number(4)};
    }
    return prices;
}

// Each line's cost from the batch it names; receipt lines ("101") cost
// their amount.
void costFromBatches(Connection& conn, std::vector<BatchLine>& lines)
{
    const CodeTable<BatchPrice> prices = readBatchPrices(conn, lines);
    std::string key;
    for (BatchLine& l : lines) {
        if (costedFromBatch(l)) {
            const auto* p = lineBatchKey(l, key) ? prices.lookup(key) : nullptr;
            l.cbje = l.sl * (p != nullptr && p->value.found ? p->value.price : 0.0);
            l.costed = true;
        } else if (l.djtype == u"101"_s) {
            l.cbje = l.je;
            l.costed = true;
        }
    }
}

}  // namespace

void CalcCostByBatch(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    KeptMonth month(tx, sdt, edt);
    calcByBatch(tx, month, sdt, edt);
}

void calcByBatch(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);

    // Each goods row once: its stock balance's opening, 0 without one, added
    // as every other sum of the month-end and the reports is.
    conn.exec(
        u"update goods set (cbsl, cbje) = (select coalesce(exact_sum(coalesce(qcsl, 0)), 0), "
        "coalesce(exact_sum(coalesce(qcje, 0)), 0) from bala b where b.spno = goods.spno)"_s);

    // The position at the month's start is kept as by the other methods, and
    // the month's lines are read once for the costs and for the position
    // kept after the month, or else read here.
    month.keepStart();
    std::vector<BatchLine> lines;
    if (month.readMonthLines()) {
        for (size_t i = 0; i < month.monthLineCount(); ++i) {
            KeptMonth::LineFacts f = month.monthLine(i);
            if (f.inMonth) {
                lines.push_back({std::move(f.djtype), std::move(f.pccode), f.sl, f.je, static_cast<qint64>(i)});
            }
        }
        costFromBatches(conn, lines);
        std::vector<std::pair<size_t, double>> costs;
        for (const BatchLine& l : lines) {
            if (l.costed) {
                costs.emplace_back(static_cast<size_t>(l.ref), l.cbje);
            }
        }
        month.writeMonthLineCosts(costs);
        return;
    }
    for (MonthLine& l : readMonthLines(conn, sdt, edt)) {
        lines.push_back({std::move(l.djtype), std::move(l.pccode), l.sl, l.je, l.rowid});
    }
    costFromBatches(conn, lines);
    std::vector<LineValue> values;
    for (const BatchLine& l : lines) {
        if (l.costed) {
            values.push_back({l.ref, l.cbje});
        }
    }
    writeLineValues(conn, kLineCost, values);
}
