/*
 * Runs the stock query that setKcQry sets up against balance rows for G1, G2, G3, G5 and GX,
 * checking which codes come out, their stock on hand, the goods columns joined in, and the type,
 * brand and code filters alone and combined.
 */
#include "core/RecordSet.h"
#include "stock/StockQuery.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StockQueryTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
        addBala(u"G1"_s, 10, 5, -1, 3);
        addBala(u"G2"_s, {}, 5, {}, {});
        addBala(u"G3"_s, 2, {}, {}, {}, 7);  // an issue of another kind is not part of it
        addBala(u"G5"_s, 1, {}, {}, {});
        addBala(u"GX"_s, 4, {}, {}, {});  // its goods row is gone
        // G4 never had a balance row.
        rs.setConnection(&conn());
    }

    // The spno of every row, in the record set's order.
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            out << rs.valueAt(r, u"spno"_s).toString();
        }
        return out;
    }

    // Created without a connection; SetUp gives it one after the data is added.
    RecordSet rs{nullptr};
};

TEST_F(StockQueryTest, StockOnHandFromTheBalanceColumns)
{
    setKcQry(rs, {}, {}, {});
    rs.open();
    // GX has no goods row and G4 no balance row, and neither appears.
    ASSERT_EQ(codes(), (QStringList{u"G1"_s, u"G2"_s, u"G3"_s, u"G5"_s}));
    const double qmsl[] = {11, 5, 2, 1};
    for (int r = 0; r < 4; ++r) {
        // G2, with only its second movement column set, gives 5, so an empty column adds nothing.
        EXPECT_DOUBLE_EQ(rs.valueAt(r, u"qmsl"_s).toDouble(), qmsl[r]) << r;
    }
    // Movement columns as stored: empty stays empty.
    EXPECT_TRUE(rs.valueAt(1, u"qcsl"_s).isNull());
    EXPECT_TRUE(rs.valueAt(1, u"pdsl"_s).isNull());
    EXPECT_EQ(rs.valueAt(0, u"typename"_s).toString(), u"衬衫"_s);
    EXPECT_EQ(rs.valueAt(0, u"sizename"_s).toString(), u"中号"_s);
}

TEST_F(StockQueryTest, Filters)
{
    struct Case {
        QString type, brand, spno;
        QStringList codes;
    };
    // "0" matching more codes than "01" shows the type filter matching from the start of the type;
    // the quote in "G'" must give no rows rather than an error.
    const Case cases[] = {
        {u"01"_s, {}, {}, {u"G1"_s, u"G2"_s}},
        {u"A_"_s, {}, {}, {u"G5"_s}},
        {u"0"_s, {}, {}, {u"G1"_s, u"G2"_s, u"G3"_s}},
        {{}, u"B1"_s, {}, {u"G1"_s, u"G3"_s}},
        {{}, {}, u"G2"_s, {u"G2"_s}},
        {{}, {}, u"G'"_s, {}},
        {u"01"_s, u"B2"_s, {}, {u"G2"_s}},
    };
    // The same record set is reused; each setKcQry replaces the filters of the case before.
    for (const Case& c : cases) {
        setKcQry(rs, c.type, c.brand, c.spno);
        rs.open();
        EXPECT_EQ(codes(), c.codes) << c.type.toStdString() << c.brand.toStdString() << c.spno.toStdString();
    }
}

}  // namespace
