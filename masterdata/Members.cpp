/*
 * Builds the parameterised queries for the member list, a member's sales and a member's point
 * adjustments. It records point adjustments together with the member's total, inside one
 * transaction. It also gives member types their defaults, their discount-rate check, and the
 * discount and points kinds as code and caption lists. Each pair of lists is kept parallel by
 * index.
 */
#include "Members.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/NumberLimits.h"
#include "core/RecordSet.h"
#include "core/TextLimits.h"

#include <cmath>

namespace {

void addPeriod(ListQuery& q, const Period& period, const QString& column)
{
    // A period that is off adds no condition. When it is on, between makes both bounds inclusive.
    if (!period.on) {
        return;
    }
    q.sql += QStringLiteral(" and %1 between :sdt and :edt").arg(column);
    q.params.emplace_back(QStringLiteral(":sdt"), DateTimeText::fromDateTime(period.sdt));
    q.params.emplace_back(QStringLiteral(":edt"), DateTimeText::fromDateTime(period.edt));
}

}  // namespace

ListQuery memberListQuery(const QString& typeno, const QString& text)
{
    // "where 1=1" lets every filter below append " and ..." without tracking whether it is the
    // first condition.
    ListQuery q{QStringLiteral("select * from member where 1=1"), {}};
    if (!typeno.isEmpty()) {
        q.sql += QStringLiteral(" and typeno = :typeno");
        q.params.emplace_back(QStringLiteral(":typeno"), typeno);
    }
    if (!text.isEmpty()) {
        // The same pattern is bound three times, under :t1, :t2 and :t3, one for each searched
        // column. The C++ literal '\\' yields a single backslash as the SQL escape character.
        const QString like = likeContains(text);
        q.sql += QStringLiteral(" and (membercode like :t1 escape '\\' or membername like :t2 escape '\\' or "
                                "phone like :t3 escape '\\')");
        for (const char* name : {":t1", ":t2", ":t3"}) {
            q.params.emplace_back(QString::fromLatin1(name), like);
        }
    }
    q.sql += QStringLiteral(" order by membercode");
    return q;
}

ListQuery memberSalesQuery(const QString& membercode, const Period& period)
{
    // The inner joins drop sale lines whose document header or goods row is missing. The left
    // joins keep goods that have no colour or size row, with null names.
    ListQuery q{QStringLiteral("select d.*, m.djdate, m.djno, g.spname, g.spmodal, g.spdw, colorname, sizename "
                               "from djm m inner join djd d on m.pid = d.pid "
                               "inner join goods g on d.spno = g.spno "
                               "left join colors c on g.colorno = c.colorno "
                               "left join sizes s on g.sizeno = s.sizeno "
                               "where m.membercode = :membercode and m.djtype = '203'"),
                {{QStringLiteral(":membercode"), membercode}}};
    addPeriod(q, period, QStringLiteral("m.djdate"));
    // Lines are ordered by date, then by document within the day, then by line number within the
    // document.
    q.sql += QStringLiteral(" order by m.djdate, m.pid, d.xh");
    return q;
}

ListQuery memberAdjustsQuery(const QString& membercode, const Period& period)
{
    ListQuery q{QStringLiteral("select * from memberadjust where membercode = :membercode"),
                {{QStringLiteral(":membercode"), membercode}}};
    addPeriod(q, period, QStringLiteral("addate"));
    q.sql += QStringLiteral(" order by addate");
    return q;
}

bool AdjustmentIsZero(double score)
{
    // Any value closer to zero than 0.00001 counts as no adjustment. For example, 0.000001 is
    // zero, while 0.0001 is not.
    return std::abs(score) < 0.00001;
}

void AdjustPoints(Connection& conn, const QString& membercode, const QString& typedNote, double score)
{
    requireNumberLimits(NumberKind::Points, score, QStringLiteral("调整积分"));
    // requireText returns the text to store, and note, not typedNote, is what gets written.
    const QString note = requireText(typedNote, TextLimit::kNote, QStringLiteral("调整备注"));
    // The adjustment row and the changed total are committed together only at tx.commit(). Any
    // throw before that point leaves them uncommitted.
    Transaction tx(conn);
    conn.exec(QStringLiteral("insert into memberadjust (addate, ad_psn, membercode, adscore, admm) "
                             "values (:addate, :ad_psn, :membercode, :adscore, :admm)"),
              {{QStringLiteral(":addate"), DateTimeText::fromDateTime(Clock::now())},
               {QStringLiteral(":ad_psn"), OperName},
               {QStringLiteral(":membercode"), membercode},
               {QStringLiteral(":adscore"), score},
               {QStringLiteral(":admm"), note}});
    // A null total counts as 0, so null plus 5 gives 5 rather than null.
    const int n = conn.exec(QStringLiteral("update member set hjscore = coalesce(hjscore, 0) + :score "
                                           "where membercode = :membercode"),
                            {{QStringLiteral(":score"), score}, {QStringLiteral(":membercode"), membercode}});
    // n is the number of member rows updated. Zero means the member is gone, and the adjustment
    // row inserted above stays uncommitted.
    if (n != 1) {
        // Deleted at another workstation since the list was read.
        throw Refused(QStringLiteral("会员不存在"));
    }
    // The points the member then holds (opening and accumulated, as the list
    // shows them) stay within the limits: an adjustment is refused rather than
    // carry them past.
    requireNumberRange(NumberKind::Points, GetMemberScore(conn, membercode), QStringLiteral("调整后的积分"));
    tx.commit();
}

void MemberTypeNewRecord(RecordSet& rs)
{
    // A new type starts at rate 1.0, with "ZK" and "NOT", which are the first entries of
    // zkTypeCodes and jfTypeCodes.
    rs.setValue(QStringLiteral("zkd"), 1.0);
    rs.setValue(QStringLiteral("jfrate"), 1.0);
    rs.setValue(QStringLiteral("zktype"), QStringLiteral("ZK"));
    rs.setValue(QStringLiteral("jftype"), QStringLiteral("NOT"));
}

RowCheck MemberTypeRateCheck()
{
    return RowChecks::refuseWithMessage([](Connection&, const RecordSet& rs) {
        const QVariant zkd = rs.value(QStringLiteral("zkd"));
        // A null or blank entry gets its own message, before the value is read as a number.
        if (zkd.isNull() || zkd.toString().trimmed().isEmpty()) {
            return QStringLiteral("商品折扣不能为空");
        }
        const double v = rs.asFloat(QStringLiteral("zkd"));
        // NaN is no rate either.
        if (!(v >= 0 && v <= 1)) {
            return QStringLiteral("商品折扣必须在0-1之间");
        }
        // An empty text tells runChecks that the row passes.
        return QString();
    });
}

QStringList zkTypeCodes()
{
    // Parallel by index with zkTypeCaptions: "ZK" pairs with 使用折扣 and "XS" with 使用批发价.
    return {QStringLiteral("ZK"), QStringLiteral("VIP"), QStringLiteral("LS"), QStringLiteral("XS")};
}

QStringList zkTypeCaptions()
{
    return {QStringLiteral("使用折扣"), QStringLiteral("使用会员价"), QStringLiteral("使用零售价"),
            QStringLiteral("使用批发价")};
}

QStringList jfTypeCodes()
{
    // Parallel by index with jfTypeCaptions: "NOT" pairs with 不参加积分.
    return {QStringLiteral("NOT"), QStringLiteral("JE"), QStringLiteral("SP")};
}

QStringList jfTypeCaptions()
{
    return {QStringLiteral("不参加积分"), QStringLiteral("按销售额积分"), QStringLiteral("按单品积分")};
}
