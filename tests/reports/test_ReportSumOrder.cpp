// The stock cost report, the purchase summary and the retail payment summary
// add their lines exactly, as exact_sum() does, so the order the database
// reads them in never changes a figure. Each group here holds the same three
// numbers in another order: added one by one in floating point some orders
// give another result than others.
#include "core/MyFun.h"
#include "core/RecordSet.h"
#include "reports/PurchaseSummary.h"
#include "reports/RetailQueries.h"
#include "stock/StockCostReport.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Three = std::array<double, 3>;

// Quantities and amounts whose sum in floating point depends on the order:
// 0.1 + 0.2 + 0.3 gives 0.6000000000000001, 0.3 + 0.2 + 0.1 gives 0.6;
// 2.073 + 2.873 + 0.869 gives 5.8149999999999995, which rounds to 5.81 where
// the exact sum 5.815 rounds to 5.82.
constexpr Three kQuantities{0.1, 0.2, 0.3};
constexpr Three kAmounts{2.073, 0.869, 2.873};

// Every order of three numbers.
std::vector<Three> orders(Three v)
{
    std::sort(v.begin(), v.end());
    std::vector<Three> out;
    do {
        out.push_back(v);
    } while (std::next_permutation(v.begin(), v.end()));
    return out;
}

// A number with every digit it needs to be read back: equal texts, equal bits.
std::string digits(const QVariant& v)
{
    return v.isNull() ? std::string("null") : QString::number(v.toDouble(), 'g', 17).toStdString();
}

double addedInOrder(const Three& v)
{
    double s = 0;
    for (const double x : v) {
        s += x;
    }
    return s;
}

class ReportSumOrderTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
    }

    static QString date(int group, int k)
    {
        return at(0, u"1%1:%2:00"_s.arg(group).arg(k, 2, 10, QLatin1Char('0')));
    }

    // The fixture bites: added one line after the other, the orders give more
    // than one result (and the report would show whichever the database's
    // reading order gives).
    static void expectOrderMatters(const Three& values, bool rounded)
    {
        std::set<double> plain;
        for (const Three& o : orders(values)) {
            plain.insert(rounded ? RoundFloat(addedInOrder(o), 2) : addedInOrder(o));
        }
        EXPECT_GT(plain.size(), 1u);
    }

    // Six goods, P0 to P5, each received on three receipts of the period from
    // supplier S1 and, when `sold`, sold on three retail bills after them, the
    // numbers of each goods item in another order; the documents are dated in
    // the order they were entered.
    void addGoodsInEveryOrder(bool sold)
    {
        const std::vector<Three> q = orders(kQuantities);
        const std::vector<Three> a = orders(kAmounts);
        qint64 pid = 0;
        for (int g = 0; g < 6; ++g) {
            const QString spno = u"P%1"_s.arg(g);
            addGoods(spno, u"顺序款"_s, u"0101"_s, u"B1"_s);
            for (int k = 0; k < 3; ++k) {
                ++pid;
                addBill(pid, u"101"_s, u"R%1"_s.arg(pid), date(g, k), u"admin"_s, {}, u"S1"_s);
                addLine(pid, 1, spno, q[g][k], 1, a[g][k]);
                if (sold) {
                    ++pid;
                    addBill(pid, u"203"_s, u"S%1"_s.arg(pid), date(g, 10 + k));
                    addLine(pid, 1, spno, q[g][k], 1, 1, u"销售"_s, a[g][k]);
                }
            }
        }
        expectOrderMatters(kQuantities, false);
        expectOrderMatters(kAmounts, true);
    }

    // exact_sum() of one column of the lines a statement selects.
    QVariant exactSum(const QString& sql, const Params& params) { return conn().scalar(sql, params); }
};

// Six goods, each with three lines of a receipt ("101") and three of retail
// bills ("203") in the period.
TEST_F(ReportSumOrderTest, StockCostReportAddsThePeriodsLinesExactly)
{
    addGoodsInEveryOrder(true);

    const CostReportFilter f{QDateTime(day(), QTime(0, 0, 0)), QDateTime(day(), QTime(23, 59, 59)), {}, {}};
    RecordSet tmp;
    buildKcSumCb(conn(), tmp, f);
    ASSERT_EQ(tmp.recordCount(), 6);
    const struct {
        const char* field;
        const char* column;
        const char* djtype;
    } sums[] = {{"grsl", "sl", "101"}, {"grje", "je", "101"}, {"lssl", "sl", "203"}, {"lsje", "cbje", "203"}};
    for (int r = 0; r < tmp.recordCount(); ++r) {
        const QString spno = tmp.valueAt(r, u"spno"_s).toString();
        for (const auto& s : sums) {
            SCOPED_TRACE(spno.toStdString() + " " + s.field);
            const QVariant exact = exactSum(
                u"select exact_sum(d.%1) from djm m join djd d on d.pid = m.pid where d.spno = :spno "
                "and m.djtype = :t"_s.arg(QLatin1String(s.column)),
                {{u":spno"_s, spno}, {u":t"_s, QString::fromLatin1(s.djtype)}});
            EXPECT_EQ(digits(tmp.valueAt(r, QString::fromLatin1(s.field))), digits(exact));
        }
    }
}

// Six goods, each received on three receipts of the period.
TEST_F(ReportSumOrderTest, PurchaseSummaryAddsItsLinesExactly)
{
    addGoodsInEveryOrder(false);

    RecordSet rs(&conn());
    openCgSpSum(rs, QDateTime(day(), QTime(0, 0, 0)), QDateTime(day(), QTime(23, 59, 59)), {});
    ASSERT_EQ(rs.recordCount(), 6);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString spno = rs.valueAt(r, u"spno"_s).toString();
        SCOPED_TRACE(spno.toStdString());
        const Params code{{u":spno"_s, spno}};
        EXPECT_EQ(digits(rs.valueAt(r, u"sl"_s)),
                  digits(exactSum(u"select exact_sum(sl) from djd where spno = :spno"_s, code)));
        // The amount is the exact sum rounded once: 5.82 for every order.
        EXPECT_EQ(digits(rs.valueAt(r, u"je"_s)),
                  digits(RoundFloat(
                      exactSum(u"select exact_sum(je) from djd where spno = :spno"_s, code).toDouble(), 2)));
        EXPECT_EQ(digits(rs.valueAt(r, u"je"_s)), digits(5.82));
    }
}

// Six operators, each taking three cash payments on the day.
TEST_F(ReportSumOrderTest, RetailPaymentSummaryAddsItsPaymentsExactly)
{
    const std::vector<Three> a = orders(kAmounts);
    const std::vector<Three> q = orders(kQuantities);
    qint64 pid = 0;
    for (int g = 0; g < 6; ++g) {
        for (int k = 0; k < 3; ++k) {
            ++pid;
            addBill(pid, u"203"_s, u"L%1"_s.arg(pid), date(g, k), u"收银%1"_s.arg(g));
            addPayment(pid, 1, u"CASH"_s, u"现金"_s, a[g][k]);
            addPayment(pid, 2, u"BANK"_s, u"银行卡"_s, q[g][k]);
        }
    }
    expectOrderMatters(kQuantities, false);
    expectOrderMatters(kAmounts, false);

    RetailFilter f;
    f.sdt = QDateTime(day(), QTime(0, 0, 0));
    f.edt = QDateTime(day(), QTime(23, 59, 59));
    RecordSet rs(&conn());
    setLsskSum(rs, f);
    rs.open();
    ASSERT_EQ(rs.recordCount(), 12);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString psn = rs.valueAt(r, u"psn_dj"_s).toString();
        const QString kind = rs.valueAt(r, u"skname"_s).toString();
        SCOPED_TRACE(psn.toStdString() + " " + kind.toStdString());
        const QVariant exact = exactSum(
            u"select exact_sum(d.skje) from djm m join djsk d on d.pid = m.pid "
            "where m.psn_dj = :psn and d.skname = :kind"_s,
            {{u":psn"_s, psn}, {u":kind"_s, kind}});
        EXPECT_EQ(digits(rs.valueAt(r, u"skje"_s)), digits(exact));
        EXPECT_EQ(rs.valueAt(r, u"cs"_s).toInt(), 3);
    }
}

}  // namespace
