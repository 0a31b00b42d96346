#include "CostCalc.h"

#include "CostSql.h"

#include "core/Clock.h"
#include "core/CodeTable.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/DjStore.h"
#include "core/MyFun.h"
#include "core/RawStatement.h"
#include "core/ExactSum.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- periods

CostPeriod CostPeriodOf(const QDate& d)
{
    const QDate first(d.year(), d.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

CostPeriod NextCostPeriod(Connection& conn)
{
    QDate d = Clock::today();
    Query q(conn);
    q.exec(u"select edate from kjq order by pid desc limit 1"_s);
    if (q.next()) {
        const QDate last = DateTimeText::toDate(q.value(0));
        q.close();
        if (last.isValid()) {
            d = last.addDays(1);
        }
    } else {
        q.close();
        const QDate first = DateTimeText::toDate(conn.scalar(u"select min(djdate) as dt from djm"_s));
        if (first.isValid()) {
            d = first;
        }
    }
    return CostPeriodOf(d);
}

// ---------------------------------------------------------------- the month's run

namespace {

void recordMonth(Connection& conn, const QDate& sdt, const QDate& edt)
{
    conn.exec(u"insert into kjq (xyear, xmonth, sdate, edate, cbflag) values (:y, :m, :sdt, :edt, :flag)"_s,
              {{u":y"_s, sdt.year()},
               {u":m"_s, sdt.month()},
               {u":sdt"_s, DateTimeText::fromDate(sdt)},
               {u":edt"_s, DateTimeText::fromDate(edt)},
               {u":flag"_s, u"已计算"_s}});
}

}  // namespace

CostCalcOutcome RunCostCalc(Connection& conn, const QDate& sdt, const QDate& edt)
{
    try {
        Transaction tx(conn);
        // Checked under the write lock: two workstations costing the same month
        // would otherwise both record it.
        const CostPeriod next = NextCostPeriod(conn);
        if (next != CostPeriod{sdt, edt}) {
            throw Refused(
                u"%1年%2月不是下一个要计算的月份，请重新打开成本计算"_s.arg(sdt.year()).arg(sdt.month()));
        }
        CalcCostMonth(tx, GetParam(conn, u"CBTYPE"_s), sdt, edt);
        recordMonth(conn, sdt, edt);
        tx.commit();
        return {true, QString()};
    } catch (const std::exception& e) {
        return {false, errorText(e)};
    }
}

void CalcCostMonth(Transaction& tx, const QString& method, const QDate& sdt, const QDate& edt)
{
    KeptMonth month(tx, sdt, edt);
    if (method == u"0"_s) {
        calcWeightedAvg(tx, month, sdt, edt);
    } else if (method == u"1"_s) {
        calcFifo(tx, month, sdt, edt);
    } else if (method == u"2"_s) {
        calcByBatch(tx, month, sdt, edt);
    } else {
        // A month recorded without costs would never be costed again.
        throw Refused(u"成本计算方法[%1]无效"_s.arg(method));
    }
    // The next month, and the stock cost report of the months after this one,
    // start from here.
    month.keepNext();
    pruneKeptPositions(tx);
}

void DeleteLatestCostPeriod(Connection& conn, int pid)
{
    conn.exec(u"delete from kjq where pid = :pid and pid = (select max(pid) from kjq)"_s, {{u":pid"_s, pid}});
}

// ---------------------------------------------------------------- weighted average

void calcWeightedAvg(Transaction& tx, KeptMonth& month, const QDate& sdt, const QDate& edt)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);

    // Opening balance + earlier movements + the month's receipts per goods item.
    writeOpening(tx, month, sdt, edt, true, false);
    if (month.costIssuesAtAverage()) {
        return;
    }

    // Every issue of the month at the unit cost of its goods, in one statement
    // (goods are not written meanwhile).
    conn.exec(
        u"update djd set cbje = case when abs(g.cbsl) < 0.00001 then 0 "
        "else roundfloat(coalesce(djd.sl, 0) * g.cbje / g.cbsl, 2) end "
        "from djm m, goods g where m.pid = djd.pid and g.spno = djd.spno "
        "and m.djtype in ('201', '202', '203', '301') and m.djdate between :sdt and :edt"_s,
        costPeriodParams(sdt, edt));
}

void CalcCostWeightedAvg(Transaction& tx, const QDate& sdt, const QDate& edt)
{
    KeptMonth month(tx, sdt, edt);
    calcWeightedAvg(tx, month, sdt, edt);
}

// ---------------------------------------------------------------- stock balance rebuild

namespace {

struct CodeSums {
    QByteArray spelling;  // of the code's first line
    std::array<ExactSum, kBalaPostings.size()> sums;
};

// The position of a document type among the posting columns, compared without
// ASCII letter case as SQL compares it; -1 for any other type.
int postingOf(std::string_view djtype)
{
    const int n = static_cast<int>(djtype.size());
    for (size_t k = 0; k < kBalaPostings.size(); ++k) {
        const char* t = kBalaPostings[k].djtype;
        if (static_cast<int>(std::strlen(t)) != n) {
            continue;
        }
        int i = 0;
        while (i < n && foldCodeByte(djtype[i]) == foldCodeByte(t[i])) {
            ++i;
        }
        if (i == n) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// One pass over every current line in the order of the lines table, summing
// each goods code's quantities by type (codes compared without ASCII letter
// case, as the schema declares them) exactly, rounded once, as the month-end
// adds; the statements of the rebuild as a whole take many times longer for
// sorting the lines by code first.
CodeTable<CodeSums> sumLinesByCode(Connection& conn)
{
    RawStatement q(conn, u"select d.spno, m.djtype, d.sl from djd d cross join djm m on m.pid = d.pid "
                         "order by d.rowid"_s);
    CodeTable<CodeSums> codes;
    std::string key;
    while (q.next()) {
        if (q.type(0) == RawStatement::Type::Null) {
            continue;  // a Null code matches no stock balance row
        }
        const std::string_view spno = q.bytes(0);
        foldCodeInto(key, spno.data(), spno.size());
        bool added = false;
        CodeSums& code = codes.find(key, added).value;
        if (added) {
            code.spelling = QByteArray(spno.data(), static_cast<qsizetype>(spno.size()));
        }
        const int t = q.type(1) == RawStatement::Type::Null ? -1 : postingOf(q.bytes(1));
        if (t >= 0) {
            code.sums[static_cast<size_t>(t)].add(q.sumInput(2));
        }
    }
    return codes;
}

// Rebuilds the movement columns from the lines; with addMissingRows, first a
// row for every code of a current line that has none (empty codes aside),
// spelt as its first line, in code order.
void rebuildFromLines(Transaction& tx, bool addMissingRows)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    const CodeTable<CodeSums> codes = sumLinesByCode(conn);

    // The sums go into a table of the connection's own, from which the stock
    // balance is written in two statements. The column names come from the
    // posting table.
    QStringList columns;
    QStringList values{u":spno"_s};
    QStringList resets;
    QStringList sets;
    for (const BalaPosting& p : kBalaPostings) {
        const QString column = QString::fromLatin1(p.column);
        columns << column;
        values << u":"_s + column;
        resets << column + u" = 0"_s;
        sets << column + u" = s."_s + column;
    }
    conn.exec(u"drop table if exists temp.bala_sums"_s);
    conn.exec(u"create temp table bala_sums (spno text collate nocase primary key, "_s +
              columns.join(u" real, "_s) + u" real)"_s);
    {
        Query ins(conn);
        ins.prepare(u"insert into temp.bala_sums values ("_s + values.join(u", "_s) + u")"_s);
        for (const auto& entry : codes.entries()) {
            const CodeSums& c = entry.value;
            ins.bind(u":spno"_s, QString::fromUtf8(c.spelling));
            for (size_t k = 0; k < c.sums.size(); ++k) {
                ins.bind(values[static_cast<qsizetype>(k) + 1], c.sums[k].value());
            }
            ins.exec();
        }
    }
    if (addMissingRows) {
        conn.exec(
            u"insert into bala (spno) select spno from temp.bala_sums s where spno <> '' "
            "and not exists (select 1 from bala b where b.spno = s.spno) order by spno"_s);
    }
    conn.exec(u"update bala set "_s + resets.join(u", "_s));
    conn.exec(u"update bala set "_s + sets.join(u", "_s) + u" from temp.bala_sums s where bala.spno = s.spno"_s);
    conn.exec(u"drop table temp.bala_sums"_s);
}

}  // namespace

void RebuildBalaMovements(Transaction& tx)
{
    rebuildFromLines(tx, false);
}

void TidyStockBalance(Transaction& tx)
{
    // The rows a code lacks (as EnsureBalaRows adds them) and the movement
    // columns, from one pass over the lines.
    rebuildFromLines(tx, true);
}

void TidyStockBalance(Connection& conn)
{
    Transaction tx(conn);
    TidyStockBalance(tx);
    tx.commit();
}
