#include "core/ExactSum.h"

#include "support/Fixtures.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double sumOf(const std::vector<double>& values)
{
    ExactSum s;
    for (double v : values) {
        s.add(v);
    }
    return s.value();
}

// Sums whose float additions in order come out wrong, with the correctly
// rounded exact sum (the cases of a well-known exact summation routine).
TEST(ExactSum, RoundsTheExactSumOnce)
{
    std::vector<double> harmonic;
    std::vector<double> alternating;
    for (int n = 1; n <= 1000; ++n) {
        harmonic.push_back(1.0 / n);
        alternating.push_back((n % 2 == 0 ? 1.0 : -1.0) / n);
    }
    std::vector<double> wide;
    for (int n = -1074; n < 972; n += 2) {
        wide.push_back(std::ldexp(1.0, n) - std::ldexp(1.0, n + 50) + std::ldexp(1.0, n + 52));
    }
    wide.push_back(-std::ldexp(1.0, 1022));
    const struct {
        const char* name;
        std::vector<double> values;
        double expected;
    } cases[] = {
        {"nothing", {}, 0.0},
        {"tenths", {0.1, 0.2, 0.3}, 0.6},
        {"cancelling", {1e100, 1.0, -1e100, 1e-100, 1e50, -1.0, -1e50}, 1e-100},
        {"below a unit", {std::ldexp(1.0, 53), -0.5, -std::ldexp(1.0, -54)}, std::ldexp(1.0, 53) - 1.0},
        {"tie broken by a tiny rest", {std::ldexp(1.0, 53), 1.0, std::ldexp(1.0, -100)}, std::ldexp(1.0, 53) + 2.0},
        {"tie to even up", {std::ldexp(1.0, 53) + 10.0, 1.0, std::ldexp(1.0, -100)}, std::ldexp(1.0, 53) + 12.0},
        {"tie to even down", {std::ldexp(1.0, 53) - 4.0, 0.5, std::ldexp(1.0, -54)}, std::ldexp(1.0, 53) - 3.0},
        {"harmonic", harmonic, 0x1.df11f45f4e61ap+2},
        {"alternating", alternating, -0x1.62a2af1bd3624p-1},
        {"big and small", {1e16, 1., 1e-16}, 10000000000000002.0},
        {"every binade", wide, 0x1.5555555555555p+970},
        {"subnormals", {std::ldexp(1.0, -1074), std::ldexp(3.0, -1074)}, std::ldexp(1.0, -1072)},
        {"overflow", {1.7e308, 1.7e308}, HUGE_VAL},
        // In order the doubles give 0; their exact sum is not.
        {"cents", {0.01, 0.02, -0.03}, 0x1p-59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sumOf(c.values), c.expected);
    }
}

// The exact sum of doubles that are multiples of 2^-80 below 2^40 fits in 128
// bits; the compiler's conversion of that to double rounds it once.
double referenceSum(const std::vector<double>& values)
{
    __int128 units = 0;
    for (double v : values) {
        units += static_cast<__int128>(std::ldexp(v, 80));
    }
    return std::ldexp(static_cast<double>(units), -80);
}

// However the same numbers are ordered or split into kept parts, the result is
// the same to the bit, and it is the correctly rounded sum.
TEST(ExactSum, OrderAndKeptPartsDoNotChangeTheResult)
{
    QRandomGenerator rng(38);
    for (int round = 0; round < 200; ++round) {
        std::vector<double> values;
        const int n = 1 + static_cast<int>(rng.bounded(300));
        for (int i = 0; i < n; ++i) {
            // Money and quantities of every size, as binary fractions of cents.
            const double cents = static_cast<double>(rng.bounded(2000000)) - 1000000;
            values.push_back(std::ldexp(cents / 100.0, static_cast<int>(rng.bounded(40)) - 20));
        }
        const double expected = referenceSum(values);
        EXPECT_EQ(sumOf(values), expected) << round;

        std::vector<double> shuffled = values;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        EXPECT_EQ(sumOf(shuffled), expected) << round;

        // Kept in parts, as blobs, one of them negated twice.
        const int cut = static_cast<int>(rng.bounded(n + 1));
        ExactSum a;
        ExactSum b;
        for (int i = 0; i < n; ++i) {
            (i < cut ? a : b).add(values[i]);
        }
        b.negate();
        const QByteArray keptA = a.toBlob();
        std::optional<ExactSum> back = ExactSum::fromBlob(keptA.constData(), static_cast<int>(keptA.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toBlob(), keptA);
        std::optional<ExactSum> negB = ExactSum::fromBlob(b.toBlob().constData(), static_cast<int>(b.toBlob().size()));
        ASSERT_TRUE(negB);
        negB->negate();
        back->add(*negB);
        EXPECT_EQ(back->value(), expected) << round;

        ExactSum all;
        for (double v : shuffled) {
            all.add(v);
        }
        EXPECT_EQ(all.toBlob(), back->toBlob()) << "equal sums keep equal blobs";
    }
}

// Values far apart in size: a sum holds the few digits its first values need
// and spreads over all of them when a later value or a carry falls outside.
// In any order, copied or assigned half way, it is the correctly rounded sum.
TEST(ExactSum, ValuesFarApartInSizeAndCopiesGiveTheSameSum)
{
    QRandomGenerator rng(71);
    for (int round = 0; round < 300; ++round) {
        std::vector<double> values;
        const int n = 1 + static_cast<int>(rng.bounded(60));
        for (int i = 0; i < n; ++i) {
            const double cents = static_cast<double>(rng.bounded(2000000)) - 1000000;
            values.push_back(std::ldexp(cents, static_cast<int>(rng.bounded(100)) - 80));
        }
        const double expected = referenceSum(values);
        std::vector<double> shuffled = values;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);

        ExactSum inOrder;
        ExactSum copied;
        ExactSum assigned;
        assigned.add(1e300);  // spread already, and then overwritten
        const int cut = static_cast<int>(rng.bounded(n + 1));
        for (int i = 0; i < n; ++i) {
            if (i == cut) {
                copied = ExactSum(inOrder);
                assigned = copied;
            }
            inOrder.add(values[i]);
            if (i >= cut) {
                copied.add(values[i]);
                assigned.add(values[i]);
            }
        }
        if (cut == n) {
            copied = inOrder;
            assigned = inOrder;
        }
        ExactSum other;
        for (double v : shuffled) {
            other.add(v);
        }
        EXPECT_EQ(inOrder.value(), expected) << round;
        EXPECT_EQ(other.value(), expected) << round;
        EXPECT_EQ(copied.value(), expected) << round;
        EXPECT_EQ(assigned.value(), expected) << round;
        EXPECT_EQ(other.toBlob(), inOrder.toBlob()) << round;

        // One sum added to another of a different size, and taken away again.
        ExactSum total;
        total.add(std::ldexp(3.0, -70));
        total.add(other);
        other.negate();
        total.add(other);
        EXPECT_EQ(total.value(), std::ldexp(3.0, -70)) << round;
    }
}

// Many values of one size carry far into the digits above their own, of
// either sign: the sum and its kept blob are those of the same total added
// at once.
TEST(ExactSum, ManyValuesCarryIntoTheDigitsAbove)
{
    constexpr int n = 200000;
    for (const double v : {1.0, -1.0, 0.75, -std::ldexp(1.0, -1000), std::ldexp(1.0, 900)}) {
        SCOPED_TRACE(v);
        ExactSum many;
        ExactSum cancelled;
        for (int i = 0; i < n; ++i) {
            many.add(v);
            cancelled.add(v);
            cancelled.add(-v);
        }
        ExactSum once;
        once.add(v * n);  // exact: n is below 2^53
        EXPECT_EQ(many.value(), v * n);
        EXPECT_EQ(many.toBlob(), once.toBlob());
        ExactSum zero;
        zero.add(0.0);
        EXPECT_EQ(cancelled.value(), 0.0);
        EXPECT_EQ(cancelled.toBlob(), zero.toBlob());
    }
    ExactSum big;
    for (int i = 0; i < n; ++i) {
        big.addInteger(std::numeric_limits<qint64>::min());
    }
    EXPECT_EQ(big.value(), -std::ldexp(double(n), 63));
}

TEST(ExactSum, WholeNumbersStayWholeAndBadBlobsAreRefused)
{
    ExactSum s;
    EXPECT_FALSE(s.hasValue());
    s.addInteger(std::numeric_limits<qint64>::max());
    s.addInteger(5);
    EXPECT_FALSE(s.wholeNumber());  // beyond 64 bits
    s.addInteger(-10);
    ASSERT_TRUE(s.wholeNumber());
    EXPECT_EQ(*s.wholeNumber(), std::numeric_limits<qint64>::max() - 5);
    s.add(0.0);  // a real, even a whole one, makes the sum a real
    EXPECT_FALSE(s.wholeNumber());

    ExactSum m;
    m.addInteger(std::numeric_limits<qint64>::min());
    ASSERT_TRUE(m.wholeNumber());
    EXPECT_EQ(*m.wholeNumber(), std::numeric_limits<qint64>::min());

    const QByteArray good = s.toBlob();
    for (const QByteArray& bad : {QByteArray(), QByteArray("x"), good.left(good.size() - 1), good + 'x',
                                  QByteArray(1, '\x02') + good.mid(1)}) {
        EXPECT_FALSE(ExactSum::fromBlob(bad.constData(), static_cast<int>(bad.size()))) << bad.toHex().constData();
    }
}

class ExactSumSqlTest : public DbTest {};

// In SQL: what sum() gives wherever its result does not depend on the order,
// kept parts add up to the same, and a kept part can be taken away again.
TEST_F(ExactSumSqlTest, AggregatesMatchSumAndKeepParts)
{
    conn().exec(u"create temp table t (g text, v)"_s);
    conn().exec(
        u"insert into t values ('ints', 1), ('ints', 2), ('ints', -7), ('nulls', null), ('mixed', 2), "
        "('mixed', 0.5), ('mixed', null), ('text', '12'), ('text', 'x'), ('tenths', 0.1), ('tenths', 0.2), "
        "('tenths', 0.3), ('inf', 1e999), ('inf', -1e999), ('pinf', 1e999), ('pinf', 5)"_s);
    Query q(conn());
    q.exec(u"select a.g, a.x, a.s, b.x from (select g, exact_sum(v) as x, sum(v) as s from t group by g) a "
           "join (select g, exact_sum(null, k) as x from (select g, exact_acc(v) as k from t group by g) "
           "group by g) b on b.g = a.g order by a.g"_s);
    const struct {
        const char* g;
        QVariant exact;
    } expected[] = {
        {"inf", QVariant()},  {"ints", QVariant(qlonglong(-4))}, {"mixed", QVariant(2.5)}, {"nulls", QVariant()},
        {"pinf", QVariant(HUGE_VAL)}, {"tenths", QVariant(0.6)}, {"text", QVariant(12.0)},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(q.next());
        SCOPED_TRACE(e.g);
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(e.g));
        // Null as null, numbers by type and value.
        const auto same = [&](const QVariant& v) {
            return e.exact.isNull() ? v.isNull() : v.typeId() == e.exact.typeId() && v == e.exact;
        };
        EXPECT_TRUE(same(q.value(1))) << q.value(1).toString().toStdString();
        EXPECT_TRUE(same(q.value(3))) << "from the kept blob";
        if (QByteArray(e.g) != "tenths") {
            EXPECT_TRUE(same(q.value(2))) << "sum() agrees where order cannot matter";
        }
    }
    EXPECT_FALSE(q.next());
    q.close();

    // (all) - (part) = (rest), exactly.
    const QVariant rest = conn().scalar(
        u"select exact_sum(x, a) from (select null as x, (select exact_acc(v) from t where g = 'tenths') as a "
        "union all select null, exact_neg((select exact_acc(v) from t where g = 'tenths' and v > 0.15)))"_s);
    EXPECT_EQ(rest, QVariant(0.1));
    EXPECT_THROW(conn().scalar(u"select exact_sum(1, 'not kept')"_s), DbError);
}

}  // namespace
