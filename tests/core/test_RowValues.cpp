#include "core/RowValues.h"
#include "core/RawStatement.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

class RowValuesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn().exec(u"create temp table t (id integer primary key, a real, b real, c real)"_s);
        for (int id = 1; id <= 40; ++id) {
            conn().exec(u"insert into t values (:id, -1, -1, -1)"_s, {{u":id"_s, id}});
        }
    }

    // Every row as "id:a:b:c" with each value's type, "id:null" for a null.
    QString rows()
    {
        QStringList out;
        Query q(conn());
        q.exec(
            u"select id, quote(a), typeof(a), quote(b), typeof(b), quote(c), typeof(c) from t order by id"_s);
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 7; ++i) {
                r << q.value(i).toString();
            }
            out << r.join(u':');
        }
        q.close();
        return out.join(u' ');
    }

    // The same values written a row at a time, as the program did before.
    void writeOneByOne(const RowValues& values)
    {
        for (const qint64 id : values.rowids()) {
            const SumInput* v = values.find(id);
            RawStatement st(conn(),
                            u"update t set a = ?1, b = coalesce(?2, b), c = coalesce(?3, 0) where id = ?4"_s);
            for (int k = 0; k < 3; ++k) {
                if (v[k].kind == SumInput::None) {
                    st.bindNull(k + 1);
                } else if (v[k].kind == SumInput::Whole) {
                    st.bind(k + 1, v[k].whole);
                } else {
                    st.bind(k + 1, v[k].real);
                }
            }
            st.bind(4, id).run();
        }
    }
};

// Whole numbers, reals, nulls, infinities and a value that is no number are
// written as binding them writes them, to rows close together (one statement)
// and far apart (a statement per row); rows without values are left alone.
TEST_F(RowValuesTest, WritesWhatBindingWrites)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool farApart : {false, true}) {
        SCOPED_TRACE(farApart);
        RowValues values(3);
        const qint64 ids[] = {9, 3, 4, 5, 6};
        const SumInput cases[][3] = {
            {{SumInput::Whole, 0, 0}, {}, {SumInput::Real, 0, 0.1}},
            {{SumInput::Real, 0, -0.0}, {SumInput::Real, 0, nan}, {SumInput::Real, 0, inf}},
            {{}, {SumInput::Whole, -7, 0}, {SumInput::Real, 0, 12.5}},
            {{SumInput::Real, 0, 1e300}, {SumInput::Real, 0, -inf}, {}},
            {{SumInput::Real, 0, 3}, {SumInput::Real, 0, 0.3}, {SumInput::Whole, 1, 0}},
        };
        for (size_t i = 0; i < std::size(ids); ++i) {
            values.add(farApart ? ids[i] * 4 : ids[i], {cases[i][0], cases[i][1], cases[i][2]});
        }
        values.sort();
        const QString before = rows();
        writeOneByOne(values);
        const QString expected = rows();
        ASSERT_NE(expected, before);
        conn().exec(u"update t set a = -1, b = -1, c = -1"_s);
        ASSERT_EQ(rows(), before);

        updateRows(conn(),
                   u"update t set a = row_value(?1, rowid, 0), b = coalesce(row_value(?1, rowid, 1), b), "
                   "c = coalesce(row_value(?1, rowid, 2), 0)"_s,
                   values);
        EXPECT_EQ(rows().toStdString(), expected.toStdString());
        conn().exec(u"update t set a = -1, b = -1, c = -1"_s);
    }
}

// The functions refuse to run without values bound.
TEST_F(RowValuesTest, WithoutValuesTheStatementFails)
{
    EXPECT_THROW(conn().exec(u"update t set a = row_value(null, rowid, 0)"_s), DbError);
    EXPECT_THROW(conn().exec(u"update t set a = 1 where has_row_value(?, rowid)"_s), DbError);
    EXPECT_EQ(conn().scalar(u"select count(*) from t where a = -1"_s), QVariant(qlonglong(40)));
}

}  // namespace
