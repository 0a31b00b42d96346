#include "MarginReport.h"

#include "core/MyFun.h"
#include "core/RecordSet.h"

#include <cmath>

namespace {
const char* const kFields[] = {"spno", "spname", "spmodal", "spdw", "colorname", "sizename",
                               "sl", "xsje", "cbje", "mlje", "mlv"};
constexpr int kTextFields = 6;
}  // namespace

void defineSpMlbFields(RecordSet& tmp)
{
    if (tmp.hasField(QStringLiteral("mlv"))) {
        return;
    }
    for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i) {
        tmp.addField(QLatin1String(kFields[i]), i < kTextFields ? QMetaType::QString : QMetaType::Double);
    }
}

void buildSpMlb(Connection& conn, RecordSet& tmp, const CostReportFilter& f)
{
    defineSpMlbFields(tmp);
    // Summed per goods code first, then the names joined to the sums: the code
    // decides the goods row and its names, so the groups and their sums are
    // those of grouping on every shown column, and they come in code order as
    // the database groups them.
    QString sql = QStringLiteral(
        "select d.spno,g.spname,g.spmodal,g.spdw,colorname,sizename,d.sl,d.xsje,d.cbje"
        " from (((select d.spno as spno,sum(d.sl) as sl,sum(d.je) as xsje,sum(d.cbje) as cbje"
        " from djm m inner join djd d on m.pid=d.pid"
        " where m.djdate between :sdt and :edt and m.djtype in ('201','202','203') group by d.spno) d"
        " inner join goods g on d.spno=g.spno)"
        " left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno where 1=1");
    Params params{{QStringLiteral(":sdt"), f.sdt}, {QStringLiteral(":edt"), f.edt}};
    if (!f.typeNo.isEmpty()) {
        sql += QStringLiteral(" and g.typeno=:typeno");
        params.emplace_back(QStringLiteral(":typeno"), f.typeNo);
    }
    if (!f.brandNo.isEmpty()) {
        sql += QStringLiteral(" and g.brandno=:brandno");
        params.emplace_back(QStringLiteral(":brandno"), f.brandNo);
    }
    sql += QStringLiteral(" order by d.spno");

    QVector<QVector<QVariant>> rows;
    Query q(conn);
    q.exec(sql, params);
    while (q.next()) {
        QVector<QVariant> row(std::size(kFields));
        for (int i = 0; i < kTextFields; ++i) {
            row[i] = q.value(i);
        }
        // Missing sums count 0.
        const double sl = q.value(6).toDouble();
        const double xsje = q.value(7).toDouble();
        const double cbje = q.value(8).toDouble();
        const double mlje = RoundFloat(xsje - cbje, 2);
        row[6] = sl;
        row[7] = xsje;
        row[8] = cbje;
        row[9] = mlje;
        // Cent amounts that cancel leave a sum of about 1e-15, which is no sale.
        if (std::fabs(xsje) > 0.00001) {
            row[10] = RoundFloat(mlje * 100 / xsje, 2);
        }
        rows.append(std::move(row));
    }
    tmp.openRows(std::move(rows));
}
