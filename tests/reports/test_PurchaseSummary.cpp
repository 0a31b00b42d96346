/*
 * Tests the purchase summary that openCgSpSum fills. The fixture loads master data and receipts,
 * attaches the record set to the test connection, and opens the summary for the ten days up to
 * day(), with an optional seller code. rowOf finds a goods row by its spno, so the checks do not
 * depend on the order of the rows.
 */
#include "core/RecordSet.h"
#include "reports/PurchaseSummary.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PurchaseSummaryTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
        addReceipts();
        rs.setConnection(&conn());
    }

    void open(const QString& seller = QString())
    {
        // The period runs from midnight ten days before day() to 23:59:59 on day(), so receipts on
        // the last day count; an empty seller means all suppliers.
        openCgSpSum(rs, QDateTime(day().addDays(-10), QTime(0, 0, 0)), QDateTime(day(), QTime(23, 59, 59)),
                    seller);
    }

    int rowOf(const QString& spno)
    {
        for (int r = 0; r < rs.recordCount(); ++r) {
            if (rs.valueAt(r, u"spno"_s).toString() == spno) {
                return r;
            }
        }
        // Returns -1 when the goods item has no row; callers that need the row assert it is not
        // negative first.
        return -1;
    }

    // Built without a connection; SetUp attaches it only after the fixture data exists.
    RecordSet rs{nullptr};
};

TEST_F(PurchaseSummaryTest, ReceiptsOfThePeriodPerGoodsItem)
{
    open();
    ASSERT_EQ(rs.recordCount(), 4);
    const int g1 = rowOf(u"G1"_s);
    ASSERT_GE(g1, 0);
    // The voided receipt and the one after the period are not counted.
    EXPECT_DOUBLE_EQ(rs.valueAt(g1, u"sl"_s).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(rs.valueAt(g1, u"je"_s).toDouble(), 100.0);
    EXPECT_EQ(rs.valueAt(g1, u"colorname"_s).toString(), u"黑色"_s);
    // A receipt and its red reversal cancel.
    const int g2 = rowOf(u"G2"_s);
    ASSERT_GE(g2, 0);
    EXPECT_DOUBLE_EQ(rs.valueAt(g2, u"sl"_s).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(rs.valueAt(g2, u"je"_s).toDouble(), 0.0);
    // Rounded as the program rounds, not as the database would (2.68).
    EXPECT_DOUBLE_EQ(rs.valueAt(rowOf(u"G3"_s), u"je"_s).toDouble(), 2.67);
    // The last day counts.
    EXPECT_DOUBLE_EQ(rs.valueAt(rowOf(u"G5"_s), u"sl"_s).toDouble(), 1.0);
    // Opening a summary leaves no edits pending.
    EXPECT_FALSE(rs.updatesPending());
}

TEST_F(PurchaseSummaryTest, OneSupplier)
{
    open(u"S2"_s);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.valueAt(0, u"spno"_s).toString(), u"G5"_s);
    // A seller text with quotes is matched whole as one literal code, so it finds no supplier and
    // the summary is empty.
    open(u"S1' or '1'='1"_s);
    EXPECT_EQ(rs.recordCount(), 0);
}

}  // namespace
