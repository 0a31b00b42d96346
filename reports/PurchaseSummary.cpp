/*
 * Builds and opens the per-goods purchase summary: a grouped statement over bill headers and lines
 * of type '101', then a pass over the fetched rows that rounds each amount in the record set
 * itself.
 */
#include "PurchaseSummary.h"

#include "core/MyFun.h"
#include "core/RecordSet.h"

void openCgSpSum(RecordSet& rs, const QDateTime& sdt, const QDateTime& edt, const QString& sellerNo)
{
    QString sql = QStringLiteral(
        "select g.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,exact_sum(d.sl) as sl,"
        "exact_sum(d.je) as je"
        " from (((djm m inner join djd d on m.pid=d.pid)"
        " inner join goods g on d.spno=g.spno)"
        " left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno"
        " where m.djdate>=:sdt and m.djdate<=:edt and m.djtype='101'");
    rs.clearParams();
    rs.setParam(QStringLiteral(":sdt"), sdt);
    rs.setParam(QStringLiteral(":edt"), edt);
    // The supplier condition has to be appended before the group by clause added below; an empty
    // sellerNo adds neither the condition nor its parameter.
    if (!sellerNo.isEmpty()) {
        sql += QStringLiteral(" and m.sellerno=:sellerno");
        rs.setParam(QStringLiteral(":sellerno"), sellerNo);
    }
    rs.setSql(sql + QStringLiteral(" group by g.spno,g.spname,g.spmodal,g.spdw,colorname,sizename"));
    rs.open();
    // The database's own rounding works on the binary value (2.675 gives 2.68);
    // amounts round as everywhere else in the program.
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QVariant je = rs.valueAt(row, QStringLiteral("je"));
        if (je.isNull()) {
            continue;
        }
        // edit works on the current row, so the cursor is moved to the row first.
        rs.moveTo(row);
        rs.edit();
        rs.setValue(QStringLiteral("je"), RoundFloat(je.toDouble(), 2));
        rs.post();
    }
    rs.commitUpdates();
    // The loop leaves the cursor on the last rounded row, so it is moved back to the first.
    rs.first();
}
