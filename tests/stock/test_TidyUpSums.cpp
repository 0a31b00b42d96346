// The stock tidy-up sums the lines in one pass. This test holds the statements
// it ran before (a row for every code that lacked one, then every movement
// column set from the sums per code and type), adding exactly as the month-end
// does (exact_sum), and shows that both leave the stock balance the same, row
// for row and bit for bit.
#include "core/DjStore.h"
#include "stock/CostCalc.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::string balaRows(Connection& c)
{
    QStringList rows;
    Query q(c);
    q.exec(u"select rowid, * from bala order by rowid"_s);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull() ? u"<null>"_s : QString::fromLatin1(v.typeName()) + u":"_s + v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows.join(u'\n').toStdString();
}

void tidyUpAsBefore(Connection& c, bool addRows = true)
{
    Transaction tx(c);
    if (addRows) {
        EnsureBalaRows(tx);
    }
    c.exec(u"update bala set grsl = 0, fgsl = 0, xssl = 0, fxsl = 0, lssl = 0, pdsl = 0"_s);
    QStringList sums;
    for (const BalaPosting& p : kBalaPostings) {
        sums << u"exact_sum(case when m.djtype = '%1' then coalesce(d.sl, 0) else 0 end) as %2"_s.arg(
            QString::fromLatin1(p.djtype), QString::fromLatin1(p.column));
    }
    c.exec(u"update bala set grsl = s.grsl, fgsl = s.fgsl, xssl = s.xssl, fxsl = s.fxsl, lssl = s.lssl, "
           "pdsl = s.pdsl from (select d.spno, "_s +
           sums.join(u", "_s) + u" from djm m join djd d on d.pid = m.pid group by d.spno) s where bala.spno = s.spno"_s);
    tx.commit();
}

class TidyUpSumsTest : public DbTest {};

TEST_F(TidyUpSumsTest, OnePassLeavesWhatTheStatementsLeft)
{
    StockDocs docs(conn());
    for (const char* g : {"A", "B", "C", "D"}) {
        docs.goods(QString::fromLatin1(g));
    }
    docs.opening(u"A"_s, 5, 50);
    docs.opening(u"C"_s, 1, 10);
    docs.opening(u""_s, 1, 1);
    conn().exec(u"update bala set grsl = 99, lssl = 42, pdsl = null"_s);
    // Quantities whose sums in floating point depend on the order of adding,
    // spread over documents so that the lines' order is not the documents'.
    const double quantities[] = {0.1, 0.2, 0.3, 1e16, 1, -1e16, 0.7, 3};
    const char* types[] = {"101", "203", "302", "102", "201", "202", "501", "abc"};
    const char* codes[] = {"A", "b", "B", "a", "C", "", "Ü", "ü", "E", "e"};
    std::vector<int> pids;
    for (int d = 0; d < 24; ++d) {
        std::vector<StockDocs::Line> lines;
        for (int k = 0; k < 5; ++k) {
            lines.push_back({QString::fromUtf8(codes[(d * 3 + k) % 10]), quantities[(d + k * 3) % 8]});
        }
        pids.push_back(docs.doc(QString::fromLatin1(types[d % 8]), u"2024-03-%1"_s.arg(28 - d), lines));
    }
    // A Null code, a Null quantity, quantities kept as text, a type spelt in
    // another case, lines without a document, voided and held documents.
    conn().exec(u"update djd set spno = null where pid = :p and xh = 1"_s, {{u":p"_s, pids[3]}});
    conn().exec(u"update djd set sl = null where pid = :p and xh = 2"_s, {{u":p"_s, pids[4]}});
    conn().exec(u"update djd set sl = '5' where pid = :p and xh = 3"_s, {{u":p"_s, pids[8]}});
    conn().exec(u"update djd set sl = 'x' where pid = :p and xh = 4"_s, {{u":p"_s, pids[9]}});
    conn().exec(u"update djm set djtype = 'ABC' where pid = :p"_s, {{u":p"_s, pids[15]}});
    conn().exec(u"insert into djd (pid, xh, spno, sl) values (999, 1, 'A', 1000)"_s);
    docs.docIn(u"2"_s, u"101"_s, u"2024-03-04"_s, {{u"A"_s, 1000}});
    docs.docIn(u"3"_s, u"203"_s, u"2024-03-04"_s, {{u"D"_s, 1000}});
    // Codes holding a zero byte (written by another program), which the
    // column's collation compares no further than a zero byte met in both and
    // then by length: "n\0x" and "N\0y" are one code, "n\0xx" another.
    const QChar zero(0);
    docs.doc(u"101"_s, u"2024-03-29"_s,
             {{u"n"_s + zero + u"x"_s, 0.1}, {u"N"_s + zero + u"y"_s, 0.2}, {u"n"_s + zero + u"xx"_s, 0.4}});
    docs.doc(u"203"_s, u"2024-03-30"_s, {{u"N"_s + zero + u"Y"_s, 0.3}, {u"n"_s + zero + u"x"_s, 1e16}});

    const QString other = file(u"before.mdb"_s);
    conn().exec(u"vacuum into :f"_s, {{u":f"_s, other}});
    Connection before;
    before.open(other);
    tidyUpAsBefore(before);
    TidyStockBalance(conn());
    EXPECT_EQ(balaRows(conn()), balaRows(before));
    EXPECT_EQ(docs.count(u"bala where spno = 'e'"_s), 1);  // the rows the codes lacked were added

    // Rebuilding alone adds no row.
    conn().exec(u"delete from bala where spno = 'e'"_s);
    before.exec(u"delete from bala where spno = 'e'"_s);
    {
        Transaction tx(conn());
        RebuildBalaMovements(tx);
        tx.commit();
    }
    tidyUpAsBefore(before, false);
    EXPECT_EQ(docs.count(u"bala where spno = 'e'"_s), 0);
    EXPECT_EQ(balaRows(conn()), balaRows(before));
}

}  // namespace
