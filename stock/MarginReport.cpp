#include "MarginReport.h"

#include "RawStatement.h"
#include "SqlSum.h"

#include "core/DateTimeText.h"
#include "core/MyFun.h"
#include "core/RecordSet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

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
    const ReadSnapshot snapshot(conn);

    // The period's sale lines summed per goods code (without ASCII letter
    // case) in the order the lines are read, as grouping them in one statement
    // sums them; the code is spelt as the group's first line. Summed in one pass
    // rather than sorted by code first.
    struct Sums {
        QString spno;
        SqlSum sl;
        SqlSum xsje;
        SqlSum cbje;
    };
    std::unordered_map<std::string, Sums> sums;
    {
        RawStatement q(conn, QStringLiteral("select d.spno, d.sl, d.je, d.cbje from djm m inner join djd d "
                                            "on m.pid=d.pid where m.djdate between ?1 and ?2 "
                                            "and m.djtype in ('201','202','203')"));
        q.bind(1, DateTimeText::fromDateTime(f.sdt)).bind(2, DateTimeText::fromDateTime(f.edt));
        std::string key;
        while (q.next()) {
            sqlite3_stmt* st = q.handle();
            // Only a text can be the code of a goods row.
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
                continue;
            }
            key = foldedCode(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            auto [it, added] = sums.try_emplace(key);
            Sums& s = it->second;
            if (added) {
                s.spno = columnText(st, 0);
            }
            s.sl.add(sqlite3_column_value(st, 1));
            s.xsje.add(sqlite3_column_value(st, 2));
            s.cbje.add(sqlite3_column_value(st, 3));
        }
    }

    // The names of the goods with sales, in code order.
    QString sql = QStringLiteral(
        "select g.spno,g.spname,g.spmodal,g.spdw,colorname,sizename"
        " from (goods g left join colors c on g.colorno=c.colorno)"
        " left join sizes s on g.sizeno=s.sizeno where 1=1");
    Params params;
    if (!f.typeNo.isEmpty()) {
        sql += QStringLiteral(" and g.typeno=:typeno");
        params.emplace_back(QStringLiteral(":typeno"), f.typeNo);
    }
    if (!f.brandNo.isEmpty()) {
        sql += QStringLiteral(" and g.brandno=:brandno");
        params.emplace_back(QStringLiteral(":brandno"), f.brandNo);
    }
    std::vector<std::pair<std::string, QVector<QVariant>>> found;
    Query q(conn);
    q.exec(sql, params);
    while (q.next()) {
        const QByteArray code = q.value(0).toString().toUtf8();
        const std::string key = foldedCode(code.constData(), static_cast<size_t>(code.size()));
        const auto it = sums.find(key);
        if (it == sums.end()) {
            continue;
        }
        QVector<QVariant> row(std::size(kFields));
        row[0] = it->second.spno;
        for (int i = 1; i < kTextFields; ++i) {
            row[i] = q.value(i);
        }
        // Missing sums count 0.
        const double sl = it->second.sl.value();
        const double xsje = it->second.xsje.value();
        const double cbje = it->second.cbje.value();
        const double mlje = RoundFloat(xsje - cbje, 2);
        row[6] = sl;
        row[7] = xsje;
        row[8] = cbje;
        row[9] = mlje;
        // Cent amounts that cancel leave a sum of about 1e-15, which is no sale.
        if (std::fabs(xsje) > 0.00001) {
            row[10] = RoundFloat(mlje * 100 / xsje, 2);
        }
        found.emplace_back(key, std::move(row));
    }
    q.close();
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<QVariant>> rows;
    rows.reserve(static_cast<qsizetype>(found.size()));
    for (auto& r : found) {
        rows.append(std::move(r.second));
    }
    tmp.openRows(std::move(rows));
}
