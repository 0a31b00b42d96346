// The sales summary per goods and the gross margin report sum the lines per
// goods code and then join the names. These tests hold the statements that
// grouped every line on all the shown columns, adding exactly as the month-end
// does (exact_sum), and show that both give the same rows in the same order,
// column by column.
#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"
#include "reports/RetailQueries.h"
#include "stock/MarginReport.h"
#include "support/ReportData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kLsspSumByEveryColumn =
    u"select g.typeno,t.typename,d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,exact_sum(d.sl) as sl,"
    "exact_sum(d.je) as je from ((((djm m inner join djd d on m.pid=d.pid) "
    "inner join goods g on d.spno=g.spno)"
    " left join goodstype t on g.typeno=t.typeno) left join colors c on g.colorno=c.colorno)"
    " left join sizes s on g.sizeno=s.sizeno where m.djdate between :sdt and :edt and m.djtype ='203'"_s;
const QString kLsspSumGroups =
    u" group by g.typeno,t.typename,d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename order by g.typeno,d.spno"_s;

const QString kSpMlbByEveryColumn =
    u"select d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,exact_sum(d.sl) as sl,"
    "exact_sum(d.je) as xsje,exact_sum(d.cbje) as cbje from (((djm m inner join djd d on m.pid=d.pid) "
    "inner join goods g on d.spno=g.spno)"
    " left join colors c on g.colorno=c.colorno) left join sizes s on g.sizeno=s.sizeno"
    " where m.djdate between :sdt and :edt and m.djtype in ('201','202','203')"_s;
const QString kSpMlbGroups = u" group by d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename"_s;

class GoodsSumsTest : public ReportDataTest {
protected:
    void SetUp() override
    {
        ReportDataTest::SetUp();
        addMasterData();
        // Look-alikes of G1: the same names, colour and size, and one in two
        // spellings of its code; goods without a category or whose category,
        // colour and size rows are missing.
        addGoods(u"G6"_s, u"长袖衬衫"_s, u"0101"_s, u"B1"_s);
        addGoods(u"g7"_s, u"长袖衬衫"_s, u"0101"_s, u"B1"_s);
        conn().exec(u"update goods set spmodal = 'K-G1' where spno in ('G6', 'g7')"_s);
        addGoods(u"N1"_s, QString(), QString(), u"B1"_s);
        addGoods(u"N2"_s, u"无类别"_s, u"ZZ"_s, u"B2"_s);
        conn().exec(u"update goods set colorno = 'XX', sizeno = null, spname = null where spno = 'N2'"_s);
        // Amounts whose sums in floating point depend on the order of adding.
        const double amounts[] = {0.1, 0.2, 0.3, 19.99, 0.7, 1e15, -1e15, 3.33};
        const char* codes[] = {"G1", "g1", "G6", "G7", "g7", "N1", "N2", "G2", "G3", "ZZ"};
        const char* types[] = {"203", "201", "202", "101", "203"};
        qint64 pid = 100;
        for (int b = 0; b < 40; ++b) {
            ++pid;
            addBill(pid, QString::fromLatin1(types[b % 5]), u"B%1"_s.arg(pid),
                    at(b % 3 - 1, u"1%1:00:00"_s.arg(b % 10)));
            for (int xh = 1; xh <= 4; ++xh) {
                const double je = amounts[(b + xh) % 8] * (xh == 3 ? -1 : 1);
                addLine(pid, xh, QString::fromLatin1(codes[(b * 3 + xh) % 10]), xh == 4 ? 0.1 : xh, je, je,
                        u"销售"_s, amounts[(b * 7 + xh) % 8] / 3);
            }
        }
        conn().exec(u"update djd set sl = null where pid = 105 and xh = 2"_s);
    }

    // The whole month around the day, so the bills on either side count.
    RetailFilter month() const
    {
        RetailFilter f;
        f.sdt = QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0));
        f.edt = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59));
        return f;
    }

    // A statement of before with the period and the filters bound; a category
    // matches itself and below when `typeLike`, else exactly.
    RecordSet& asBefore(RecordSet& rs, QString sql, const QString& groups, const QDateTime& sdt,
                        const QDateTime& edt, const QString& typeNo, const QString& brandNo, bool typeLike)
    {
        rs.setConnection(&conn());
        rs.setParam(u":sdt"_s, sdt);
        rs.setParam(u":edt"_s, edt);
        if (!typeNo.isEmpty()) {
            sql += typeLike ? u" and g.typeno like :typeno escape '\\'"_s : u" and g.typeno=:typeno"_s;
            rs.setParam(u":typeno"_s, typeLike ? PickerQueries::likeStartsWith(typeNo) : typeNo);
        }
        if (!brandNo.isEmpty()) {
            sql += u" and g.brandno=:brandno"_s;
            rs.setParam(u":brandno"_s, brandNo);
        }
        rs.setSql(sql + groups);
        rs.open();
        return rs;
    }

    // Same rows, same order, same column names, values and kinds.
    static void expectSame(const RecordSet& a, const RecordSet& b, int columns)
    {
        ASSERT_EQ(a.recordCount(), b.recordCount());
        ASSERT_GT(a.recordCount(), 1);
        for (int c = 0; c < columns; ++c) {
            const QString field = a.fieldNames().at(c);
            EXPECT_EQ(field, b.fieldNames().at(c));
            for (int r = 0; r < a.recordCount(); ++r) {
                const QVariant x = a.valueAt(r, field);
                const QVariant y = b.valueAt(r, field);
                EXPECT_EQ(x.isNull(), y.isNull()) << r << " " << field.toStdString();
                if (!x.isNull()) {
                    EXPECT_EQ(x.typeId(), y.typeId()) << r << " " << field.toStdString();
                    EXPECT_EQ(x, y) << r << " " << field.toStdString();
                }
            }
        }
    }
};

TEST_F(GoodsSumsTest, SalesSummaryPerGoodsAsGroupedOnEveryColumn)
{
    const struct {
        QString type;
        QString brand;
    } filters[] = {{{}, {}}, {u"01"_s, {}}, {u"0101"_s, u"B1"_s}, {{}, u"B2"_s}};
    for (const auto& c : filters) {
        SCOPED_TRACE(c.type.toStdString() + "/" + c.brand.toStdString());
        RetailFilter f = month();
        f.typeNo = c.type;
        f.brandNo = c.brand;
        RecordSet now(&conn());
        setLsspSum(now, f);
        now.open();

        RecordSet before;
        asBefore(before, kLsspSumByEveryColumn, kLsspSumGroups, f.sdt, f.edt, f.typeNo, f.brandNo, true);
        expectSame(before, now, 10);
    }
}

TEST_F(GoodsSumsTest, MarginReportAsGroupedOnEveryColumn)
{
    const struct {
        QString type;
        QString brand;
    } filters[] = {{{}, {}}, {u"0101"_s, {}}, {{}, u"B1"_s}};
    for (const auto& c : filters) {
        SCOPED_TRACE(c.type.toStdString() + "/" + c.brand.toStdString());
        const RetailFilter m = month();
        const CostReportFilter f{m.sdt, m.edt, c.type, c.brand};
        RecordSet now;
        buildSpMlb(conn(), now, f);

        RecordSet before;
        asBefore(before, kSpMlbByEveryColumn, kSpMlbGroups, f.sdt, f.edt, f.typeNo, f.brandNo, false);
        // The report keeps the sums as numbers: compare what it was built from.
        ASSERT_EQ(before.recordCount(), now.recordCount());
        ASSERT_GT(now.recordCount(), 1);
        for (int r = 0; r < now.recordCount(); ++r) {
            for (const char* text : {"spno", "spname", "spmodal", "spdw", "colorname", "sizename"}) {
                EXPECT_EQ(before.valueAt(r, QString::fromLatin1(text)), now.valueAt(r, QString::fromLatin1(text)))
                    << r << " " << text;
            }
            EXPECT_EQ(before.valueAt(r, u"sl"_s).toDouble(), now.valueAt(r, u"sl"_s).toDouble()) << r;
            EXPECT_EQ(before.valueAt(r, u"xsje"_s).toDouble(), now.valueAt(r, u"xsje"_s).toDouble()) << r;
            EXPECT_EQ(before.valueAt(r, u"cbje"_s).toDouble(), now.valueAt(r, u"cbje"_s).toDouble()) << r;
        }
    }
}

}  // namespace
