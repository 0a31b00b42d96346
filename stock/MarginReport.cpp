/*
 * Builds the gross margin report's rows into a RecordSet. The period's sale lines are summed per
 * goods code and indexed by the code folded to one letter case. Goods that pass the type and brand
 * filter are then read, and each goods row whose folded code has sums becomes a report row. The
 * rows are sorted by folded code before they are handed to the record set.
 */
#include "MarginReport.h"

#include "core/CodeTable.h"
#include "core/DateTimeText.h"
#include "core/MyFun.h"
#include "core/PeriodSums.h"
#include "core/RecordSet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
const char* const kFields[] = {"spno", "spname", "spmodal", "spdw", "colorname", "sizename",
                               "sl", "xsje", "cbje", "mlje", "mlv"};
// The first six names in kFields are text fields and the rest are numbers, so this count must move
// with any change to the list.
constexpr int kTextFields = 6;
}  // namespace

void defineSpMlbFields(RecordSet& tmp)
{
    // A record set that already has mlv is taken as defined, so a repeat call adds no duplicate
    // fields.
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
    // case) in one pass, as grouping them in one statement sums them; the code
    // is spelt as the group's first line.
    const QString sdt = DateTimeText::fromDateTime(f.sdt);
    const QString edt = DateTimeText::fromDateTime(f.edt);
    std::vector<CodeLineSums> lineSums = sumPeriodLinesPerCode(conn, sdt, edt, {"201", "202", "203"});
    CodeTable<const CodeLineSums*> sums;
    std::string key;
    for (const CodeLineSums& s : lineSums) {
        foldCodeInto(key, s.spno.constData(), static_cast<size_t>(s.spno.size()));
        bool added = false;
        auto& e = sums.find(key, added);
        // Only the first sums found for a folded code are kept, so later entries that fold to the
        // same key are ignored.
        if (added) {
            e.value = &s;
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
        foldCodeInto(key, code.constData(), static_cast<size_t>(code.size()));
        const auto* e = sums.lookup(key);
        // Goods with no sales in the period give no row.
        if (e == nullptr) {
            continue;
        }
        const CodeLineSums& sold = *e->value;
        QVector<QVariant> row(std::size(kFields));
        // The code is spelt as the sums give it, not as the goods table does.
        row[0] = QString::fromUtf8(sold.spno);
        for (int i = 1; i < kTextFields; ++i) {
            row[i] = q.value(i);
        }
        // Missing sums count 0.
        const double sl = sold.sl.value();
        const double xsje = sold.je.value();
        const double cbje = sold.cbje.value();
        const double mlje = RoundFloat(xsje - cbje, 2);
        row[6] = sl;
        row[7] = xsje;
        row[8] = cbje;
        row[9] = mlje;
        // Cent amounts that cancel leave a sum of about 1e-15, which is no sale.
        if (std::fabs(xsje) > 0.00001) {
            // For example, xsje 200 and cbje 150 give mlje 50 and mlv 50 × 100 / 200 = 25.
            row[10] = RoundFloat(mlje * 100 / xsje, 2);
        }
        found.emplace_back(key, std::move(row));
    }
    q.close();
    // Sorting on the folded key orders rows by code without regard to letter case.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<QVariant>> rows;
    rows.reserve(static_cast<qsizetype>(found.size()));
    for (auto& r : found) {
        rows.append(std::move(r.second));
    }
    tmp.openRows(std::move(rows));
}
