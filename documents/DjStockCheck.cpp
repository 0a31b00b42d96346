#include "DjStockCheck.h"

#include "DjDocument.h"
#include "DjFields.h"
#include "core/DbError.h"
#include "core/DbProc.h"
#include "core/MyFun.h"

#include <QHash>
#include <QStringList>

namespace {
// Stock counts as gone below zero only past this: far below the smallest step a
// quantity takes (four decimals), far above what summing such quantities in
// doubles can be off by.
constexpr double kBelowZero = -0.00001;

struct CodeChange {
    QString spno;  // as its first line spells it
    double newQty = 0;
    double storedQty = 0;
    double stock = 0;
};
}  // namespace

void CheckCountStock(DjDocument& dj, Transaction& tx)
{
    Connection& conn = dj.connection();
    requireTransaction(tx, conn);
    const int kc = SafeStrToInt(GetParam(conn, QStringLiteral("KC")));
    if (kc != 1 && kc != 2) {
        return;
    }

    // Codes compare without letter case, as the database compares them.
    QList<CodeChange> changes;
    QHash<QString, int> at;
    auto entry = [&](const QString& spno) -> CodeChange& {
        const QString key = shownGoodsKey(spno);
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, static_cast<int>(changes.size()));
            changes.append(CodeChange{spno});
        }
        return changes[*it];
    };
    const RecordSet& d = dj.qryD;
    const int spnoField = d.fieldIndex(F_SPNO);
    const int slField = d.fieldIndex(F_SL);
    d.forEachRow([&](int row) {
        const QString spno = d.valueAt(row, spnoField).toString();
        if (!spno.isEmpty()) {
            entry(spno).newQty += d.valueAt(row, slField).toDouble();
        }
    });
    if (dj.FDjMode == 2) {
        Query stored(conn);
        stored.exec(QStringLiteral("select spno, sl from djd where pid = :pid order by xh"),
                    {{QStringLiteral(":pid"), dj.pid()}});
        while (stored.next()) {
            const QString spno = stored.str(F_SPNO);
            if (!spno.isEmpty()) {
                entry(spno).storedQty += stored.num(F_SL);
            }
        }
        stored.close();
    }
    if (changes.isEmpty()) {
        return;
    }

    // The stock of every code in one statement.
    QStringList marks;
    Params params;
    params.reserve(changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        marks << QStringLiteral(":c") + QString::number(i);
        params.emplace_back(marks.last(), changes[i].spno);
    }
    Query q(conn);
    q.exec(QStringLiteral("select b.spno, ") + StockQtySql(QStringLiteral("b")) +
               QStringLiteral(" as kc from bala b where b.spno in (") + marks.join(QLatin1Char(',')) +
               QLatin1Char(')'),
           params);
    while (q.next()) {
        // By position: a row for every code that has stock.
        auto it = at.constFind(shownGoodsKey(q.value(0).toString()));
        if (it != at.constEnd()) {
            const QVariant kc = q.value(1);
            changes[*it].stock = kc.isNull() ? 0.0 : kc.toDouble();
        }
    }
    q.close();

    for (const CodeChange& c : changes) {
        // The change as it will be posted, not rounded: a fraction below zero
        // is stock that is not there.
        const double change = c.newQty - c.storedQty;
        if (change + c.stock < kBelowZero) {
            dj.say(
                {true, DjText::kCaptionHint, QStringLiteral("商品") + c.spno + QStringLiteral("库存不足")});
            if (kc == 2) {
                throw Aborted();
            }
        }
    }
}
