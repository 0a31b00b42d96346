#include "GoodsList.h"

#include <algorithm>

namespace {

QHash<QString, QString> readNames(Connection& conn, const QString& sql)
{
    QHash<QString, QString> names;
    Query q(conn);
    q.exec(sql);
    while (q.next()) {
        names.insert(q.value(0).toString(), q.value(1).isNull() ? QString() : q.value(1).toString());
    }
    return names;
}

}  // namespace

namespace {

// The rows of a category and all below it: typeno starts with the code as typed;
// the root's empty code stands for every goods item that has a category.
ListQuery categoryCondition(const QString& typeno)
{
    if (typeno.isEmpty()) {
        return {QStringLiteral("typeno is not null"), {}};
    }
    return {QStringLiteral("typeno like :code escape '\\'"),
            {{QStringLiteral(":code"), PickerQueries::likeStartsWith(typeno)}}};
}

}  // namespace

ListQuery goodsOfCategory(const QString& typeno)
{
    ListQuery q = categoryCondition(typeno);
    q.sql = QStringLiteral("select * from goods where ") + q.sql + QStringLiteral(" order by spmodal,spno");
    return q;
}

StyleFlags ComputeStyleFlags(const RecordSet& rows)
{
    const int n = rows.recordCount();
    const int f = rows.fieldIndex(QStringLiteral("spmodal"));
    QVector<QString> styles(n);
    for (int i = 0; i < n; ++i) {
        styles[i] = rows.valueAt(i, f).toString();
    }
    StyleFlags flags;
    flags.fontflag.resize(n);
    flags.lineflag.resize(n);
    for (int i = 0; i < n; ++i) {
        flags.fontflag[i] = i > 0 && styles[i] == styles[i - 1] ? 1 : 0;
        flags.lineflag[i] = i + 1 < n && styles[i] == styles[i + 1] ? 1 : 0;
    }
    return flags;
}

GoodsList::GoodsList(Connection& conn) : qry(&conn), m_conn(conn)
{
    const struct {
        const char* name;
        const char* field;
        QHash<QString, QString> GoodsList::*names;
    } calcs[] = {
        {"_typename", "typeno", &GoodsList::m_types},
        {"_brandname", "brandno", &GoodsList::m_brands},
        {"_colorname", "colorno", &GoodsList::m_colors},
        {"_sizename", "sizeno", &GoodsList::m_sizes},
    };
    for (const auto& c : calcs) {
        const QString field = QString::fromLatin1(c.field);
        QHash<QString, QString>* names = &(this->*c.names);
        qry.addCalcField(QString::fromLatin1(c.name), [field, names](const RecordSet& rs, int row) {
            const QVariant code = rs.valueAt(row, field);
            return code.isNull() ? QVariant(QString()) : QVariant(names->value(code.toString()));
        });
    }
}

int GoodsList::open(const QString& typeno)
{
    m_types = readNames(m_conn, QStringLiteral("select typeno, typename from goodstype"));
    m_brands = readNames(m_conn, QStringLiteral("select brandno, brandname from brand"));
    if (!m_colorsRead) {
        m_colors = readNames(m_conn, QStringLiteral("select colorno, colorname from colors"));
        m_sizes = readNames(m_conn, QStringLiteral("select sizeno, sizename from sizes"));
        m_colorsRead = true;
    }
    m_typeno = typeno;
    const ListQuery q = goodsOfCategory(typeno);
    qry.setSql(q.sql);
    qry.clearParams();
    for (const auto& [name, value] : q.params) {
        qry.setParam(name, value);
    }
    qry.open();
    const int written = UpdateStyleFlags();
    qry.first();
    return written;
}

void GoodsList::close()
{
    qry.close();
}

int GoodsList::UpdateStyleFlags()
{
    const StyleFlags flags = ComputeStyleFlags(qry);
    const int font = qry.fieldIndex(QStringLiteral("fontflag"));
    const int line = qry.fieldIndex(QStringLiteral("lineflag"));
    const int code = qry.fieldIndex(QStringLiteral("spno"));
    // A stored Null is no flag value: it is written too.
    auto differs = [](const QVariant& stored, int flag) { return stored.isNull() || stored.toInt() != flag; };
    // Inside a style of several rows most rows get both flags. Those are written
    // by one statement over the list's own condition (the few rows that get
    // other flags left out by their codes); every other changed row by its code,
    // a window of rows at a time in list order.
    QVector<int> changed;
    QVector<int> middles;
    QVector<int> byCode;
    QVector<int> notMiddle;
    for (int i = 0; i < qry.recordCount(); ++i) {
        const bool middle = flags.fontflag[i] == 1 && flags.lineflag[i] == 1;
        if (!middle) {
            notMiddle.push_back(i);
        }
        if (differs(qry.valueAt(i, font), flags.fontflag[i]) || differs(qry.valueAt(i, line), flags.lineflag[i])) {
            changed.push_back(i);
            (middle ? middles : byCode).push_back(i);
        }
    }
    if (changed.isEmpty()) {
        return 0;
    }
    constexpr int kSetBasedFrom = 1000;
    constexpr int kMostLeftOut = 5000;
    const bool setBased = middles.size() >= kSetBasedFrom && notMiddle.size() <= kMostLeftOut;
    if (!setBased) {
        byCode = changed;
    }
    Transaction tx(m_conn);
    if (setBased) {
        ListQuery where = categoryCondition(m_typeno);
        QStringList holders;
        for (int row : notMiddle) {
            holders << QStringLiteral(":x%1").arg(holders.size());
            where.params.push_back({holders.last(), qry.valueAt(row, code)});
        }
        QString sql = QStringLiteral("update goods set fontflag=1, lineflag=1 where ") + where.sql +
                      QStringLiteral(" and (fontflag is null or lineflag is null or fontflag<>1 or lineflag<>1)");
        if (!holders.isEmpty()) {
            sql += QStringLiteral(" and spno not in (%1)").arg(holders.join(QLatin1Char(',')));
        }
        m_conn.exec(sql, where.params);
    }
    constexpr int kWindow = 400;
    for (int from = 0; from < byCode.size(); from += kWindow) {
        const int to = std::min<int>(from + kWindow, static_cast<int>(byCode.size()));
        for (int pair = 0; pair < 4; ++pair) {
            QStringList holders;
            Params params{{QStringLiteral(":fontflag"), pair / 2}, {QStringLiteral(":lineflag"), pair % 2}};
            for (int k = from; k < to; ++k) {
                const int row = byCode[k];
                if (flags.fontflag[row] * 2 + flags.lineflag[row] == pair) {
                    holders << QStringLiteral(":c%1").arg(holders.size());
                    params.push_back({holders.last(), qry.valueAt(row, code)});
                }
            }
            if (!holders.isEmpty()) {
                m_conn.exec(
                    QStringLiteral("update goods set lineflag=:lineflag, fontflag=:fontflag where spno in (%1)")
                        .arg(holders.join(QLatin1Char(','))),
                    params);
            }
        }
    }
    tx.commit();
    for (int row : changed) {
        qry.setStoredValue(row, line, qlonglong{flags.lineflag[row]});
        qry.setStoredValue(row, font, qlonglong{flags.fontflag[row]});
    }
    const int count = static_cast<int>(changed.size());
    return count;
}

void GoodsList::returnTo(const QString& spno, const QString& spmodal, int position)
{
    if (qry.isEmpty()) {
        return;
    }
    const int n = qry.recordCount();
    int style = -1;
    for (int i = 0; i < n; ++i) {
        if (qry.valueAt(i, QStringLiteral("spno")).toString() == spno) {
            qry.moveTo(i);
            return;
        }
        if (style < 0 && qry.valueAt(i, QStringLiteral("spmodal")).toString() == spmodal) {
            style = i;
        }
    }
    qry.moveTo(style >= 0 ? style : std::clamp(position, 0, n - 1));
}
