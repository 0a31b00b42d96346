// The period's lines summed per goods code in one pass, read in SQL as
// goods_line_sums(sdt, edt, djtype): the rows of a statement grouping the same
// lines by code and adding them exactly (exact_sum), to the bit.
#include "core/Db.h"
#include "core/DbError.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString kSums = u"select spno, sl, je, cbje from goods_line_sums(:sdt, :edt, :type)"_s;

// The exact sum of doubles that are multiples of 2^-80 below 2^40, rounded
// once: they are whole numbers of 2^-80 and their sum fits in 128 bits, whose
// conversion to double rounds to nearest.
double exactly(std::initializer_list<double> values)
{
    __int128 units = 0;
    for (const double v : values) {
        units += static_cast<__int128>(std::ldexp(v, 80));
    }
    return std::ldexp(static_cast<double>(units), -80);
}

class PeriodSumsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // pid, type, date: two bills inside the period (one on its last
        // second), one a second after it, one of another type.
        conn().exec(
            u"insert into djm (pid, djtype, djdate) values (1, '203', '2026-03-01 00:00:00'), "
            "(2, '203', '2026-03-31 23:59:59'), (3, '203', '2026-04-01 00:00:00'), "
            "(4, '201', '2026-03-10 10:00:00')"_s);
        // Amounts whose sum in floating point depends on the order of adding;
        // a code in two spellings, one without any quantity, a null code, a
        // code stored as a blob, texts in the number columns.
        conn().exec(
            u"insert into djd (pid, xh, spno, sl, je, cbje) values "
            "(1, 1, 'g1', 1, 0.1, 0.3), (1, 2, 'G1', 2, 0.2, null), (1, 3, 'G2', null, 1e15, 1), "
            "(1, 4, null, 5, 5, 5), (1, 5, cast('G1' as blob), 7, 7, 7), (1, 6, 'G3', '12', 'x', null), "
            "(2, 1, 'G1', 3, 0.3, 0.7), (2, 2, 'G2', null, -1e15, 2), (2, 3, 'G2', null, 3.33, null), "
            "(2, 4, 'G1', 0.5, -0.6, 0.1), (3, 1, 'G1', 100, 100, 100), (4, 1, 'G1', 1000, 1000, 1000)"_s);
        // Codes holding a zero byte (written by another program): compared no
        // further than a zero byte met in both, then by length.
        conn().exec(
            u"insert into djd (pid, xh, spno, sl, je, cbje) values "
            "(1, 7, 'n' || char(0) || 'x', 1, 0.1, 1), (2, 5, 'N' || char(0) || 'y', 2, 0.2, 2), "
            "(2, 6, 'n' || char(0) || 'xx', 4, 0.4, 4), (2, 7, 'N' || char(0), 8, 0.8, 8), "
            "(4, 2, 'n' || char(0) || 'Q', 16, 1.6, 16)"_s);
    }

    // Rows by code without letter case: the spelling, then each sum with its
    // type (null, whole or real).
    using Rows = std::map<QString, QVariantList>;

    Rows read(const QString& sql, const Params& params = {})
    {
        Rows rows;
        Query q(conn());
        q.exec(sql, params);
        while (q.next()) {
            rows[q.value(0).toString().toLower()] = {q.value(0), q.value(1), q.value(2), q.value(3)};
        }
        q.close();
        return rows;
    }

    static Params period(const char* type)
    {
        return {{u":sdt"_s, u"2026-03-01 00:00:00"_s},
                {u":edt"_s, u"2026-03-31 23:59:59"_s},
                {u":type"_s, QString::fromLatin1(type)}};
    }
};

TEST_F(PeriodSumsTest, RowsOfTheStatementGroupingTheLinesByCode)
{
    for (const char* type : {"203", "201", "101"}) {
        SCOPED_TRACE(type);
        const Rows grouped = read(
            u"select spno, sl, je, cbje from (select d.spno, min(d.pid * 1048576 + d.xh), "
            "exact_sum(d.sl) as sl, exact_sum(d.je) as je, exact_sum(d.cbje) as cbje "
            "from djm m inner join djd d on m.pid=d.pid where m.djdate between :sdt and :edt "
            "and m.djtype = :type and typeof(d.spno) = 'text' "
            "group by d.spno)"_s,
            period(type));
        const Rows summed = read(kSums, period(type));
        ASSERT_EQ(summed.size(), grouped.size());
        for (const auto& [code, values] : grouped) {
            SCOPED_TRACE(code.toStdString());
            ASSERT_EQ(summed.count(code), 1U);
            const QVariantList& mine = summed.at(code);
            for (int c = 0; c < values.size(); ++c) {
                EXPECT_EQ(mine[c].isNull(), values[c].isNull()) << c;
                if (!values[c].isNull()) {
                    EXPECT_EQ(mine[c].typeId(), values[c].typeId()) << c;
                    EXPECT_EQ(mine[c], values[c]) << c;
                }
            }
        }
    }
    // What the cases are meant to hold: the first line's spelling, a code
    // without any quantity, the amounts' exact sum rounded once, which adding
    // them one by one in the lines' order misses.
    const Rows summed = read(kSums, period("203"));
    ASSERT_EQ(summed.size(), 6U);
    EXPECT_EQ(summed.at(u"g1"_s)[0], QVariant(u"g1"_s));
    EXPECT_EQ(summed.at(u"g1"_s)[1], QVariant(6.5));
    const double cents = exactly({0.1, 0.2, 0.3, -0.6});
    EXPECT_EQ(summed.at(u"g1"_s)[2], QVariant(cents));
    EXPECT_NE(cents, ((0.1 + 0.2) + 0.3) + -0.6);
    EXPECT_TRUE(summed.at(u"g2"_s)[1].isNull());
    EXPECT_EQ(summed.at(u"g2"_s)[2], QVariant(3.33));
    const QChar zero(0);
    EXPECT_EQ(summed.at(u"n"_s + zero + u"x"_s)[1], QVariant(qlonglong(3)));
    EXPECT_EQ(summed.at(u"n"_s + zero + u"xx"_s)[1], QVariant(qlonglong(4)));
    EXPECT_EQ(summed.at(u"n"_s + zero)[0], QVariant(u"N"_s + zero));
}

TEST_F(PeriodSumsTest, JoinedEitherWayAndRefusedWithoutItsArguments)
{
    conn().exec(u"insert into goods (spno, spname) values ('G1', 'a'), ('G2', 'b'), ('G9', 'c')"_s);
    // The goods first and the sums scanned again for each goods row, or the
    // other way round: the same rows.
    for (const QString& from :
         {u"goods_line_sums(:sdt, :edt, :type) d inner join goods g on d.spno = g.spno"_s,
          u"goods g cross join goods_line_sums(:sdt, :edt, :type) d where d.spno = g.spno"_s}) {
        SCOPED_TRACE(from.toStdString());
        const Rows rows = read(u"select g.spno, d.sl, d.je, g.spname from "_s + from, period("203"));
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_EQ(rows.at(u"g1"_s)[1], QVariant(6.5));
        EXPECT_EQ(rows.at(u"g2"_s)[3], QVariant(u"b"_s));
    }
    const Params noType{period("203")[0], period("203")[1]};
    EXPECT_TRUE(read(u"select * from goods_line_sums(:sdt, :edt, null)"_s, noType).empty());
    EXPECT_THROW(conn().scalar(u"select count(*) from goods_line_sums('2026-03-01 00:00:00')"_s), DbError);
}

}  // namespace
