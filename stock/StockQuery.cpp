/*
 * Builds the stock query's statement on the balance rows and binds only the filters given, so the
 * bound values always match the placeholders in the text.
 */
#include "StockQuery.h"

#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"

void setKcQry(RecordSet& rs, const QString& typeNo, const QString& brandNo, const QString& spNo)
{
    // The inner join drops balance rows whose goods row is gone; the left joins keep goods without
    // a category, color or size. With qcsl 5, grsl empty, pdsl 2 and lssl 1, qmsl is 6.
    QString sql = QStringLiteral(
        "select g.typeno,t.typename,b.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,"
        "b.qcsl,b.grsl,b.pdsl,b.lssl,"
        "coalesce(b.qcsl,0)+coalesce(b.grsl,0)+coalesce(b.pdsl,0)-coalesce(b.lssl,0) as qmsl"
        " from (((bala b"
        " inner join goods g on b.spno=g.spno)"
        " left join goodstype t on g.typeno=t.typeno)"
        " left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno"
        " where 1=1");
    // Clears values bound by an earlier call, so a filter now empty leaves no stale parameter
    // behind.
    rs.clearParams();
    if (!typeNo.isEmpty()) {
        // Backslash is the escape character for the pattern likeStartsWith returns.
        sql += QStringLiteral(" and g.typeno like :typeno escape '\\'");
        rs.setParam(QStringLiteral(":typeno"), PickerQueries::likeStartsWith(typeNo));
    }
    if (!brandNo.isEmpty()) {
        sql += QStringLiteral(" and g.brandno=:brandno");
        rs.setParam(QStringLiteral(":brandno"), brandNo);
    }
    if (!spNo.isEmpty()) {
        sql += QStringLiteral(" and g.spno=:spno");
        rs.setParam(QStringLiteral(":spno"), spNo);
    }
    rs.setSql(sql + QStringLiteral(" order by g.typeno,b.spno"));
}
