/*
 * Tests the document store's functions against a real database through the DbTest fixture. Covered
 * are the type-to-column posting table, id and bill-number drawing, posting line quantities into
 * bala, stock quantity, voiding, red reversal, held-bill deletion and EnsureBalaRows. The
 * fixture's helpers insert rows with bound values and read them back through bala, balaNum and
 * snapshot. post runs PostBala inside a transaction that it commits. The failure tests install a
 * FailAt exec hook, then compare snapshotAll before and after to show that a failed call leaves
 * every table as it was.
 */
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DjStore.h"

#include "support/Fixtures.h"
#include "support/StockDocs.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Converts to std::string so SCOPED_TRACE and gtest's << messages can print the text.
std::string show(const QString& s)
{
    return s.toStdString();
}

// Throws a DbError before the first statement that starts with the given text.
struct FailAt {
    QString prefix;
    // Installed with setExecHook, so it sees each statement before it runs. Trimming before the
    // case-insensitive prefix match lets "commit" also match "  COMMIT". The DbError carries the
    // failing statement.
    void operator()(const QString& sql) const
    {
        if (sql.trimmed().startsWith(prefix, Qt::CaseInsensitive)) {
            throw DbError(u"injected failure"_s, sql);
        }
    }
};

class DjStoreTest : public DbTest {
protected:
    // One master row's values. Fields without a default stay invalid QVariants, which the tests
    // read back as Null columns.
    struct Master {
        int pid = 0;
        QString djtype;
        QString djno;
        QVariant djdate = u"2014-03-05 00:00:00"_s;
        QVariant sellerno = u"S01"_s;
        QVariant psn_dj = u"张三"_s;
        QVariant membercode;
        QVariant hjje;
        QVariant skje;
        QVariant zlje;
        QVariant score;
        QVariant mm = u"备注"_s;
    };

    // Only pid, type and number vary between tests. djno defaults to an empty string, and
    // everything else takes the Master defaults.
    static Master master(int pid, const QString& djtype, const QString& djno = {})
    {
        Master m;
        m.pid = pid;
        m.djtype = djtype;
        m.djno = djno;
        return m;
    }

    // The same column set serves djm, djm2 and djm3. The table name is concatenated, and every
    // value is bound.
    void addMaster(const QString& table, const Master& m)
    {
        conn().exec(
            u"insert into "_s + table +
                u" (pid, djtype, djno, djdate, sellerno, psn_dj, membercode, hjje, skje, zlje, score, mm) "
                "values (:pid, :djtype, :djno, :djdate, :sellerno, :psn, :member, :hjje, :skje, :zlje, "
                ":score, :mm)"_s,
            {{u":pid"_s, m.pid},
             {u":djtype"_s, m.djtype},
             {u":djno"_s, m.djno},
             {u":djdate"_s, m.djdate},
             {u":sellerno"_s, m.sellerno},
             {u":psn"_s, m.psn_dj},
             {u":member"_s, m.membercode},
             {u":hjje"_s, m.hjje},
             {u":skje"_s, m.skje},
             {u":zlje"_s, m.zlje},
             {u":score"_s, m.score},
             {u":mm"_s, m.mm}});
    }

    // price, price1, zkd, opertype, outsl, inprice and pccode are fixed literals, which is why
    // they recur unchanged in the expected snapshot rows of the red-reversal test. je and cbje
    // default to invalid, read back as Null.
    void addLine(const QString& table, int pid, int xh, const QVariant& spno, const QVariant& sl,
                 const QVariant& je = {}, const QVariant& cbje = {})
    {
        conn().exec(
            u"insert into "_s + table +
                u" (pid, xh, spno, sl, price, je, price1, zkd, opertype, cbje, outsl, inprice, pccode) "
                "values (:pid, :xh, :spno, :sl, 12.5, :je, 20, 0.9, '销售', :cbje, 1.5, 11, 'P1')"_s,
            {{u":pid"_s, pid},
             {u":xh"_s, xh},
             {u":spno"_s, spno},
             {u":sl"_s, sl},
             {u":je"_s, je},
             {u":cbje"_s, cbje}});
    }

    // A current document with quantities only.
    void addDoc(int pid, const QString& djtype, const std::vector<std::pair<QString, double>>& lines)
    {
        // The bill number is "N" plus the pid, so pid 5 gets "N5".
        addMaster(u"djm"_s, master(pid, djtype, u"N%1"_s.arg(pid)));
        int xh = 0;
        for (const auto& [spno, sl] : lines) {
            // Line numbers run 1, 2, … in the given order, and je is sl times the fixed price
            // 12.5, so sl 4 gives je 50.
            addLine(u"djd"_s, pid, ++xh, spno, sl, sl * 12.5);
        }
    }

    void addBala(const QString& spno, const QVariant& qcsl = {}, const QVariant& grsl = {},
                 const QVariant& lssl = {})
    {
        // Columns passed as invalid QVariants stay Null, so a test can set only the ones it
        // checks.
        conn().exec(u"insert into bala (spno, qcsl, grsl, lssl) values (:spno, :qcsl, :grsl, :lssl)"_s,
                    {{u":spno"_s, spno}, {u":qcsl"_s, qcsl}, {u":grsl"_s, grsl}, {u":lssl"_s, lssl}});
    }

    // One bala column of one goods item; nullopt for no row, invalid for Null.
    std::optional<QVariant> bala(const QString& spno, const QString& column)
    {
        Query q(conn());
        // The column name is concatenated, so callers pass only known bala column names.
        q.exec(u"select "_s + column + u" from bala where spno = :spno"_s, {{u":spno"_s, spno}});
        // No row means nullopt, which lets a test tell a missing row apart from a row whose column
        // is Null.
        if (!q.next()) {
            return std::nullopt;
        }
        return q.value(0);
    }

    double balaNum(const QString& spno, const QString& column)
    {
        const auto v = bala(spno, column);
        // Both a missing row and a Null column count as 0.
        return v && !v->isNull() ? v->toDouble() : 0.0;
    }

    int count(const QString& table) { return conn().scalar(u"select count(*) from "_s + table).toInt(); }

    // Every row of a table as text, in key order: compares a table before and after.
    QStringList snapshot(const QString& table) { return StockDocs(conn()).snapshot(table); }

    QStringList snapshotAll()
    {
        QStringList all;
        // Each table is preceded by a "[name]" marker, so a row moved from one table to another
        // changes the list even when its text is unchanged.
        for (const QString& t : {u"djm"_s, u"djd"_s, u"djm2"_s, u"djd2"_s, u"bala"_s, u"djparams"_s}) {
            all << u"["_s + t + u"]"_s << snapshot(t);
        }
        return all;
    }

    void setDjParams(const QString& djtype, const QVariant& prefix, const QVariant& len,
                     const QVariant& maxno)
    {
        // The delete keeps exactly one djparams row per type. Any argument may be an invalid
        // QVariant to test Null handling.
        conn().exec(u"delete from djparams where djtype = :t"_s, {{u":t"_s, djtype}});
        conn().exec(u"insert into djparams (djtype, prefix, len, maxno) values (:t, :p, :l, :m)"_s,
                    {{u":t"_s, djtype}, {u":p"_s, prefix}, {u":l"_s, len}, {u":m"_s, maxno}});
    }

    // PostBala needs an active transaction (see GuardedProceduresNeedAnActiveTransaction). In
    // these tests mode 2 adds a document's quantities and any other mode takes them off.
    void post(int pid, int mode)
    {
        Transaction tx(conn());
        PostBala(tx, pid, mode);
        tx.commit();
    }
};

}  // namespace

// ---------------------------------------------------------------- posting table

TEST(DjStorePostingTable, ColumnOfEachType)
{
    // Types 301 and 501, an empty type, and "101" with a trailing space all map to an empty
    // column. The match is exact, with no trimming.
    const struct {
        QString djtype;
        QString column;
    } cases[] = {
        {u"101"_s, u"grsl"_s},  {u"102"_s, u"fgsl"_s},  {u"201"_s, u"xssl"_s}, {u"202"_s, u"fxsl"_s},
        {u"203"_s, u"lssl"_s},  {u"302"_s, u"pdsl"_s},  {u"301"_s, QString()}, {u"501"_s, QString()},
        {QString(), QString()}, {u"101 "_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.djtype));
        EXPECT_EQ(BalaColumnOf(c.djtype), c.column);
    }
}

// ---------------------------------------------------------------- ids and numbers

TEST_F(DjStoreTest, NewPidCountsPastCurrentAndVoidedDocuments)
{
    // The expected id is one past the highest pid in djm and djm2, and djm3 is ignored. For
    // example {1,2,3,9} and {4} give 10, and {1,2} with djm3 holding 30 gives 3.
    const struct {
        std::vector<int> djm;
        std::vector<int> djm2;
        std::vector<int> djm3;
        int expected;
    } cases[] = {
        {{}, {}, {}, 1},  {{1, 2, 3, 4, 5}, {7}, {}, 8}, {{1, 2, 3, 9}, {4}, {}, 10},
        {{}, {4}, {}, 5}, {{1, 2}, {}, {30}, 3},  // held bills have ids of their own
    };
    // All three tables are cleared first so each case stands alone.
    for (const auto& c : cases) {
        conn().exec(u"delete from djm"_s);
        conn().exec(u"delete from djm2"_s);
        conn().exec(u"delete from djm3"_s);
        for (int pid : c.djm) {
            addMaster(u"djm"_s, master(pid, u"101"_s));
        }
        for (int pid : c.djm2) {
            addMaster(u"djm2"_s, master(pid, u"101"_s));
        }
        for (int pid : c.djm3) {
            addMaster(u"djm3"_s, master(pid, u"203"_s));
        }
        SCOPED_TRACE(c.expected);
        // The connection overload and the Transaction overload must agree.
        EXPECT_EQ(NewPid(conn()), c.expected);
        Transaction tx(conn());
        EXPECT_EQ(NewPid(tx), c.expected);
    }
}

// djm and djm2 hold pids up to 7, yet with djm3 empty the held id is 1. After djm3 gets pid 2 it
// is 3.
TEST_F(DjStoreTest, NewHeldPidCountsHeldBillsOnly)
{
    for (int pid : {1, 2, 3, 4, 5}) {
        addMaster(u"djm"_s, master(pid, u"203"_s));
    }
    addMaster(u"djm2"_s, master(7, u"203"_s));
    {
        Transaction tx(conn());
        EXPECT_EQ(NewHeldPid(tx), 1);
    }
    addMaster(u"djm3"_s, master(2, u"203"_s));
    Transaction tx(conn());
    EXPECT_EQ(NewHeldPid(tx), 3);
}

TEST_F(DjStoreTest, GetNextBillNo)
{
    // The expected numbers are prefix plus (maxno + 1), zero-padded to len. For example "",6,41
    // gives "000042". A Null maxno counts as 0, and a Null prefix adds nothing. A number longer
    // than len is kept whole ("LS124"), and a Null len means no padding ("LS42").
    const struct {
        const char* what;
        QVariant prefix;
        QVariant len;
        QVariant maxno;
        QString expected;
    } cases[] = {
        {"no prefix", u""_s, 6, 41, u"000042"_s},
        {"prefix", u"JH"_s, 6, 0, u"JH000001"_s},
        {"null maxno", u"PD"_s, 6, QVariant(), u"PD000001"_s},
        {"null prefix", QVariant(), 4, 6, u"0007"_s},
        {"more digits than len", u"LS"_s, 2, 123, u"LS124"_s},
        {"null len", u"LS"_s, QVariant(), 41, u"LS42"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setDjParams(u"101"_s, c.prefix, c.len, c.maxno);
        EXPECT_EQ(GetNextBillNo(conn(), u"101"_s), c.expected);
        // Drawing writes nothing: a second draw before saving gives the same number.
        Transaction tx(conn());
        EXPECT_EQ(GetNextBillNo(tx, u"101"_s), c.expected);
        EXPECT_EQ(GetNextBillNo(tx, u"101"_s), c.expected);
    }
    // A type without a row: running number 1, no prefix.
    EXPECT_EQ(GetNextBillNo(conn(), u"999"_s), u"1"_s);
    // The type is a bound value, not part of the statement.
    EXPECT_EQ(GetNextBillNo(conn(), u"x' or '1'='1"_s), u"1"_s);
}

// Two workstations saving at once: the second cannot draw until the first has
// committed, and then draws past it.
TEST_F(DjStoreTest, TwoConnectionsSavingAtOnceGetDistinctIdsAndNumbers)
{
    // With maxno 7, the first draw is JH000008.
    setDjParams(u"101"_s, u"JH"_s, 6, 7);
    // A second connection to the same database file stands in for another workstation. The short
    // SQLite busy_timeout makes a blocked transaction start fail after about 100 ms instead of
    // waiting.
    Connection other;
    other.open(AppPaths::databasePath());
    other.exec(u"pragma busy_timeout=100"_s);

    auto save = [](Transaction& tx, int pid, const QString& djno) {
        Connection& c = tx.connection();
        c.exec(u"insert into djm (pid, djtype, djno) values (:pid, '101', :djno)"_s,
               {{u":pid"_s, pid}, {u":djno"_s, djno}});
        // Writes back the numeric part after the two-character prefix, so "JH000008".mid(2) gives
        // 8.
        c.exec(u"update djparams set maxno = :n where djtype = '101'"_s, {{u":n"_s, djno.mid(2).toInt()}});
    };

    Transaction a(conn());
    const int pidA = NewPid(a);
    const QString noA = GetNextBillNo(a, u"101"_s);
    save(a, pidA, noA);

    // What the other workstation shows meanwhile is provisional: it still reads the old state.
    EXPECT_EQ(NewPid(other), pidA);
    // While transaction a holds uncommitted writes, starting a transaction on the other connection
    // throws DbError.
    EXPECT_THROW(Transaction b(other), DbError);

    a.commit();
    // Once a has committed, b sees pid 1 and maxno 8, so it draws pid 2 and JH000009.
    Transaction b(other);
    const int pidB = NewPid(b);
    const QString noB = GetNextBillNo(b, u"101"_s);
    EXPECT_EQ(pidA, 1);
    EXPECT_EQ(noA, u"JH000008"_s);
    EXPECT_EQ(pidB, 2);
    EXPECT_EQ(noB, u"JH000009"_s);
    save(b, pidB, noB);
    b.commit();
    EXPECT_EQ(count(u"djm"_s), 2);
}

// An id drawn outside the save (the provisional one) and then taken by another
// workstation fails the second save instead of merging two documents.
TEST_F(DjStoreTest, ACollidingIdFailsCleanly)
{
    // The other connection draws pid 1 outside any transaction. The main connection then saves a
    // document under that same pid.
    Connection other;
    other.open(AppPaths::databasePath());
    const int stale = NewPid(other);
    addDoc(stale, u"101"_s, {{u"A"_s, 1}});

    Transaction b(other);
    // The insert under the stale pid throws DbError rather than adding a second master with that
    // pid. After rollback only addDoc's row, numbered N1, remains.
    EXPECT_THROW(
        other.exec(u"insert into djm (pid, djtype, djno) values (:pid, '101', 'X')"_s, {{u":pid"_s, stale}}),
        DbError);
    b.rollback();
    EXPECT_EQ(snapshot(u"djm"_s).size(), 1);
    EXPECT_EQ(conn().scalar(u"select djno from djm"_s).toString(), u"N1"_s);
}

// ---------------------------------------------------------------- posting

TEST_F(DjStoreTest, PostBalaRetailBillWithReturnLine)
{
    // Row A starts with qcsl 10 and lssl 3. Type 203 posts to lssl, and the two lines net to 2 − 1
    // = 1. Mode 2 gives lssl 4 and stock 10 − 4 = 6. Mode 1 brings lssl back to 3, and mode 0
    // takes off again, leaving 2.
    addBala(u"A"_s, 10, QVariant(), 3);
    addDoc(1, u"203"_s, {{u"A"_s, 2}, {u"A"_s, -1}});

    post(1, 2);
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"lssl"_s), 4);
    EXPECT_DOUBLE_EQ(GetStockQty(conn(), u"A"_s), 6);
    post(1, 1);
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"lssl"_s), 3);
    // Any mode but 2 takes off.
    post(1, 0);
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"lssl"_s), 2);
}

TEST_F(DjStoreTest, PostBalaWritesOnlyTheColumnOfTheType)
{
    const QStringList columns{u"qcsl"_s, u"grsl"_s, u"fgsl"_s, u"xssl"_s, u"fxsl"_s, u"lssl"_s, u"pdsl"_s};
    int pid = 0;
    for (const BalaPosting& p : kBalaPostings) {
        const QString djtype = QString::fromLatin1(p.djtype);
        SCOPED_TRACE(show(djtype));
        const QString spno = u"G"_s + djtype;
        addDoc(++pid, djtype, {{spno, 2.5}, {spno, 1}});
        post(pid, 2);
        for (const QString& c : columns) {
            const auto v = bala(spno, c);
            ASSERT_TRUE(v.has_value());
            if (c == QLatin1StringView(p.column)) {
                EXPECT_DOUBLE_EQ(v->toDouble(), 3.5);
            } else {
                EXPECT_TRUE(v->isNull()) << show(c);
            }
        }
        EXPECT_DOUBLE_EQ(GetStockQty(conn(), spno), 3.5 * p.sign);
    }
}

TEST_F(DjStoreTest, PostBalaCreatesAMissingRowWithEmptyColumns)
{
    // Before posting there is no row and stock reads 0. Posting creates the row with grsl 4 and
    // leaves every other column Null, including qcje and pccode.
    addDoc(1, u"101"_s, {{u"NEW"_s, 4}});
    ASSERT_FALSE(bala(u"NEW"_s, u"spno"_s).has_value());
    EXPECT_DOUBLE_EQ(GetStockQty(conn(), u"NEW"_s), 0);

    post(1, 2);
    EXPECT_DOUBLE_EQ(balaNum(u"NEW"_s, u"grsl"_s), 4);
    for (const QString& c : {u"qcsl"_s, u"qcje"_s, u"lssl"_s, u"pdsl"_s, u"pccode"_s}) {
        EXPECT_TRUE(bala(u"NEW"_s, c)->isNull()) << show(c);
    }
    EXPECT_DOUBLE_EQ(GetStockQty(conn(), u"NEW"_s), 4);
    EXPECT_EQ(count(u"bala"_s), 1);
}

// Each line is added to the row of its code, whatever the letter case it is
// spelled in; a code without a row gets one, spelled as its first line, that
// holds the quantities as numbers counted on from 0. Taking the document off
// again leaves 0 where the rows were made.
TEST_F(DjStoreTest, PostBalaAddsEachLineToTheRowOfItsCodeInAnyLetterCase)
{
    // Row A starts with qcsl 1 and grsl 1. The lines use mixed case on purpose: "a" and "A" share
    // A's row, while "n1" and "N1" share one new row spelled "n1".
    addBala(u"A"_s, 1, 1);
    addDoc(1, u"101"_s, {{u"a"_s, 2}, {u"n1"_s, 4}, {u"A"_s, 0.5}, {u"N1"_s, -1}, {u"Z"_s, 0}, {u"n2"_s, 2.25}});
    // Renders each row as "|"-joined cells with "-" for Null. typeof(grsl) shows whether the value
    // is stored as a number.
    const auto rows = [this] {
        Query q(conn());
        q.exec(u"select spno, qcsl, grsl, typeof(grsl), lssl, pdsl from bala order by spno"_s);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i) {
                cells << (q.value(i).isNull() ? u"-"_s : q.value(i).toString());
            }
            out << cells.join(u'|');
        }
        return out;
    };
    // Mode 2 gives A 1 + 2 + 0.5 = 3.5, n1 4 − 1 = 3, Z 0 and n2 2.25, each stored as real. Mode 1
    // restores A to 1 and leaves the created rows at 0 rather than Null. The expected order A, n1,
    // n2, Z shows the order by spno ignores letter case.
    const struct {
        int mode;
        QStringList rows;
    } steps[] = {
        {2, {u"A|1|3.5|real|-|-"_s, u"n1|-|3|real|-|-"_s, u"n2|-|2.25|real|-|-"_s, u"Z|-|0|real|-|-"_s}},
        {1, {u"A|1|1|real|-|-"_s, u"n1|-|0|real|-|-"_s, u"n2|-|0|real|-|-"_s, u"Z|-|0|real|-|-"_s}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        post(1, step.mode);
        EXPECT_EQ(rows(), step.rows);
    }
}

TEST_F(DjStoreTest, PostBalaSkipsLinesWithoutGoodsCodeAndReadsNullQuantityAsZero)
{
    // Type 302 posts to pdsl. The lines with an empty or Null code create no row. B's Null
    // quantity counts as 0, so only B's row exists afterwards, holding −2.
    addMaster(u"djm"_s, master(1, u"302"_s));
    addLine(u"djd"_s, 1, 1, u""_s, 5);
    addLine(u"djd"_s, 1, 2, QVariant(), 5);
    addLine(u"djd"_s, 1, 3, u"B"_s, QVariant());
    addLine(u"djd"_s, 1, 4, u"B"_s, -2);

    post(1, 2);
    EXPECT_EQ(snapshot(u"bala"_s),
              QStringList{u"B|<null>|<null>|<null>|<null>|<null>|<null>|<null>|-2|<null>"_s});
}

TEST_F(DjStoreTest, PostBalaBindsGoodsCodes)
{
    // The code containing quotes must be bound as a value. It gets its own row with grsl 5, while
    // A and B keep grsl 1 and 2, giving three rows.
    const QString evil = u"x' or '1'='1"_s;
    addBala(u"A"_s, 1, 1, 1);
    addBala(u"B"_s, 2, 2, 2);
    addDoc(1, u"101"_s, {{evil, 5}});

    post(1, 2);
    EXPECT_DOUBLE_EQ(balaNum(evil, u"grsl"_s), 5);
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"grsl"_s), 1);
    EXPECT_DOUBLE_EQ(balaNum(u"B"_s, u"grsl"_s), 2);
    EXPECT_DOUBLE_EQ(GetStockQty(conn(), evil), 5);
    EXPECT_EQ(count(u"bala"_s), 3);
}

TEST_F(DjStoreTest, PostBalaOfATypeThatPostsNowhereRaises)
{
    // Type 301 has no posting column, so posting its line throws DbError. pid 9 has lines but no
    // master, so it has no type and also throws. Nothing reaches bala in either case. Type 301
    // with no lines does not throw.
    addDoc(1, u"301"_s, {{u"A"_s, 1}});
    {
        Transaction tx(conn());
        EXPECT_THROW(PostBala(tx, 1, 2), DbError);
    }
    // A document that is not in djm has no type either.
    addLine(u"djd"_s, 9, 1, u"A"_s, 1);
    {
        Transaction tx(conn());
        EXPECT_THROW(PostBala(tx, 9, 2), DbError);
    }
    EXPECT_EQ(count(u"bala"_s), 0);
    // Nothing to post, nothing to complain about.
    addMaster(u"djm"_s, master(2, u"301"_s));
    Transaction tx(conn());
    EXPECT_NO_THROW(PostBala(tx, 2, 2));
}

TEST_F(DjStoreTest, GuardedProceduresNeedAnActiveTransaction)
{
    // After commit the Transaction is inactive. Each guarded function given it throws DbError
    // instead of running on the bare connection, and bala stays empty, so PostBala wrote nothing.
    addDoc(1, u"101"_s, {{u"A"_s, 1}});
    Transaction tx(conn());
    tx.commit();
    EXPECT_THROW(PostBala(tx, 1, 2), DbError);
    EXPECT_THROW(NewPid(tx), DbError);
    EXPECT_THROW(NewHeldPid(tx), DbError);
    EXPECT_THROW(GetNextBillNo(tx, u"101"_s), DbError);
    EXPECT_THROW(EnsureBalaRows(tx), DbError);
    EXPECT_THROW(DeleteHeldDj(tx, 1), DbError);
    EXPECT_EQ(count(u"bala"_s), 0);
}

TEST_F(DjStoreTest, GetStockQty)
{
    // Stock is qcsl + grsl + fgsl + pdsl − xssl − fxsl − lssl, with Null counted as 0. FULL gives
    // 100 + 50 − 5 − 4 − 7 + 3 − 20 = 117, and SOME gives 10 − 2.5 = 7.5. A missing code, or the
    // quoted one bound as a value, gives 0.
    conn().exec(
        u"insert into bala (spno, qcsl, grsl, fgsl, xssl, fxsl, lssl, pdsl) values "
        "('FULL', 100, 50, -5, 7, -3, 20, -4), ('EMPTY', null, null, null, null, null, null, null), "
        "('SOME', 10, null, null, null, null, 2.5, null)"_s);
    const struct {
        QString spno;
        double expected;
    } cases[] = {
        {u"FULL"_s, 100 + 50 - 5 - 4 - 7 + 3 - 20},
        {u"EMPTY"_s, 0},
        {u"SOME"_s, 7.5},
        {u"NONE"_s, 0},
        {u"x' or '1'='1"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.spno));
        EXPECT_DOUBLE_EQ(GetStockQty(conn(), c.spno), c.expected);
    }
}

// ---------------------------------------------------------------- voiding

TEST_F(DjStoreTest, VoidDjMovesTheDocumentWholeAndTakesItsStockOff)
{
    addBala(u"A"_s, 1, 10);
    addDoc(5, u"101"_s, {{u"A"_s, 4}, {u"B"_s, 6}});
    conn().exec(u"update djd set cbje = 33 where pid = 5 and xh = 2"_s);
    addDoc(6, u"101"_s, {{u"A"_s, 1}});
    post(5, 2);
    post(6, 2);
    // Snapshots come back in key order: masters[0] is pid 5 and masters[1] is pid 6, while
    // lines[0..1] belong to pid 5 and lines[2] to pid 6.
    const QStringList masters = snapshot(u"djm"_s);
    const QStringList lines = snapshot(u"djd"_s);

    ASSERT_TRUE(VoidDj(conn(), 5));

    EXPECT_EQ(snapshot(u"djm"_s), QStringList{masters[1]});
    EXPECT_EQ(snapshot(u"djd"_s), QStringList{lines[2]});
    EXPECT_EQ(snapshot(u"djm2"_s), QStringList{masters[0]});
    EXPECT_EQ(snapshot(u"djd2"_s), (QStringList{lines[0], lines[1]}));
    // Taking document 5 off gives A 15 − 4 = 11 and B 6 − 6 = 0. Document 6 stays current and
    // posted.
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"grsl"_s), 11);
    EXPECT_DOUBLE_EQ(balaNum(u"B"_s, u"grsl"_s), 0);
    EXPECT_FALSE(conn().inTransaction());
    // The voided id stays taken.
    EXPECT_EQ(NewPid(conn()), 7);
}

TEST_F(DjStoreTest, VoidDjFailingPartWayChangesNothing)
{
    addBala(u"A"_s, 1, 10);
    addDoc(5, u"101"_s, {{u"A"_s, 4}, {u"B"_s, 6}, {u"C"_s, 1}});
    post(5, 2);
    // Because C's bala row is deleted, taking C off must create it again. That is what makes the
    // "insert into bala" failure point reachable.
    conn().exec(u"delete from bala where spno = 'C'"_s);  // its row is created again on the way
    const QStringList before = snapshotAll();

    // Each prefix makes one statement of VoidDj fail in turn, the last being the commit itself.
    // Every time VoidDj must return false, leave no open transaction and leave all six tables as
    // they were. The final call without a hook succeeds.
    for (const QString& at : {u"select pid from djm"_s, u"select djtype"_s, u"update bala"_s,
                              u"insert into bala"_s, u"insert into djm2"_s, u"insert into djd2"_s,
                              u"delete from djd"_s, u"delete from djm"_s, u"commit"_s}) {
        SCOPED_TRACE(show(at));
        conn().setExecHook(FailAt{at});
        EXPECT_FALSE(VoidDj(conn(), 5));
        conn().setExecHook({});
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(snapshotAll(), before);
    }
    EXPECT_TRUE(VoidDj(conn(), 5));
}

TEST_F(DjStoreTest, VoidDjOfADocumentNoLongerCurrentChangesNothing)
{
    // After the first void, document 5 lives only in djm2. Voiding it again, or voiding pid 99,
    // returns false and changes nothing, and A stays at 4 − 4 = 0.
    addDoc(5, u"101"_s, {{u"A"_s, 4}});
    post(5, 2);
    ASSERT_TRUE(VoidDj(conn(), 5));
    const QStringList before = snapshotAll();

    EXPECT_FALSE(VoidDj(conn(), 5));
    EXPECT_FALSE(VoidDj(conn(), 99));
    EXPECT_EQ(snapshotAll(), before);
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"grsl"_s), 0);
}

TEST_F(DjStoreTest, VoidDjAndRedReverseDjRefuseInsideAnotherTransaction)
{
    addDoc(5, u"101"_s, {{u"A"_s, 4}});
    post(5, 2);
    const QStringList before = snapshotAll();

    // With the caller's transaction open, both calls return false. They leave that transaction
    // active and current on the connection rather than committing or replacing it.
    Transaction tx(conn());
    EXPECT_FALSE(VoidDj(conn(), 5));
    EXPECT_FALSE(RedReverseDj(conn(), 5, 6, u"JH000001"_s, u"101"_s));
    EXPECT_TRUE(tx.isActive());
    EXPECT_EQ(conn().currentTransaction(), &tx);
    tx.rollback();
    EXPECT_EQ(snapshotAll(), before);
}

// ---------------------------------------------------------------- red reversal

TEST_F(DjStoreTest, RedReverseDjWritesAndPostsANegatedCopy)
{
    // A fixed clock makes the copy's date predictable. The copy keeps only the date part, so it
    // reads 2015-06-30 00:00:00.
    Clock::setNow(QDateTime(QDate(2015, 6, 30), QTime(14, 25, 7)));
    setDjParams(u"101"_s, u"JH"_s, 6, 12);
    addBala(u"A"_s, 2, 30);
    Master reversed = master(3, u"101"_s, u"JH000012"_s);
    reversed.djdate = u"2015-06-01 00:00:00"_s;
    reversed.membercode = u"M1"_s;
    reversed.hjje = 125.5;
    reversed.skje = 3;
    reversed.zlje = 1.25;
    reversed.score = 7;
    addMaster(u"djm"_s, reversed);
    // The second line has a zero quantity and a Null cbje, and the third has a fractional
    // quantity. Posting gives A 30 + 10 = 40 and B 0.5.
    addLine(u"djd"_s, 3, 1, u"A"_s, 10, 125, 80);
    addLine(u"djd"_s, 3, 2, u"A"_s, 0, 0, QVariant());
    addLine(u"djd"_s, 3, 3, u"B"_s, 0.5, 0.5, 0.25);
    post(3, 2);
    // A voided pid 4 makes NewPid return 5, because ids count across djm and djm2.
    addMaster(u"djm2"_s, master(4, u"101"_s, u"JH000009"_s));
    const QStringList oldMaster = snapshot(u"djm"_s);
    const QStringList oldLines = snapshot(u"djd"_s);

    const QString no = GetNextBillNo(conn(), u"101"_s);
    const int pid = NewPid(conn());
    ASSERT_EQ(no, u"JH000013"_s);
    ASSERT_EQ(pid, 5);
    ASSERT_TRUE(RedReverseDj(conn(), 3, pid, no, u"101"_s));

    EXPECT_FALSE(conn().inTransaction());
    const QStringList masters = snapshot(u"djm"_s);
    const QStringList lines = snapshot(u"djd"_s);
    ASSERT_EQ(masters.size(), 2);
    ASSERT_EQ(lines.size(), 6);
    // The reversed document is untouched.
    EXPECT_EQ(masters[0], oldMaster[0]);
    EXPECT_EQ(lines.mid(0, 3), oldLines);
    // The copy: new id, number and date, negated totals, everything else as it was.
    EXPECT_EQ(masters[1], u"5|101|JH000013|2015-06-30 00:00:00|S01|张三|M1|-125.5|-3|1.25|7|备注"_s);
    EXPECT_EQ(lines[3], u"5|1|A|-10|12.5|-125|20|0.9|销售|-80|1.5|11|P1"_s);
    // The zero quantity stays 0, and the Null cbje comes out as 0.
    EXPECT_EQ(lines[4], u"5|2|A|0|12.5|0|20|0.9|销售|0|1.5|11|P1"_s);
    EXPECT_EQ(lines[5], u"5|3|B|-0.5|12.5|-0.5|20|0.9|销售|-0.25|1.5|11|P1"_s);
    // maxno follows the number actually used, moving from 12 to 13.
    EXPECT_EQ(conn().scalar(u"select maxno from djparams where djtype = '101'"_s).toInt(), 13);
    // Posting the negated copy gives A 40 − 10 = 30 and B 0.5 − 0.5 = 0, so A's stock is qcsl 2 +
    // 30 = 32.
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"grsl"_s), 30);
    EXPECT_DOUBLE_EQ(balaNum(u"B"_s, u"grsl"_s), 0);
    EXPECT_DOUBLE_EQ(GetStockQty(conn(), u"A"_s), 32);
    // Stays posted: the copy can itself be voided like any document.
    EXPECT_TRUE(VoidDj(conn(), pid));
    // Voiding the copy takes off its negative quantity, so A returns to 30 + 10 = 40.
    EXPECT_DOUBLE_EQ(balaNum(u"A"_s, u"grsl"_s), 40);
}

TEST_F(DjStoreTest, RedReverseDjRefusesWithoutChangingAnything)
{
    // The setup leaves document 3 current and posted as JH000012 and document 4 voided under
    // number N4. Document 6 is current, holding number JH000013 and pid 6.
    setDjParams(u"101"_s, u"JH"_s, 6, 12);
    addDoc(3, u"101"_s, {{u"A"_s, 10}});
    conn().exec(u"update djm set djno = 'JH000012' where pid = 3"_s);
    post(3, 2);
    addDoc(4, u"101"_s, {{u"A"_s, 1}});
    ASSERT_TRUE(VoidDj(conn(), 4));
    addDoc(6, u"101"_s, {{u"B"_s, 1}});
    conn().exec(u"update djm set djno = 'JH000013' where pid = 6"_s);
    const QStringList before = snapshotAll();

    const struct {
        const char* what;
        int oldPid;
        int newPid;
        QString newNo;
    } cases[] = {
        {"document voided meanwhile", 4, 7, u"JH000014"_s},
        {"document never saved", 99, 7, u"JH000014"_s},
        {"id taken by a current document", 3, 6, u"JH000014"_s},
        {"id of a voided document", 3, 4, u"JH000014"_s},
        {"number taken by a current document", 3, 7, u"JH000013"_s},
        {"number of a voided document", 3, 7, u"N4"_s},
        {"number that is no number after the prefix", 3, 7, u"JH00001X"_s},
    };
    // Each refusal must return false, leave no open transaction and change nothing. The final
    // call, with a free pid and number, shows the refusals did not block a valid reversal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RedReverseDj(conn(), c.oldPid, c.newPid, c.newNo, u"101"_s));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(snapshotAll(), before);
    }
    EXPECT_TRUE(RedReverseDj(conn(), 3, 7, u"JH000014"_s, u"101"_s));
}

TEST_F(DjStoreTest, RedReverseDjFailingPartWayChangesNothing)
{
    setDjParams(u"101"_s, u"JH"_s, 6, 12);
    addDoc(3, u"101"_s, {{u"A"_s, 10}, {u"B"_s, 2}});
    post(3, 2);
    // Deleting B's row makes posting the copy create it again, so the "insert into bala" failure
    // point is reached.
    conn().exec(u"delete from bala where spno = 'B'"_s);
    const QStringList before = snapshotAll();

    // The failure points span writing the copy, reading and updating djparams, posting and the
    // commit. Each must leave all six tables unchanged.
    for (const QString& at : {u"insert into djm"_s, u"insert into djd"_s, u"select prefix"_s,
                              u"update djparams"_s, u"update bala"_s, u"insert into bala"_s, u"commit"_s}) {
        SCOPED_TRACE(show(at));
        conn().setExecHook(FailAt{at});
        EXPECT_FALSE(RedReverseDj(conn(), 3, 4, u"JH000013"_s, u"101"_s));
        conn().setExecHook({});
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(snapshotAll(), before);
    }
    EXPECT_TRUE(RedReverseDj(conn(), 3, 4, u"JH000013"_s, u"101"_s));
}

// ---------------------------------------------------------------- held bills and tidy-up

TEST_F(DjStoreTest, DeleteHeldDjDeletesOneHeldBill)
{
    // Held bills 1 and 2 each have two lines. A current document also uses pid 1, so the test
    // shows that deleting held bill 1 leaves djd's rows for pid 1 untouched.
    for (int pid : {1, 2}) {
        addMaster(u"djm3"_s, master(pid, u"203"_s));
        addLine(u"djd3"_s, pid, 1, u"A"_s, 1);
        addLine(u"djd3"_s, pid, 2, u"B"_s, 1);
    }
    addDoc(1, u"203"_s, {{u"A"_s, 1}});
    const QStringList documents = snapshot(u"djd"_s);

    Transaction tx(conn());
    DeleteHeldDj(tx, 1);
    tx.commit();
    EXPECT_EQ(conn().scalar(u"select group_concat(pid) from djm3"_s).toString(), u"2"_s);
    EXPECT_EQ(conn().scalar(u"select group_concat(pid) from djd3"_s).toString(), u"2,2"_s);
    EXPECT_EQ(snapshot(u"djd"_s), documents);
}

TEST_F(DjStoreTest, EnsureBalaRows)
{
    // HAS already exists with grsl 6. The lines of current documents repeat codes in other letter
    // cases ("has", "new"), and include an empty code, a Null code and a quoted code.
    addBala(u"HAS"_s, 5, 6, 7);
    addMaster(u"djm"_s, master(1, u"101"_s));
    addLine(u"djd"_s, 1, 1, u"HAS"_s, 1);
    addLine(u"djd"_s, 1, 2, u"NEW"_s, 1);
    addLine(u"djd"_s, 1, 3, u""_s, 1);
    addLine(u"djd"_s, 1, 4, QVariant(), 1);
    addLine(u"djd"_s, 1, 5, u"has"_s, 1);
    addLine(u"djd"_s, 1, 6, u"x' or '1'='1"_s, 1);
    addMaster(u"djm"_s, master(2, u"203"_s));
    addLine(u"djd"_s, 2, 1, u"NEW"_s, 1);
    addLine(u"djd"_s, 2, 2, u"new"_s, 1);
    // Not current documents: a line without a master, the archive, held bills.
    addLine(u"djd"_s, 9, 1, u"ORPHAN"_s, 1);
    addMaster(u"djm2"_s, master(3, u"101"_s));
    addLine(u"djd2"_s, 3, 1, u"VOIDED"_s, 1);
    addMaster(u"djm3"_s, master(1, u"203"_s));
    addLine(u"djd3"_s, 1, 1, u"HELD"_s, 1);

    // Only codes on lines of djm documents get rows. The orphan line, the djd2 line and the djd3
    // line get none, and existing values are kept.
    Transaction tx(conn());
    EnsureBalaRows(tx);
    tx.commit();
    QStringList codes = snapshot(u"bala"_s);
    for (QString& row : codes) {
        // Upper-casing and sorting make the check independent of which spelling each created row
        // stored.
        row = row.section(u'|', 0, 0).toUpper();
    }
    codes.sort();
    // One row per code ignoring case: HAS is not duplicated, NEW and "new" share one row, and the
    // empty and Null codes add nothing.
    EXPECT_EQ(codes, (QStringList{u"HAS"_s, u"NEW"_s, u"X' OR '1'='1"_s}));
    EXPECT_DOUBLE_EQ(balaNum(u"HAS"_s, u"grsl"_s), 6);
    // A created row gets no quantity, so its grsl stays Null.
    EXPECT_TRUE(bala(u"NEW"_s, u"grsl"_s)->isNull());
}
