#include "GoodsList.h"

#include <algorithm>
#include <array>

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

ListQuery goodsOfCategory(const QString& typeno)
{
    if (typeno.isEmpty()) {
        return {QStringLiteral("select * from goods where typeno is not null order by spmodal,spno"), {}};
    }
    return {QStringLiteral("select * from goods where typeno like :code escape '\\' order by spmodal,spno"),
            {{QStringLiteral(":code"), PickerQueries::likeStartsWith(typeno)}}};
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
    // The rows to write, by the pair of flags they get (font * 2 + line).
    std::array<QVector<int>, 4> changed;
    int count = 0;
    for (int i = 0; i < qry.recordCount(); ++i) {
        if (differs(qry.valueAt(i, font), flags.fontflag[i]) || differs(qry.valueAt(i, line), flags.lineflag[i])) {
            changed[flags.fontflag[i] * 2 + flags.lineflag[i]].push_back(i);
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    // Rows of one pair are written by their codes a batch at a time.
    constexpr int kBatch = 200;
    Transaction tx(m_conn);
    for (int pair = 0; pair < 4; ++pair) {
        const QVector<int>& rows = changed[pair];
        for (int from = 0; from < rows.size(); from += kBatch) {
            const int n = std::min<int>(kBatch, static_cast<int>(rows.size()) - from);
            QStringList holders;
            Params params{{QStringLiteral(":fontflag"), pair / 2}, {QStringLiteral(":lineflag"), pair % 2}};
            for (int k = 0; k < n; ++k) {
                holders << QStringLiteral(":c%1").arg(k);
                params.push_back({holders.last(), qry.valueAt(rows[from + k], code)});
            }
            m_conn.exec(QStringLiteral("update goods set lineflag=:lineflag, fontflag=:fontflag where spno in (%1)")
                            .arg(holders.join(QLatin1Char(','))),
                        params);
        }
    }
    tx.commit();
    for (int pair = 0; pair < 4; ++pair) {
        for (int i : changed[pair]) {
            qry.setStoredValue(i, line, qlonglong{pair % 2});
            qry.setStoredValue(i, font, qlonglong{pair / 2});
        }
    }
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
