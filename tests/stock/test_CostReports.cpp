#include "core/RecordSet.h"
#include "stock/KeptPosition.h"
#include "stock/MarginReport.h"
#include "stock/StockCostReport.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

class CostReportsTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
        march.sdt = QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0));
        march.edt = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59));
    }

    static QString d(int month, int day, const QString& time = u"00:00:00"_s)
    {
        return QDate(2026, month, day).toString(u"yyyy-MM-dd"_s) + u' ' + time;
    }

    // One document of one line.
    void doc(qint64 pid, const QString& djtype, const QString& date, const QString& spno, double sl, double je,
             const QVariant& cbje = QVariant())
    {
        addBill(pid, djtype, u"D%1"_s.arg(pid), date);
        addLine(pid, 1, spno, sl, sl != 0 ? je / sl : 0, je, u"销售"_s, cbje);
    }

    int rowOf(const QString& spno) const
    {
        for (int r = 0; r < tmp.recordCount(); ++r) {
            if (tmp.valueAt(r, u"spno"_s).toString() == spno) {
                return r;
            }
        }
        return -1;
    }
    QVariant at(const QString& spno, const QString& field) const { return tmp.valueAt(rowOf(spno), field); }
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < tmp.recordCount(); ++r) {
            out << tmp.valueAt(r, u"spno"_s).toString();
        }
        return out;
    }

    CostReportFilter march;
    RecordSet tmp;
};

class StockCostReportTest : public CostReportsTest {
protected:
    void SetUp() override
    {
        CostReportsTest::SetUp();
        addGoods(u"G'6"_s, u"引号款"_s, u"0101"_s, u"B1"_s);
        addGoods(u"G7"_s, u"其他单据款"_s, u"0101"_s, u"B2"_s);
        addGoods(u"G8"_s, u"无类别款"_s, u"ZZ"_s, u"B2"_s);
        conn().exec(u"insert into bala (spno, qcsl, qcje) values ('G1', 10, 100), ('G2', 5, 60), "
                    "('G3', 3, 30), ('G5', 2, 20), ('G''6', 1, 7), ('G8', 1, 3)"_s);
        // Before March: a receipt and a costed sale of G1; G4 received without a balance row.
        doc(1, u"101"_s, d(2, 10), u"G1"_s, 5, 60);
        doc(2, u"203"_s, d(2, 20, u"15:00:00"_s), u"G1"_s, 2, 40, 21);
        doc(3, u"101"_s, d(2, 5), u"G4"_s, 4, 40);
        // March, from its first moment to its last day.
        doc(10, u"101"_s, d(3, 1), u"G1"_s, 10, 110);
        doc(11, u"302"_s, d(3, 10), u"G1"_s, -2, -20);
        doc(12, u"203"_s, d(3, 31, u"23:59:58"_s), u"G1"_s, 3, 60, 33);
        doc(13, u"203"_s, d(3, 12), u"G3"_s, 3, 45, 25);
        doc(14, u"203"_s, d(3, 13), u"G5"_s, 1, 20);  // not costed yet
        doc(15, u"999"_s, d(3, 14), u"G2"_s, 1, 99);
        doc(16, u"401"_s, d(3, 15), u"G7"_s, 1, 99);
        doc(17, u"102"_s, d(3, 16), u"G'6"_s, 2, 16);
        doc(18, u"201"_s, d(3, 17), u"G'6"_s, 1, 30, 8);
        doc(19, u"202"_s, d(3, 18), u"G'6"_s, 1, 30, 8);
        // April: after the period.
        doc(20, u"101"_s, d(4, 1), u"G1"_s, 100, 1000);
    }
};

TEST_F(StockCostReportTest, OpeningMovementsAndClosingFiguresWorkedByHand)
{
    buildKcSumCb(conn(), tmp, march);
    // Balance rows in code order, then goods first met in the documents.
    EXPECT_EQ(codes(), (QStringList{u"G'6"_s, u"G1"_s, u"G2"_s, u"G3"_s, u"G5"_s, u"G8"_s, u"G4"_s, u"G7"_s}));

    // G1: opening 10 + 5 - 2 = 13 worth 100 + 60 - 21 = 139; March +10/110, -2/-20, -3/33.
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"qcsl"_s).toDouble(), 13);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"qcje"_s).toDouble(), 139);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"grsl"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"grje"_s).toDouble(), 110);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"pdsl"_s).toDouble(), -2);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"pdje"_s).toDouble(), -20);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"lssl"_s).toDouble(), 3);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"lsje"_s).toDouble(), 33);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"qmsl"_s).toDouble(), 18);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"qmje"_s).toDouble(), 196);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"qmprice"_s).toDouble(), 10.89);  // 196 / 18
    EXPECT_TRUE(at(u"G1"_s, u"fgsl"_s).isNull());
    EXPECT_EQ(at(u"G1"_s, u"spname"_s).toString(), u"长袖衬衫"_s);
    EXPECT_EQ(at(u"G1"_s, u"typename"_s).toString(), u"衬衫"_s);
    EXPECT_EQ(at(u"G1"_s, u"colorname"_s).toString(), u"黑色"_s);
    EXPECT_EQ(at(u"G1"_s, u"spdw"_s).toString(), u"件"_s);

    // A balance row without documents (and one of another type only) closes as it opened.
    EXPECT_DOUBLE_EQ(at(u"G2"_s, u"qmsl"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(at(u"G2"_s, u"qmje"_s).toDouble(), 60);
    EXPECT_DOUBLE_EQ(at(u"G2"_s, u"qmprice"_s).toDouble(), 12);
    EXPECT_TRUE(at(u"G2"_s, u"grsl"_s).isNull());
    // Nothing left: unit cost 0 whatever value remains.
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"qmsl"_s).toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"qmje"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"qmprice"_s).toDouble(), 0);
    // An uncosted sale takes the quantity but no value: the unit cost rises.
    EXPECT_DOUBLE_EQ(at(u"G5"_s, u"lssl"_s).toDouble(), 1);
    EXPECT_TRUE(at(u"G5"_s, u"lsje"_s).isNull());
    EXPECT_DOUBLE_EQ(at(u"G5"_s, u"qmprice"_s).toDouble(), 20);
    // Documents without a balance row: opening from the earlier documents.
    EXPECT_DOUBLE_EQ(at(u"G4"_s, u"qcsl"_s).toDouble(), 4);
    EXPECT_DOUBLE_EQ(at(u"G4"_s, u"qmje"_s).toDouble(), 40);
    // Only a type other than the six: listed, empty opening and movements.
    EXPECT_TRUE(at(u"G7"_s, u"qcsl"_s).isNull());
    EXPECT_DOUBLE_EQ(at(u"G7"_s, u"qmsl"_s).toDouble(), 0);
    EXPECT_EQ(at(u"G7"_s, u"spname"_s).toString(), u"其他单据款"_s);
    // A code with a quote; types 102, 201 and 202 count in the closing figures.
    EXPECT_DOUBLE_EQ(at(u"G'6"_s, u"fgsl"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(at(u"G'6"_s, u"xsje"_s).toDouble(), 8);
    EXPECT_DOUBLE_EQ(at(u"G'6"_s, u"fxsl"_s).toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(u"G'6"_s, u"qmsl"_s).toDouble(), 1);   // 1 + 2 - 1 - 1
    EXPECT_DOUBLE_EQ(at(u"G'6"_s, u"qmje"_s).toDouble(), 7);   // 7 + 16 - 8 - 8
    EXPECT_EQ(at(u"G'6"_s, u"spname"_s).toString(), u"引号款"_s);
    // Goods whose category is missing get no names.
    EXPECT_TRUE(at(u"G8"_s, u"spname"_s).isNull());
    EXPECT_FALSE(tmp.updatesPending());
}

TEST_F(StockCostReportTest, FiltersMatchTheOwnCategoryAndBrandExactly)
{
    CostReportFilter f = march;
    f.typeNo = u"01"_s;  // a parent: its sub-categories' goods are not taken in
    buildKcSumCb(conn(), tmp, f);
    EXPECT_EQ(tmp.recordCount(), 0);
    f.typeNo = u"0101"_s;
    buildKcSumCb(conn(), tmp, f);
    EXPECT_EQ(codes(), (QStringList{u"G'6"_s, u"G1"_s, u"G7"_s}));
    f.brandNo = u"B2"_s;
    buildKcSumCb(conn(), tmp, f);
    EXPECT_EQ(codes(), (QStringList{u"G7"_s}));
    f.typeNo = u"0101' or '1'='1"_s;
    buildKcSumCb(conn(), tmp, f);
    EXPECT_EQ(tmp.recordCount(), 0);
}

TEST_F(StockCostReportTest, ProgressEndsEachPassAtItsMaximum)
{
    QList<QPair<int, int>> calls;
    buildKcSumCb(conn(), tmp, march, [&](int pos, int max) { calls.append({pos, max}); });
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), qMakePair(tmp.recordCount(), tmp.recordCount()));
    for (const auto& [pos, max] : calls) {
        EXPECT_LE(pos, max);
    }
}

TEST_F(StockCostReportTest, AFailingStatementKeepsTheRowsBuiltSoFar)
{
    conn().setExecHook([](const QString& sql) {
        if (sql.contains(u"goodstype t"_s)) {
            throw DbError(u"disk I/O error"_s, sql);
        }
    });
    EXPECT_THROW(buildKcSumCb(conn(), tmp, march), DbError);
    conn().setExecHook({});
    EXPECT_TRUE(tmp.isActive());
    EXPECT_EQ(tmp.recordCount(), 8);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"grsl"_s).toDouble(), 10);
}

// Half a year of documents over goods of several categories and brands: codes
// written in two letter cases, a code without a goods row, documents entered
// late for an earlier day, and quantities and amounts whose sums in floating
// point depend on the order of adding. Positions are kept at 1 March and 1 May.
class FilteredStockCostReportTest : public CostReportsTest {
protected:
    void SetUp() override
    {
        CostReportsTest::SetUp();
        addGoods(u"G6"_s, u"同类款"_s, u"0101"_s, u"B2"_s);
        conn().exec(
            u"insert into bala (spno, qcsl, qcje) values ('G1', 10, 100.1), ('g2', 5, 60.2), "
            "('G5', 2, 20.3), ('G6', 1, 0.7), ('GX', 3, 3.3)"_s);
        const char* codes[] = {"G1", "g1", "G2", "G3", "G6", "GX", "G4", "g6"};
        const char* types[] = {"101", "203", "203", "302", "201", "102", "999"};
        const double numbers[] = {0.1, 0.2, 0.3, 19.99, 0.7, 2.073, 0.869, 2.873, 3.33};
        qint64 pid = 0;
        int n = 0;
        const auto document = [&](const QString& date, int k) {
            ++pid;
            addBill(pid, QString::fromLatin1(types[k % 7]), u"D%1"_s.arg(pid), date);
            for (int xh = 1; xh <= 3; ++xh) {
                ++n;
                addLine(pid, xh, QString::fromLatin1(codes[(k + 3 * xh + pid) % 8]), numbers[n % 9], 1,
                        numbers[(n * 5) % 9], u"销售"_s, numbers[(n * 7) % 9]);
            }
        };
        for (int m = 1; m <= 6; ++m) {
            for (int k = 0; k < 7; ++k) {
                document(d(m, 2 + 4 * k, u"10:00:00"_s), k);
            }
        }
        // Entered late: dated before documents of a lower number.
        for (int m = 1; m <= 6; ++m) {
            for (int k = 0; k < 3; ++k) {
                document(d(m, 3 + 8 * k, u"09:00:00"_s), k + m);
            }
        }
        // One goods item with a single line.
        ++pid;
        addBill(pid, u"101"_s, u"D%1"_s.arg(pid), d(4, 20));
        addLine(pid, 1, u"G5"_s, 2, 10, 20.5);

        Transaction tx(conn());
        keepPositionAt(tx, u"2026-03-01 00:00:00"_s);
        keepPositionAt(tx, u"2026-05-01 00:00:00"_s);
        tx.commit();
    }

    // Whether a goods row of this code (without letter case) passes the filter.
    bool passes(const QString& spno, const CostReportFilter& f)
    {
        QString sql = u"select count(*) from goods where spno = :spno"_s;
        Params params{{u":spno"_s, spno}};
        if (!f.typeNo.isEmpty()) {
            sql += u" and typeno = :t"_s;
            params.emplace_back(u":t"_s, f.typeNo);
        }
        if (!f.brandNo.isEmpty()) {
            sql += u" and brandno = :b"_s;
            params.emplace_back(u":b"_s, f.brandNo);
        }
        return conn().scalar(sql, params).toInt() > 0;
    }

    // A value as text with every digit, so that equal texts mean equal bits.
    static std::string exactly(const QVariant& v)
    {
        if (v.isNull()) {
            return "null";
        }
        return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17).toStdString()
                                               : v.toString().toStdString();
    }
};

// The report for a category, a brand or one goods item lists, in the same
// order and to the bit, the rows the report for every goods lists for those
// goods, whether the lines are read through their dates or through the goods.
TEST_F(FilteredStockCostReportTest, FilteredRowsAreTheRowsOfThoseGoods)
{
    // The codes listed for March: the stock balance's rows, then the lines',
    // each spelt as its first line where its spelling differs.
    const struct {
        QString typeNo;
        QString brandNo;
        QStringList march;
    } filters[] = {
        {u"0101"_s, {}, {u"G1"_s, u"G6"_s, u"g1"_s, u"g6"_s}},
        {{}, u"B2"_s, {u"g2"_s, u"G5"_s, u"G6"_s, u"G2"_s, u"G4"_s, u"g6"_s}},
        {u"A_01"_s, {}, {u"G5"_s}},  // one goods item
        {u"0101"_s, u"B1"_s, {u"G1"_s, u"g1"_s}},
        {u"0102"_s, u"B1"_s, {}},
    };
    const struct {
        QDate sdt;
        QDate edt;
    } periods[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 31)},    // from a kept position
        {QDate(2026, 3, 12), QDate(2026, 4, 9)},    // from a kept position and the lines after it
        {QDate(2026, 1, 15), QDate(2026, 2, 20)},   // before every kept position
        {QDate(2026, 6, 1), QDate(2026, 6, 30)},    // a month after the newest position
        {QDate(2025, 12, 1), QDate(2026, 12, 31)},  // every line
    };
    // How the lines were read, by the statements' text.
    int periodDates = 0;
    int periodGoods = 0;
    int beforeDates = 0;
    int beforeGoods = 0;
    for (const auto& p : periods) {
        const QDateTime sdt(p.sdt, QTime(0, 0, 0));
        const QDateTime edt(p.edt, QTime(23, 59, 59));
        RecordSet all;
        buildKcSumCb(conn(), all, {sdt, edt, {}, {}});
        for (const auto& c : filters) {
            SCOPED_TRACE(p.sdt.toString(u"yyyy-MM-dd"_s).toStdString() + " " + c.typeNo.toStdString() + "/" +
                         c.brandNo.toStdString());
            const CostReportFilter f{sdt, edt, c.typeNo, c.brandNo};
            RecordSet filtered;
            conn().setExecHook([&](const QString& sql) {
                if (sql.contains(u"min("_s + lineKeySql() + u")"_s)) {
                    ++(sql.contains(u"d.spno in (select g.spno"_s) ? periodDates : periodGoods);
                } else if (sql.contains(u"exact_sum(sl,ksl)"_s)) {
                    ++(sql.contains(u"in (select g.spno"_s) ? beforeDates : beforeGoods);
                }
            });
            buildKcSumCb(conn(), filtered, f);
            conn().setExecHook({});

            std::vector<int> expected;
            for (int r = 0; r < all.recordCount(); ++r) {
                if (passes(all.valueAt(r, u"spno"_s).toString(), f)) {
                    expected.push_back(r);
                }
            }
            if (p.sdt == QDate(2026, 3, 1)) {
                QStringList codes;
                for (int r = 0; r < filtered.recordCount(); ++r) {
                    codes << filtered.valueAt(r, u"spno"_s).toString();
                }
                EXPECT_EQ(codes, c.march);
            }
            ASSERT_EQ(filtered.recordCount(), static_cast<int>(expected.size()));
            for (int r = 0; r < filtered.recordCount(); ++r) {
                for (const QString& field : filtered.fieldNames()) {
                    EXPECT_EQ(exactly(filtered.valueAt(r, field)), exactly(all.valueAt(expected[r], field)))
                        << all.valueAt(expected[r], u"spno"_s).toString().toStdString() << " "
                        << field.toStdString();
                }
            }
        }
    }
    // Both ways were taken, for the lines before the period and in it.
    EXPECT_GT(periodDates, 0);
    EXPECT_GT(periodGoods, 0);
    EXPECT_GT(beforeDates, 0);
    EXPECT_GT(beforeGoods, 0);
}

TEST_F(CostReportsTest, EmptyDatabaseGivesNoRows)
{
    buildKcSumCb(conn(), tmp, march);
    EXPECT_TRUE(tmp.isActive());
    EXPECT_EQ(tmp.recordCount(), 0);
    RecordSet margin;
    buildSpMlb(conn(), margin, march);
    EXPECT_EQ(margin.recordCount(), 0);
}

TEST_F(CostReportsTest, MarginsOfThePeriodsSales)
{
    doc(1, u"203"_s, d(3, 1), u"G1"_s, 1, 100, 60);            // sold 100, cost 60
    doc(2, u"203"_s, d(3, 2), u"G2"_s, 1, 0, 15);              // a gift only
    doc(3, u"203"_s, d(3, 3), u"G3"_s, 1, 50);                 // not costed yet
    doc(4, u"203"_s, d(3, 4), u"G4"_s, 1, 80, 50);             // sold and returned,
    doc(5, u"203"_s, d(3, 31, u"23:59:59"_s), u"G4"_s, -1, -80, -45);  // costed apart
    doc(6, u"201"_s, d(3, 5), u"G5"_s, 1, 10.10, 3);           // cents that cancel
    doc(7, u"202"_s, d(3, 6), u"G5"_s, 1, 20.20, 3);
    doc(8, u"203"_s, d(3, 7), u"G5"_s, -2, -30.30, -5);
    doc(9, u"101"_s, d(3, 8), u"G1"_s, 10, 500);               // a receipt is no sale
    doc(10, u"203"_s, d(4, 1), u"G1"_s, 1, 100, 60);           // after the period
    buildSpMlb(conn(), tmp, march);
    ASSERT_EQ(tmp.recordCount(), 5);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"sl"_s).toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"mlje"_s).toDouble(), 40);
    EXPECT_DOUBLE_EQ(at(u"G1"_s, u"mlv"_s).toDouble(), 40);
    EXPECT_EQ(at(u"G1"_s, u"spdw"_s).toString(), u"件"_s);
    EXPECT_EQ(at(u"G1"_s, u"colorname"_s).toString(), u"黑色"_s);
    EXPECT_DOUBLE_EQ(at(u"G2"_s, u"xsje"_s).toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(u"G2"_s, u"mlje"_s).toDouble(), -15);
    EXPECT_TRUE(at(u"G2"_s, u"mlv"_s).isNull());
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"cbje"_s).toDouble(), 0);
    EXPECT_FALSE(at(u"G3"_s, u"cbje"_s).isNull());
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"mlje"_s).toDouble(), 50);
    EXPECT_DOUBLE_EQ(at(u"G3"_s, u"mlv"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(at(u"G4"_s, u"sl"_s).toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(u"G4"_s, u"mlje"_s).toDouble(), -5);
    EXPECT_TRUE(at(u"G4"_s, u"mlv"_s).isNull());
    // The amounts sum to about -3.6e-15: no sales amount, no percentage.
    EXPECT_NE(at(u"G5"_s, u"xsje"_s).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(at(u"G5"_s, u"mlje"_s).toDouble(), -1);
    EXPECT_TRUE(at(u"G5"_s, u"mlv"_s).isNull());

    CostReportFilter f = march;
    f.typeNo = u"01"_s;
    buildSpMlb(conn(), tmp, f);
    EXPECT_EQ(tmp.recordCount(), 0);
    f.typeNo = u"0102"_s;
    buildSpMlb(conn(), tmp, f);
    EXPECT_EQ(codes(), (QStringList{u"G2"_s}));
    f.typeNo.clear();
    f.brandNo = u"B1"_s;
    buildSpMlb(conn(), tmp, f);
    EXPECT_EQ(tmp.recordCount(), 2);
}

}  // namespace
