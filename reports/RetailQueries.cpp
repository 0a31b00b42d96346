#include "RetailQueries.h"

#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"

namespace {

const QString kPeriod203 = QStringLiteral(" where m.djdate between :sdt and :edt and m.djtype ='203'");

// The goods joins the sold-line statements share.
const QString kLineJoins = QStringLiteral(
    " from ((((djm m inner join djd d on m.pid=d.pid)"
    " inner join goods g on d.spno=g.spno)"
    " left join goodstype t on g.typeno=t.typeno)"
    " left join colors c on g.colorno=c.colorno)"
    " left join sizes s on g.sizeno=s.sizeno");

// Binds the period; the statement is set once all filters are added.
void start(RecordSet& rs, const RetailFilter& f)
{
    rs.clearParams();
    rs.setParam(QStringLiteral(":sdt"), f.sdt);
    rs.setParam(QStringLiteral(":edt"), f.edt);
}

// Appends " and <expr> = :name" and binds the value, when it is not empty.
void addEquals(RecordSet& rs, QString& sql, const QString& expr, const QString& name, const QString& value)
{
    if (value.isEmpty()) {
        return;
    }
    sql += QStringLiteral(" and ") + expr + QStringLiteral("=:") + name;
    rs.setParam(QLatin1Char(':') + name, value);
}

// Payment kind and operator, as both payment statements filter them.
void addPaymentFilters(RecordSet& rs, QString& sql, const RetailFilter& f)
{
    addEquals(rs, sql, QStringLiteral("d.skno"), QStringLiteral("skno"), f.skno);
    addEquals(rs, sql, QStringLiteral("m.psn_dj"), QStringLiteral("psn"), f.psn);
}

// Category (with everything below it) and brand, as both goods statements
// filter them.
void addGoodsFilters(RecordSet& rs, QString& sql, const RetailFilter& f)
{
    if (!f.typeNo.isEmpty()) {
        sql += QStringLiteral(" and g.typeno like :typeno escape '\\'");
        rs.setParam(QStringLiteral(":typeno"), PickerQueries::likeStartsWith(f.typeNo));
    }
    addEquals(rs, sql, QStringLiteral("g.brandno"), QStringLiteral("brandno"), f.brandNo);
}

}  // namespace

void setDjLsQry(RecordSet& rs, const RetailFilter& f)
{
    QString sql = QStringLiteral("select * from djm m where djdate between :sdt and :edt and djtype ='203'");
    start(rs, f);
    addEquals(rs, sql, QStringLiteral("djno"), QStringLiteral("djno"), f.djno);
    addEquals(rs, sql, QStringLiteral("psn_dj"), QStringLiteral("psn"), f.psn);
    addEquals(rs, sql, QStringLiteral("membercode"), QStringLiteral("membercode"), f.memberCode);
    rs.setSql(sql + QStringLiteral(" order by djdate,pid"));
}

void setDjLsLines(RecordSet& rs, qint64 pid)
{
    rs.setSql(QStringLiteral(
        "select d.*,g.spname,g.spmodal,g.spdw,colorname,sizename"
        " from ((djd d left join goods g on d.spno=g.spno)"
        " left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno"
        " where d.pid=:pid order by d.xh"));
    rs.clearParams();
    rs.setParam(QStringLiteral(":pid"), pid);
}

void setDjLsPayments(RecordSet& rs, qint64 pid)
{
    rs.setSql(QStringLiteral("select * from djsk where pid=:pid order by xh"));
    rs.clearParams();
    rs.setParam(QStringLiteral(":pid"), pid);
}

void setLsskQry(RecordSet& rs, const RetailFilter& f)
{
    QString sql = QStringLiteral("select d.*,m.djdate,m.djno,m.psn_dj from djm m inner join djsk d on m.pid=d.pid") +
                  kPeriod203;
    start(rs, f);
    addPaymentFilters(rs, sql, f);
    rs.setSql(sql + QStringLiteral(" order by m.djdate,m.pid,d.xh"));
}

void setLsskSum(RecordSet& rs, const RetailFilter& f)
{
    const QString groups = QStringLiteral("substr(m.djdate,1,10),m.psn_dj,d.skname");
    QString sql = QStringLiteral(
                      "select substr(m.djdate,1,10) as djdate,m.psn_dj,d.skname,exact_sum(d.skje) as skje,"
                      "count(d.skname) as cs from djm m inner join djsk d on m.pid=d.pid") +
                  kPeriod203;
    start(rs, f);
    addPaymentFilters(rs, sql, f);
    rs.setSql(sql + QStringLiteral(" group by ") + groups + QStringLiteral(" order by ") + groups);
}

void setLsspQry(RecordSet& rs, const RetailFilter& f)
{
    QString sql = QStringLiteral(
                      "select d.*,m.djdate,m.djno,m.psn_dj,t.typename,g.spname,g.spmodal,g.spdw,"
                      "colorname,sizename") +
                  kLineJoins + kPeriod203;
    start(rs, f);
    addGoodsFilters(rs, sql, f);
    addEquals(rs, sql, QStringLiteral("d.spno"), QStringLiteral("spno"), f.spNo);
    addEquals(rs, sql, QStringLiteral("m.djno"), QStringLiteral("djno"), f.djno);
    rs.setSql(sql + QStringLiteral(" order by m.djdate,m.pid,d.xh"));
}

void setLsspSum(RecordSet& rs, const RetailFilter& f)
{
    // The lines are summed per goods code first, in one pass rather than
    // sorted by code (goods_line_sums), and the names joined to the sums, not
    // to every line: the code decides the goods row, its category, colour and
    // size, so the groups, their sums and the order are those of grouping on
    // all the shown columns.
    QString sql = QStringLiteral(
        "select g.typeno,t.typename,d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,d.sl,d.je"
        " from (((goods_line_sums(:sdt,:edt,'203') d"
        " inner join goods g on d.spno=g.spno)"
        " left join goodstype t on g.typeno=t.typeno)"
        " left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno where 1=1");
    start(rs, f);
    addGoodsFilters(rs, sql, f);
    rs.setSql(sql + QStringLiteral(" order by g.typeno,d.spno"));
}

QList<QPair<QString, QString>> skTypeItems(Connection& conn)
{
    QList<QPair<QString, QString>> items;
    Query q(conn);
    q.exec(QStringLiteral("select skno,skname from sktype order by skno"));
    while (q.next()) {
        items.append({q.str(QStringLiteral("skname")), q.str(QStringLiteral("skno"))});
    }
    return items;
}
