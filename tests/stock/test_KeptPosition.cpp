#include "core/DbProc.h"
#include "core/DbSetup.h"
#include "core/DjStore.h"
#include "core/RecordSet.h"
#include "stock/CostCalc.h"
#include "stock/KeptPosition.h"
#include "stock/StockCostReport.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Line = StockDocs::Line;

// The current cutoffs' days, in order, as "2024-04-01,2024-05-01".
std::string cutoffs(Connection& c)
{
    QStringList out;
    Query q(c);
    q.exec(u"select keepdate from kjqyem order by keepdate"_s);
    while (q.next()) {
        out << q.str(u"keepdate"_s).left(10);
    }
    return out.join(u',').toStdString();
}

// Every table the month-end writes, whole, a row a line.
std::string written(Connection& c)
{
    const StockDocs docs(c);
    QStringList all;
    for (const char* t : {"djm", "djd", "djm2", "djd2", "goods", "bala", "kjq"}) {
        all << u"["_s + QString::fromLatin1(t) + u"]"_s << docs.snapshot(QString::fromLatin1(t));
    }
    return all.join(u'\n').toStdString();
}

// Two copies of one database: `kept` as made today, `full` without kept
// positions, so that every sum there starts from the first line.
class KeptPositionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        fullPath = file(u"full.mdb"_s);
        conn().exec(u"vacuum into :f"_s, {{u":f"_s, fullPath}});
        full.open(fullPath);
        // As in a database from before kept positions.
        DbSetup::dropSchemaAdditions(full);
        ASSERT_TRUE(DbSetup::hasSchemaAdditions(conn()));
        ASSERT_FALSE(DbSetup::hasSchemaAdditions(full));
    }

    // Runs the same on both copies.
    void both(const std::function<void(Connection&)>& step)
    {
        step(conn());
        step(full);
    }

    void costNextMonth(int y, int m)
    {
        both([&](Connection& c) {
            const CostPeriod p = NextCostPeriod(c);
            ASSERT_EQ(p, CostPeriodOf(QDate(y, m, 1)));
            const CostCalcOutcome r = RunCostCalc(c, p.sdt, p.edt);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
        });
        EXPECT_EQ(written(conn()), written(full)) << y << "-" << m;
    }

    // The stock cost report of a period (whole days) on both copies: the same
    // rows in the same order, field by field.
    void sameStockCostReport(const QDate& sdt, const QDate& edt, const QString& typeNo = {})
    {
        SCOPED_TRACE(sdt.toString(u"yyyy-MM-dd"_s).toStdString());
        const CostReportFilter f{QDateTime(sdt, QTime(0, 0)), QDateTime(edt, QTime(23, 59, 59)), typeNo, {}};
        RecordSet kept;
        RecordSet summed;
        buildKcSumCb(conn(), kept, f);
        buildKcSumCb(full, summed, f);
        ASSERT_EQ(kept.recordCount(), summed.recordCount());
        ASSERT_GT(kept.recordCount(), 0);
        for (int r = 0; r < kept.recordCount(); ++r) {
            for (const QString& field : kept.fieldNames()) {
                const QVariant a = kept.valueAt(r, field);
                const QVariant b = summed.valueAt(r, field);
                EXPECT_EQ(a.isNull(), b.isNull()) << r << " " << field.toStdString();
                EXPECT_EQ(a, b) << r << " " << field.toStdString() << ": " << a.toString().toStdString()
                                << " against " << b.toString().toStdString();
            }
        }
    }

    QString fullPath;
    Connection full;
};

// Amounts in cents and tenths, whose sums in floating point depend on the order
// of the additions; codes spelt in two cases; Nulls.
void fillMonths(Connection& c)
{
    const StockDocs docs(c);
    for (const char* g : {"A", "B", "C"}) {
        docs.goods(QString::fromLatin1(g));
    }
    docs.opening(u"A"_s, 10, 123.45, u"000A"_s);
    docs.opening(u"B"_s, 3.3, 0.3);
    const double prices[] = {12.34, 0.1, 19.99, 0.7, 3.33};
    for (int m = 1; m <= 5; ++m) {
        const QString month = u"2024-%1-"_s.arg(m, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < 5; ++k) {
            const double p = prices[(m + k) % 5];
            docs.doc(u"101"_s, month + u"%1"_s.arg(2 + k, 2, 10, QLatin1Char('0')),
                     {{.spno = k % 2 ? u"a"_s : u"A"_s, .sl = 1.1 * (k + 1), .je = p * 1.1 * (k + 1), .inprice = p,
                       .zkd = 5, .pccode = u"101R%1%2"_s.arg(m).arg(k)},
                      {.spno = u"B"_s, .sl = 0.7, .je = 0.07 * (k + 3), .inprice = 0.1 * (k + 3)},
                      {.spno = u"C"_s, .sl = QVariant(), .je = 0.3}});
            docs.doc(u"203"_s, month + u"%1 1%2:00:00"_s.arg(10 + k).arg(k),
                     {{.spno = u"A"_s, .sl = 0.3 * (k + 1), .je = 9.99, .pccode = u"101R%1%2"_s.arg(m).arg(k)},
                      {.spno = u"b"_s, .sl = 0.1, .je = 0.33},
                      {.spno = u"A"_s, .sl = -0.2, .je = -3.3},
                      {.spno = u"C"_s, .sl = 1, .je = QVariant()}});
        }
        // At a cutoff's very moment, and at the last second before the next.
        docs.doc(u"101"_s, month + u"01"_s, {{.spno = u"A"_s, .sl = 0.9, .je = 11.11, .inprice = 12.34}});
        docs.doc(u"203"_s, month + u"28 23:59:59"_s, {{.spno = u"A"_s, .sl = 0.4, .je = 5.55}});
        docs.doc(u"201"_s, month + u"20"_s, {{.spno = u"B"_s, .sl = 0.2, .je = 1.1}});
        docs.doc(u"501"_s, month + u"21"_s, {{.spno = u"A"_s, .sl = 0.5, .je = 6.17}});
        docs.doc(u"302"_s, month + u"22"_s, {{.spno = u"A"_s, .sl = -0.1, .je = -1.23}});
    }
}

// Several months with a back-dated document, a changed line, a voided document
// and deleted month records: the kept positions give every written column
// exactly as summing from the first line does, by every method.
TEST_F(KeptPositionTest, MonthEndGivesWhatTheFullSumGives)
{
    for (const char* method : {"0", "1", "2"}) {
        SCOPED_TRACE(method);
        both([&](Connection& c) {
            c.exec(u"delete from kjq"_s);
            SetParam(c, u"CBTYPE"_s, QString::fromLatin1(method));
        });
        if (QByteArray(method) == "0") {
            both(fillMonths);
        }
        costNextMonth(2024, 1);
        costNextMonth(2024, 2);
        costNextMonth(2024, 3);
        EXPECT_EQ(cutoffs(conn()), "2024-02-01,2024-03-01,2024-04-01");

        // A receipt saved late for February: the positions after it are gone.
        both([](Connection& c) {
            StockDocs(c).doc(u"101"_s, u"2024-02-15 09:00:00"_s,
                             {{.spno = u"a"_s, .sl = 2.2, .je = 27.15, .inprice = 12.34}});
        });
        EXPECT_EQ(cutoffs(conn()), "2024-02-01");
        costNextMonth(2024, 4);

        // March and April again, after a March sale line was changed.
        both([](Connection& c) {
            const int april = c.scalar(u"select max(pid) from kjq"_s).toInt();
            DeleteLatestCostPeriod(c, april);
            DeleteLatestCostPeriod(c, april - 1);
            c.exec(u"update djd set sl = sl + 0.1 where pid = (select min(pid) from djm "
                   "where djtype = '203' and djdate >= '2024-03-01')"_s);
        });
        costNextMonth(2024, 3);
        costNextMonth(2024, 4);

        // A February document voided.
        both([](Connection& c) {
            ASSERT_TRUE(VoidDj(c, c.scalar(u"select min(pid) from djm where djtype = '203' "
                                           "and djdate >= '2024-02-01'"_s)
                                      .toInt()));
        });
        // By batch the month-end keeps no opening, so February's may be left.
        EXPECT_LE(cutoffs(conn()), "2024-02-01");
        costNextMonth(2024, 5);
        EXPECT_EQ(cutoffs(conn()).substr(cutoffs(conn()).size() - 10), "2024-06-01");
    }
}

// Codes and types first met after the first kept position take their place
// among the kept rows: every position kept month by month holds the rows a
// position made from the first line holds, and the month-end writes what
// summing from the first line writes.
TEST_F(KeptPositionTest, GroupsFirstMetLaterTakeTheirPlace)
{
    both([](Connection& c) {
        SetParam(c, u"CBTYPE"_s, u"0"_s);
        fillMonths(c);
        const StockDocs docs(c);
        for (const char* g : {"0", "AB", "M", "Z"}) {
            docs.goods(QString::fromLatin1(g));
        }
        // Before every code, between two, after all, in two spellings, and a
        // type A had no line of.
        docs.doc(u"101"_s, u"2024-02-03"_s,
                 {{.spno = u"m"_s, .sl = 1, .je = 1.1}, {.spno = u"Z"_s, .sl = 2, .je = 0.2}});
        docs.doc(u"203"_s, u"2024-03-05"_s,
                 {{.spno = u"0"_s, .sl = 1, .je = 0.3}, {.spno = u"M"_s, .sl = 0.5, .je = 0.7},
                  {.spno = u"ab"_s, .sl = 1, .je = 0.1}, {.spno = u"AB"_s, .sl = 1, .je = 0.2}});
        docs.doc(u"202"_s, u"2024-03-06"_s, {{.spno = u"a"_s, .sl = 0.1, .je = 0.01}});
        docs.doc(u"102"_s, u"2024-04-07"_s, {{.spno = u"z"_s, .sl = 3, .je = 0.3}});
        // Enough codes that a position holds some hundreds of rows, some
        // first met in each month.
        for (int k = 0; k < 120; ++k) {
            const QString code = u"N%1"_s.arg(k, 3, 10, QLatin1Char('0'));
            docs.goods(code);
            const QString month = u"2024-%1-"_s.arg(2 + k % 3, 2, 10, QLatin1Char('0'));
            docs.doc(u"101"_s, month + u"08"_s, {{.spno = code, .sl = 1 + k % 7, .je = 0.37 * (k + 1)}});
            docs.doc(u"203"_s, month + u"19"_s, {{.spno = code.toLower(), .sl = 0.5, .je = 0.11 * k}});
        }
    });
    for (int m = 1; m <= 5; ++m) {
        costNextMonth(2024, m);
    }

    const auto rowsAt = [&](const QString& cutoff) {
        QStringList rows;
        Query q(conn());
        q.exec(u"select d.spno, d.djtype, d.fkey, hex(d.sl), hex(d.je), hex(d.cbje) from kjqyed d "
               "join kjqyem m on m.kid = d.kid where m.keepdate = :c order by d.n"_s,
               {{u":c"_s, cutoff}});
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 6; ++i) {
                r << q.value(i).toString();
            }
            rows << r.join(u'|');
        }
        q.close();
        return rows;
    };
    ASSERT_EQ(cutoffs(conn()), "2024-04-01,2024-05-01,2024-06-01");
    for (const QString& cutoff :
         {u"2024-04-01 00:00:00"_s, u"2024-05-01 00:00:00"_s, u"2024-06-01 00:00:00"_s}) {
        SCOPED_TRACE(cutoff.toStdString());
        const QStringList kept = rowsAt(cutoff);
        ASSERT_GT(kept.size(), 150);
        Transaction tx(conn());
        conn().exec(u"delete from kjqyem"_s);
        keepPositionAt(tx, cutoff);
        EXPECT_EQ(kept.join(u'\n').toStdString(), rowsAt(cutoff).join(u'\n').toStdString());
        tx.rollback();
    }
}

// The weighted average's issue costs, worked from a kept position, are the
// statement's to the bit whatever the lines hold: quantities in a text or
// Null, a code in another case or of no goods row, a goods item without a
// position, results beyond any number, and dates just after the month's
// last second.
TEST_F(KeptPositionTest, IssueCostsAreTheStatementsWhateverTheLinesHold)
{
    both([](Connection& c) {
        SetParam(c, u"CBTYPE"_s, u"0"_s);
        const StockDocs docs(c);
        for (const char* g : {"A", "B", "C", "Z"}) {
            docs.goods(QString::fromLatin1(g));
        }
        docs.opening(u"A"_s, 7, 123.45);
        docs.opening(u"C"_s, -3, 0.07);
        docs.doc(u"101"_s, u"2024-02-10"_s, {{.spno = u"a"_s, .sl = 0.3, .je = 19.99}});
        docs.doc(u"101"_s, u"2024-03-02"_s, {{.spno = u"A"_s, .sl = 3.3, .je = 1e300}});
        docs.doc(u"203"_s, u"2024-03-05"_s,
                 {{.spno = u"A"_s, .sl = u"12"_s, .je = 1, .cbje = 5},
                  {.spno = u"a"_s, .sl = QVariant(), .je = 1, .cbje = 5},
                  {.spno = u"A"_s, .sl = u"x"_s, .je = 1, .cbje = 5},
                  {.spno = u"A"_s, .sl = -0.2, .je = -1, .cbje = 5},
                  {.spno = u"A"_s, .sl = 1e300, .je = 1, .cbje = 5},
                  {.spno = u"B"_s, .sl = 1, .je = 1, .cbje = 5},
                  {.spno = u"C"_s, .sl = 0.1, .je = 1, .cbje = 5},
                  {.spno = u"Q"_s, .sl = 1, .je = 1, .cbje = 5}});
        docs.doc(u"301"_s, u"2024-03-06"_s, {{.spno = u"c"_s, .sl = 2, .je = 1, .cbje = 5}});
        docs.doc(u"202"_s, u"2024-03-31 23:59:59"_s, {{.spno = u"A"_s, .sl = 0.7, .je = 1, .cbje = 5}});
        docs.doc(u"202"_s, u"2024-03-31 23:59:59.5"_s, {{.spno = u"A"_s, .sl = 0.7, .je = 1, .cbje = 5}});
        docs.doc(u"203"_s, u"2024-03-31T10:00:00"_s, {{.spno = u"A"_s, .sl = 0.7, .je = 1, .cbje = 5}});
        docs.doc(u"203"_s, u"2024-04-03"_s, {{.spno = u"C"_s, .sl = 0.5, .je = 1, .cbje = 5}});
    });
    costNextMonth(2024, 2);
    costNextMonth(2024, 3);
    costNextMonth(2024, 4);
    // What the cases are meant to hold: lines of no goods row and lines after
    // the month's last second keep their cost, a goods item without a position
    // costs 0, and a cost beyond any number is written as the statement writes it.
    const StockDocs docs(conn());
    const int sale = conn().scalar(u"select pid from djm where djdate = '2024-03-05 00:00:00'"_s).toInt();
    EXPECT_EQ(docs.line(sale, 8, u"cbje"_s), QVariant(5.0));
    EXPECT_EQ(docs.line(sale, 6, u"cbje"_s), QVariant(0.0));
    EXPECT_EQ(docs.line(sale, 5, u"cbje"_s), QVariant(HUGE_VAL));
    EXPECT_NE(docs.line(sale, 1, u"cbje"_s), QVariant(5.0));
    EXPECT_EQ(conn().scalar(u"select count(*) from djd d join djm m on m.pid = d.pid where d.cbje = 5 "
                            "and m.djdate > '2024-03-31 23:59:59' and m.djdate < '2024-04-01'"_s),
              QVariant(qlonglong(2)));
}

// The stock cost report of any period, from a kept position or from the first
// line, gives the same rows in the same order, field by field.
TEST_F(KeptPositionTest, TheStockCostReportGivesWhatTheFullSumGives)
{
    both(fillMonths);
    both([](Connection& c) { SetParam(c, u"CBTYPE"_s, u"1"_s); });
    for (int m = 1; m <= 4; ++m) {
        costNextMonth(2024, m);
    }
    ASSERT_FALSE(cutoffs(conn()).empty());
    const struct {
        QDate sdt;
        QDate edt;
        QString typeNo;
    } periods[] = {
        {QDate(2024, 4, 1), QDate(2024, 4, 30), {}},    // from a cutoff
        {QDate(2024, 4, 12), QDate(2024, 5, 9), {}},    // from a cutoff and the lines after it
        {QDate(2024, 5, 1), QDate(2024, 5, 31), {}},    // from the newest cutoff
        {QDate(2024, 1, 15), QDate(2024, 3, 31), {}},   // before every cutoff
        {QDate(2024, 4, 12), QDate(2024, 5, 9), u"T"_s},  // with a filter on the goods
    };
    conn().exec(u"update goods set typeno = 'T' where spno <> 'B'"_s);
    full.exec(u"update goods set typeno = 'T' where spno <> 'B'"_s);
    for (const auto& p : periods) {
        sameStockCostReport(p.sdt, p.edt, p.typeNo);
    }
}

// A code written in two spellings is listed as its first line by document and
// line spells it, from a kept position as from the lines: here apart from the
// stock balance's row, whose spelling differs.
TEST_F(KeptPositionTest, TheStockCostReportSpellsACodeAsItsFirstLine)
{
    both([](Connection& c) {
        StockDocs docs(c);
        docs.goods(u"A1"_s);
        docs.opening(u"A1"_s, 1, 10);
        docs.doc(u"101"_s, u"2024-01-10"_s, {{u"a1"_s, 2, 20}});
        docs.doc(u"101"_s, u"2024-01-05"_s, {{u"A1"_s, 3, 30}});
        SetParam(c, u"CBTYPE"_s, u"0"_s);
    });
    costNextMonth(2024, 1);
    ASSERT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01");
    const CostReportFilter feb{QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
                               {}, {}};
    for (Connection* c : {&conn(), &full}) {
        RecordSet tmp;
        buildKcSumCb(*c, tmp, feb);
        ASSERT_EQ(tmp.recordCount(), 2);
        EXPECT_EQ(tmp.valueAt(0, u"spno"_s).toString(), u"A1"_s);
        EXPECT_DOUBLE_EQ(tmp.valueAt(0, u"qmsl"_s).toDouble(), 1);
        EXPECT_EQ(tmp.valueAt(1, u"spno"_s).toString(), u"a1"_s);
        EXPECT_DOUBLE_EQ(tmp.valueAt(1, u"qmsl"_s).toDouble(), 5);
    }
}

// Whatever writes a line or a master dated before a cutoff takes that cutoff
// (and every later one) away before the write; other writes leave it.
TEST_F(KeptPositionTest, WritesBeforeACutoffTakeItAway)
{
    const StockDocs docs(conn());
    docs.goods(u"A"_s);
    const int march = docs.doc(u"101"_s, u"2024-03-10"_s, {{u"A"_s, 1, 10}});
    const int may = docs.doc(u"101"_s, u"2024-05-10"_s, {{u"A"_s, 1, 10}});
    const struct {
        const char* name;
        const char* sql;
        const char* left;  // of the cutoffs 2024-04-01 and 2024-06-01
    } cases[] = {
        {"a master dated before", "insert into djm (pid, djtype, djdate) values (900, '203', '2024-03-31 23:59:59')",
         ""},
        {"a master dated after", "insert into djm (pid, djtype, djdate) values (900, '203', '2024-04-01 00:00:00')",
         "2024-04-01"},
        {"a line of a master dated before", "insert into djd (pid, xh, spno, sl) values (%1, 9, 'A', 1)", ""},
        {"a line of a master dated after", "insert into djd (pid, xh, spno, sl) values (%2, 9, 'A', 1)",
         "2024-04-01"},
        {"a line without a master", "insert into djd (pid, xh, spno, sl) values (999, 1, 'A', 1)",
         "2024-04-01,2024-06-01"},
        {"a cost before", "update djd set cbje = 5 where pid = %1", ""},
        {"an amount before", "update djd set je = 5 where pid = %1", ""},
        {"a code before", "update djd set spno = 'B' where pid = %1", ""},
        {"a line moved to before", "update djd set pid = %1, xh = 7 where pid = %2", ""},
        {"a line renumbered over another before", "update or replace djd set xh = 2 where pid = %1", ""},
        {"what was consumed, before", "update djd set outsl = 1 where pid = %1", "2024-04-01,2024-06-01"},
        {"a master's type before", "update djm set djtype = '102' where pid = %1", ""},
        {"a master moved from before", "update djm set djdate = '2024-05-01 00:00:00' where pid = %1", ""},
        {"a master moved to before", "update djm set djdate = '2024-03-01 00:00:00' where pid = %2", ""},
        {"a master's note before", "update djm set mm = 'x' where pid = %1", "2024-04-01,2024-06-01"},
        {"a master replaced from before to after",
         "insert or replace into djm (pid, djtype, djdate) values (%1, '101', '2024-05-02 00:00:00')", ""},
        {"a master deleted before", "delete from djm where pid = %1", ""},
        {"a line deleted before", "delete from djd where pid = %1", ""},
        {"a line deleted after", "delete from djd where pid = %2", "2024-04-01"},
        {"the opening balance", "insert into bala (spno, qcsl, qcje) values ('A', 1, 1)",
         "2024-04-01,2024-06-01"},
    };
    conn().exec(u"insert into djd (pid, xh, spno, sl) values (%1, 2, 'A', 3)"_s.arg(march));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction tx(conn());
        keepPositionAt(tx, u"2024-04-01 00:00:00"_s);
        keepPositionAt(tx, u"2024-06-01 00:00:00"_s);
        ASSERT_EQ(cutoffs(conn()), "2024-04-01,2024-06-01");
        conn().exec(QString::fromLatin1(c.sql)
                        .replace(u"%1"_s, QString::number(march))
                        .replace(u"%2"_s, QString::number(may)));
        EXPECT_EQ(cutoffs(conn()), c.left);
        tx.rollback();
    }
}

// Goods rows far apart in their table (many deleted between them) and a
// month's lines far apart in theirs (a sale saved after many later lines) are
// written a row at a time, rows close together by one statement: either way,
// by every method, the month-end writes what summing from the first line
// writes.
TEST_F(KeptPositionTest, RowsFarApartGiveWhatTheFullSumGives)
{
    both([](Connection& c) {
        const StockDocs docs(c);
        docs.goods(u"A"_s);
        for (int k = 0; k < 30; ++k) {
            docs.goods(u"X%1"_s.arg(k));
        }
        c.exec(u"delete from goods where spno like 'X%'"_s);
        docs.goods(u"B"_s);
        docs.opening(u"A"_s, 10, 123.45, u"000A"_s);
        docs.opening(u"B"_s, 4, 0.7, u"000B"_s);
        docs.doc(u"101"_s, u"2024-01-05"_s,
                 {{.spno = u"A"_s, .sl = 1.1, .je = 13.57, .inprice = 12.34, .pccode = u"101A"_s},
                  {.spno = u"B"_s, .sl = 0.3, .je = 0.1, .inprice = 0.33, .pccode = u"101B"_s}});
        docs.doc(u"203"_s, u"2024-02-03"_s,
                 {{.spno = u"A"_s, .sl = 0.7, .je = 9.99, .pccode = u"000A"_s},
                  {.spno = u"b"_s, .sl = 0.2, .je = 0.33, .pccode = u"101B"_s}});
        for (int k = 0; k < 20; ++k) {
            docs.doc(u"101"_s, u"2024-03-%1"_s.arg(k + 2, 2, 10, QLatin1Char('0')),
                     {{.spno = u"A"_s, .sl = 1, .je = 0.1 * (k + 1), .inprice = 0.1 * (k + 1)}});
        }
        docs.doc(u"203"_s, u"2024-02-27 10:00:00"_s,
                 {{.spno = u"a"_s, .sl = 1.3, .je = 20, .pccode = u"101A"_s},
                  {.spno = u"B"_s, .sl = 0.1, .je = 0.5, .pccode = u"000B"_s}});
        docs.doc(u"203"_s, u"2024-03-28"_s, {{.spno = u"A"_s, .sl = 2.5, .je = 30, .pccode = u"000A"_s}});
    });
    for (const char* method : {"0", "1", "2"}) {
        SCOPED_TRACE(method);
        both([&](Connection& c) {
            c.exec(u"delete from kjq"_s);
            SetParam(c, u"CBTYPE"_s, QString::fromLatin1(method));
        });
        costNextMonth(2024, 1);
        costNextMonth(2024, 2);
        costNextMonth(2024, 3);
    }
    // The late sale was costed, not left as saved.
    EXPECT_FALSE(conn()
                     .scalar(u"select d.cbje from djd d join djm m on m.pid = d.pid "
                             "where m.djdate = '2024-02-27 10:00:00' and d.xh = 2"_s)
                     .isNull());
}

// Each row of the query as its first `columns` values joined by "|".
QStringList joinedRows(Query& q, int columns)
{
    QStringList rows;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < columns; ++i) {
            r << q.value(i).toString();
        }
        rows << r.join(u'|');
    }
    q.close();
    return rows;
}

// The rows of the position at a cutoff, a row a line: its place, code and
// type (their class and bytes), first line and kept sums in hex.
QStringList keptRowsAt(Connection& c, const QString& cutoff)
{
    Query q(c);
    q.exec(u"select d.n, typeof(d.spno), hex(d.spno), typeof(d.djtype), hex(d.djtype), d.fkey, hex(d.sl), "
           "hex(d.je), hex(d.cbje) from kjqyed d join kjqyem m on m.kid = d.kid where m.keepdate = :c "
           "order by d.n"_s,
           {{u":c"_s, cutoff}});
    return joinedRows(q, 9);
}

// The same rows as the grouping statement over every line before the cutoff
// makes them.
QStringList groupedRowsAt(Connection& c, const QString& cutoff)
{
    Query q(c);
    q.exec(u"select row_number() over (order by spno collate nocase, djtype collate nocase), typeof(spno), "
           "hex(spno), typeof(djtype), hex(djtype), min(fkey), hex(exact_acc(sl)), hex(exact_acc(je)), "
           "hex(exact_acc(cbje)) from (select d.spno as spno, m.djtype as djtype, "
           "d.pid * 1048576 + d.xh as fkey, d.sl as sl, d.je as je, d.cbje as cbje "
           "from djm m join djd d on d.pid = m.pid where m.djdate < :c) "
           "group by spno collate nocase, djtype collate nocase order by 1"_s,
           {{u":c"_s, cutoff}});
    return joinedRows(q, 9);
}

// A position made without any kept before it reads every line once; one made
// from a kept position reads the lines since. Either holds the rows the
// grouping statement makes, to the bit, whatever the lines hold: codes in two
// cases, as blobs or null, types in two cases, codes and types holding a
// zero byte (compared no further than it, then by length), texts and nulls
// for numbers, infinities, a document saved later with a lower number (its
// line is the group's first), lines without a document, dates at the
// cutoff's very moment; and a code that is a number, which only the
// statement handles.
TEST_F(KeptPositionTest, APositionFromTheLinesIsTheGroupingStatements)
{
    fillMonths(conn());
    const StockDocs docs(conn());
    const QChar zero(0);
    docs.doc(u"203"_s + zero + u"a"_s, u"2024-01-25"_s,
             {{.spno = u"a"_s + zero + u"x"_s, .sl = 1, .je = 0.1},
              {.spno = u"A"_s + zero + u"y"_s, .sl = 2, .je = 0.2},
              {.spno = u"a"_s + zero + u"xx"_s, .sl = 4, .je = 0.4},
              {.spno = u"a"_s + zero, .sl = 8, .je = 0.8}});
    docs.doc(u"203"_s + zero + u"B"_s, u"2024-03-05"_s,
             {{.spno = u"A"_s + zero + u"z"_s, .sl = 16, .je = 1.6},
              {.spno = u"A"_s + zero + u"x"_s + zero, .sl = 32, .je = 3.2},
              {.spno = u"a"_s, .sl = 64, .je = 6.4}});
    docs.doc(u"101"_s, u"2024-02-03"_s,
             {{.spno = QString(), .sl = 1, .je = 0.1},
              {.spno = u"A"_s, .sl = u"2.5"_s, .je = u"x"_s, .cbje = 1e300},
              {.spno = u"b"_s, .sl = 1e308, .je = -HUGE_VAL}});
    docs.doc(u"abc"_s, u"2024-02-04"_s, {{.spno = u"A"_s, .sl = 1, .je = 0.7}});
    docs.doc(u"ABC"_s, u"2024-03-04"_s, {{.spno = u"a"_s, .sl = 2, .je = 0.3}});
    docs.doc(u"203"_s, u"2024-03-01"_s, {{.spno = u"A"_s, .sl = 0.7, .je = 8.88}});
    docs.doc(u"203"_s, u"2024-04-01"_s, {{.spno = u"A"_s, .sl = 0.7, .je = 8.88}});
    conn().exec(u"insert into djd (pid, xh, spno, sl, je) values (999, 1, 'A', 1000, 1000)"_s);
    conn().exec(u"update djd set spno = cast('B' as blob) where pid = (select min(pid) from djm "
                "where djtype = '203' and djdate >= '2024-02-01') and xh = 2"_s);
    // A document numbered below every other, saved last: its lines come last
    // in the lines table and are each group's first.
    conn().exec(
        u"insert into djm (pid, djtype, djno, djdate) values (0, '203', 'N0', '2024-02-27 10:00:00')"_s);
    conn().exec(
        u"insert into djd (pid, xh, spno, sl, je) values (0, 1, 'a', 0.1, 0.33), (0, 2, 'c', 1, 2)"_s);

    for (const bool numberCode : {false, true}) {
        SCOPED_TRACE(numberCode ? "a code that is a number" : "codes as texts, blobs and null");
        if (numberCode) {
            conn().exec(u"insert into djd (pid, xh, spno, sl, je) values (0, 3, 42, 1, 1)"_s);
        }
        for (const QString& from : {QString(), u"2024-02-01 00:00:00"_s}) {
            SCOPED_TRACE(from.toStdString());
            for (const QString& cutoff :
                 {u"2024-03-01 00:00:00"_s, u"2024-04-01 00:00:00"_s, u"2024-06-01 00:00:00"_s}) {
                SCOPED_TRACE(cutoff.toStdString());
                Transaction tx(conn());
                conn().exec(u"delete from kjqyem"_s);
                if (!from.isEmpty()) {
                    keepPositionAt(tx, from);
                    ASSERT_EQ(keptRowsAt(conn(), from).join(u'\n').toStdString(),
                              groupedRowsAt(conn(), from).join(u'\n').toStdString());
                }
                keepPositionAt(tx, cutoff);
                const QStringList kept = keptRowsAt(conn(), cutoff);
                ASSERT_GT(kept.size(), 8);
                EXPECT_TRUE(kept.join(u'\n').contains(u"|null|"_s));  // a null code
                EXPECT_TRUE(kept.join(u'\n').contains(u"|blob|"_s));  // a code kept as a blob
                EXPECT_EQ(kept.join(u'\n').toStdString(),
                          groupedRowsAt(conn(), cutoff).join(u'\n').toStdString());
                tx.rollback();
            }
        }
    }
}

// Every method keeps the position at its month's start and after it, so the
// next month, a month costed again and the stock cost report start from one.
TEST_F(KeptPositionTest, EveryMethodKeepsTheMonthsStart)
{
    both(fillMonths);
    for (const char* method : {"0", "1", "2"}) {
        SCOPED_TRACE(method);
        both([&](Connection& c) {
            c.exec(u"delete from kjq"_s);
            SetParam(c, u"CBTYPE"_s, QString::fromLatin1(method));
        });
        conn().exec(u"delete from kjqyem"_s);
        costNextMonth(2024, 1);
        EXPECT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01");
        costNextMonth(2024, 2);
        EXPECT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01,2024-03-01");
    }
}

// A database tool dropped or changed part of what keeps the positions current
// and the documents were written meanwhile, or the cutoffs are as an earlier
// release kept them, recording nothing of their rows: when the program next
// connects, every kept position goes and March costs what summing every line
// gives.
TEST_F(KeptPositionTest, PartOfTheAdditionsMissingAtConnectTakesEveryPositionAway)
{
    int receipt = 0;
    int march = 0;
    both([&](Connection& c) {
        SetParam(c, u"CBTYPE"_s, u"0"_s);
        const StockDocs docs(c);
        docs.goods(u"A"_s);
        receipt = docs.doc(u"101"_s, u"2024-01-05"_s, {{u"A"_s, 10, 100}});
        docs.doc(u"203"_s, u"2024-01-20"_s, {{u"A"_s, 1, 15}});
        docs.doc(u"203"_s, u"2024-02-10"_s, {{u"A"_s, 1, 15}});
        march = docs.doc(u"203"_s, u"2024-03-10"_s, {{u"A"_s, 1, 15}});
    });
    const struct {
        const char* name;
        std::vector<const char*> tool;  // run on the file outside the program
        bool changeReceipt;
        double marchCost;
    } cases[] = {
        {"a trigger dropped", {"drop trigger kjqye_djd_bu"}, true, 21.11},
        {"a trigger changed",
         {"drop trigger kjqye_djd_bu",
          "create trigger kjqye_djd_bu before update of pid, xh, spno, sl, je, cbje on djd begin select 1; "
          "end"},
         true,
         21.11},
        {"the kept rows dropped", {"drop table kjqyed"}, false, 10},
        {"the cutoffs as kept before they recorded their rows",
         {"create temp table k as select kid, keepdate from kjqyem", "drop table kjqyem",
          "create table kjqyem (kid integer primary key, keepdate text not null unique)",
          "insert into kjqyem select * from temp.k"},
         false,
         10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        both([&](Connection& c) {
            c.exec(u"delete from kjq"_s);
            c.exec(u"update djd set sl = 10, je = 100 where pid = :p"_s, {{u":p"_s, receipt}});
        });
        costNextMonth(2024, 1);
        costNextMonth(2024, 2);
        ASSERT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01,2024-03-01");
        {
            Connection tool;
            tool.open(conn().path());
            for (const char* sql : k.tool) {
                tool.exec(QString::fromLatin1(sql));
            }
            if (k.changeReceipt) {
                // 20 pieces for 400: March starts at 18 pieces worth 380.
                for (Connection* c : {&tool, &full}) {
                    c->exec(u"update djd set sl = 20, je = 400 where pid = :p"_s, {{u":p"_s, receipt}});
                }
            }
        }
        // The program starts.
        ASSERT_TRUE(dm->ConnectDatabase(conn().path()));
        EXPECT_TRUE(DbSetup::hasSchemaAdditions(conn()));
        EXPECT_EQ(cutoffs(conn()), "");
        EXPECT_EQ(StockDocs(conn()).count(u"kjqyed"_s), 0);
        costNextMonth(2024, 3);
        EXPECT_DOUBLE_EQ(StockDocs(conn()).cbje(march), k.marchCost);
    }
}

// A database tool deleted or changed kept rows, or made their table again
// from its own statement, and left the cutoffs: every table and trigger is as
// the program makes them, so the start-up keeps them. A cutoff whose rows do
// not give what it recorded of them is not used, nor is any later one: the
// stock cost report and February's month-end give what summing every line
// gives, and the month-end keeps the cutoff afresh.
TEST_F(KeptPositionTest, ACutoffWhoseRowsAreNotAsRecordedIsNotUsed)
{
    int sale = 0;
    both([&](Connection& c) {
        SetParam(c, u"CBTYPE"_s, u"0"_s);
        const StockDocs docs(c);
        docs.goods(u"A"_s);
        docs.goods(u"B"_s);
        docs.doc(u"101"_s, u"2024-01-05"_s, {{u"A"_s, 10, 100}, {u"B"_s, 4, 10}});
        docs.doc(u"203"_s, u"2024-01-20"_s, {{u"B"_s, 1, 3}});
        sale = docs.doc(u"203"_s, u"2024-02-10"_s, {{u"A"_s, 1, 15}});
    });
    const QString made = conn().scalar(u"select sql from sqlite_master where name = 'kjqyed'"_s).toString();
    const struct {
        const char* name;
        QStringList tool;  // run on the file outside the program
    } cases[] = {
        {"every row deleted", {u"delete from kjqyed"_s}},
        {"a row deleted", {u"delete from kjqyed where spno = 'A'"_s}},
        {"a row changed", {u"update kjqyed set sl = je where spno = 'A'"_s}},
        {"the table made again", {u"drop table kjqyed"_s, made}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        both([](Connection& c) { c.exec(u"delete from kjq"_s); });
        costNextMonth(2024, 1);
        ASSERT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01");
        {
            Connection tool;
            tool.open(conn().path());
            for (const QString& sql : k.tool) {
                tool.exec(sql);
            }
        }
        // The program starts.
        ASSERT_TRUE(dm->ConnectDatabase(conn().path()));
        ASSERT_TRUE(DbSetup::hasSchemaAdditions(conn()));
        EXPECT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01");
        sameStockCostReport(QDate(2024, 2, 1), QDate(2024, 2, 29));
        sameStockCostReport(QDate(2024, 2, 11), QDate(2024, 2, 29));
        costNextMonth(2024, 2);
        EXPECT_DOUBLE_EQ(StockDocs(conn()).cbje(sale), 10);
        EXPECT_EQ(cutoffs(conn()), "2024-01-01,2024-02-01,2024-03-01");
    }
}

// Codes and types holding a zero byte, written by another program (this one
// drops control characters). The schema's collation compares no further than
// a zero byte met in both texts and then by their lengths: "a\0x" and "A\0y"
// are one code, "a\0xx" another. Month by month, by every method, the
// month-end writes what summing every line writes, and the stock cost report
// gives what it gives; the costs are those of one goods item holding both
// spellings' receipts.
TEST_F(KeptPositionTest, CodesHoldingAZeroByteGroupAsTheStatementsGroupThem)
{
    const QChar zero(0);
    const QString ax = u"a"_s + zero + u"x"_s;
    const QString Ay = u"A"_s + zero + u"y"_s;
    const QString axx = u"a"_s + zero + u"xx"_s;
    int sale = 0;
    both([&](Connection& c) {
        const StockDocs docs(c);
        docs.goods(ax);
        docs.goods(axx);
        docs.goods(u"B"_s);
        docs.opening(u"B"_s, 1, 5);
        // 20 pieces worth 3000 in two spellings; a batch code in two spellings.
        docs.doc(u"101"_s, u"2024-01-05"_s,
                 {{.spno = ax, .sl = 10, .je = 1000, .inprice = 100, .pccode = u"101K"_s + zero + u"a"_s},
                  {.spno = Ay, .sl = 10, .je = 2000, .inprice = 200},
                  {.spno = axx, .sl = 4, .je = 40, .inprice = 10},
                  {.spno = u"B"_s, .sl = 1, .je = 7}});
        docs.doc(u"203"_s + zero + u"a"_s, u"2024-01-20"_s, {{.spno = Ay, .sl = 1, .je = 1}});
        sale = docs.doc(u"203"_s, u"2024-02-10"_s,
                        {{.spno = ax, .sl = 5, .je = 900, .pccode = u"101k"_s + zero + u"b"_s},
                         {.spno = Ay, .sl = 2, .je = 400},
                         {.spno = axx, .sl = 1, .je = 20},
                         {.spno = u"b"_s, .sl = 1, .je = 9}});
        docs.doc(u"102"_s, u"2024-03-03"_s, {{.spno = Ay, .sl = 5, .je = 500, .inprice = 100}});
        docs.doc(u"203"_s, u"2024-03-12"_s, {{.spno = u"A"_s + zero + u"z"_s, .sl = 3, .je = 700}});
        docs.doc(u"203"_s + zero + u"B"_s, u"2024-03-20"_s, {{.spno = ax, .sl = 1, .je = 1}});
    });
    const struct {
        const char* method;
        const char* costs;  // of February's sale lines
    } methods[] = {
        {"0", "750,300,10,6"},  // 5 and 2 at 3000 / 20
        {"1", "750,300,10,6"},  // from the opening layer of 20 worth 3000
        {"2", "500,0,0,0"},     // 5 from the batch of 10 worth 1000
    };
    for (const auto& m : methods) {
        SCOPED_TRACE(m.method);
        both([&](Connection& c) {
            c.exec(u"delete from kjq"_s);
            SetParam(c, u"CBTYPE"_s, QString::fromLatin1(m.method));
        });
        costNextMonth(2024, 1);
        costNextMonth(2024, 2);
        costNextMonth(2024, 3);
        QStringList costs;
        for (int xh = 1; xh <= 4; ++xh) {
            const QVariant cost = StockDocs(conn()).line(sale, xh, u"cbje"_s);
            costs << (cost.isNull() ? u"null"_s : QString::number(cost.toDouble()));
        }
        EXPECT_EQ(costs.join(u',').toStdString(), m.costs);
        sameStockCostReport(QDate(2024, 2, 1), QDate(2024, 2, 29));
        sameStockCostReport(QDate(2024, 2, 11), QDate(2024, 3, 31));
        sameStockCostReport(QDate(2024, 4, 1), QDate(2024, 4, 30));
    }
}

// A database from before kept positions: it costs by summing every line, and
// opening it in the program gives it the tables and triggers.
TEST_F(KeptPositionTest, AnOlderDatabaseCostsAndIsBroughtUpToDate)
{
    StockDocs docs(full);
    docs.goods(u"A"_s);
    docs.opening(u"A"_s, 10, 100);
    const int sale = docs.doc(u"203"_s, u"2024-03-05 10:00:00"_s, {{u"A"_s, 4, 80}});
    SetParam(full, u"CBTYPE"_s, u"0"_s);
    ASSERT_TRUE(RunCostCalc(full, QDate(2024, 3, 1), QDate(2024, 3, 31)).ok);
    EXPECT_DOUBLE_EQ(docs.cbje(sale), 40);
    full.close();

    TdmMain other;
    ASSERT_TRUE(other.ConnectDatabase(fullPath));
    EXPECT_TRUE(DbSetup::hasSchemaAdditions(other.conn));
    docs.attach(other.conn);
    docs.doc(u"101"_s, u"2024-04-02"_s, {{u"A"_s, 4, 60}});
    ASSERT_TRUE(RunCostCalc(other.conn, QDate(2024, 4, 1), QDate(2024, 4, 30)).ok);
    EXPECT_EQ(cutoffs(other.conn), "2024-04-01,2024-05-01");
    // April: 6 left worth 60, plus 4 for 60.
    EXPECT_DOUBLE_EQ(docs.goodsValue(u"A"_s, u"cbje"_s).toDouble(), 120);
}

}  // namespace
