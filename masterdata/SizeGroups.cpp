/*
 * Keeps the sizegroup table. A display copy for the size page uses calculated fields to turn each
 * position's code into a size name, and three writers add, replace and delete groups inside
 * transactions. The copy needs refresh with a connection before names can be looked up; until then
 * names() gives an empty map and each code shows as itself. Both add and replace pass the codes
 * through the same check, which drops control characters and limits the count and each code's
 * length.
 */
#include "SizeGroups.h"

#include "core/RecordSet.h"
#include "core/TextLimits.h"

#include <QHash>

namespace {

QString position(int i)
{
    return QStringLiteral("f%1").arg(i);
}

// The codes as stored: without control characters, each of a size code's
// length at most; Refused for no code, more than a group holds or a code too long.
QStringList checkedCodes(const QStringList& codes)
{
    if (codes.isEmpty()) {
        throw Refused(QStringLiteral("请选择尺码"));
    }
    if (codes.size() > SizeGroupPositions) {
        throw Refused(sizeGroupTooLargeText());
    }
    QStringList out;
    for (const QString& code : codes) {
        // requireText returns each code in its stored form, so the checked list, not the given
        // one, is what gets written.
        out << requireText(code, TextLimit::kCode, QStringLiteral("尺码编码"));
    }
    return out;
}

}  // namespace

QString sizeGroupTooLargeText()
{
    return QStringLiteral("一个尺码组最多只能有20个尺码");
}

SizeGroupCopy::SizeGroupCopy(RecordSet& rs) : m_rs(&rs)
{
    rs.setSql(QStringLiteral("select * from sizegroup order by pid"));
    // The groups are only shown: they are read two screens' worth at a time.
    rs.setFetchOnDemand(40);
    for (int i = 1; i <= SizeGroupPositions; ++i) {
        const QString field = position(i);
        // Each field n1..n20 captures its own position name. The lambda also captures this, so the
        // SizeGroupCopy must outlive rs's use of these fields.
        rs.addCalcField(QStringLiteral("n%1").arg(i), [this, field](const RecordSet& r, int row) {
            const QVariant v = r.valueAt(row, field);
            // A null position shows nothing; any other code is looked up, falling back to the code
            // itself.
            if (v.isNull()) {
                return QVariant();
            }
            const QString code = v.toString();
            return QVariant(names().value(code, code));
        });
    }
}

void SizeGroupCopy::refresh(Connection& conn)
{
    m_conn = &conn;
    // Clearing the flag means the names are read again at the first lookup after this refresh,
    // which picks up sizes renamed since the last one.
    m_namesRead = false;
    m_rs->setConnection(&conn);
    m_rs->open();
}

const QHash<QString, QString>& SizeGroupCopy::names() const
{
    // With no connection yet, nothing is read and the flag stays false, so a later call after
    // refresh can still read the names.
    if (!m_namesRead && m_conn != nullptr) {
        QHash<QString, QString> names;
        RowReader q(*m_conn, QStringLiteral("select sizeno, sizename from sizes"));
        while (q.next()) {
            names.insert(q.value(0).toString(), q.value(1).toString());
        }
        m_names = std::move(names);
        m_namesRead = true;
    }
    return m_names;
}

int AddSizeGroup(Connection& conn, const QStringList& given)
{
    const QStringList codes = checkedCodes(given);
    Transaction tx(conn);
    // The new pid is drawn inside the transaction that inserts it. An empty table gives 1; a
    // largest pid of 7 gives 8.
    const int pid = static_cast<int>(conn.scalar(QStringLiteral("select coalesce(max(pid), 0) + 1 from sizegroup")).toLongLong());
    QStringList cols{QStringLiteral("pid")};
    QStringList phs{QStringLiteral(":pid")};
    Params p{{QStringLiteral(":pid"), pid}};
    // Only positions that have a code are named in the insert; the rest are left out. For example,
    // three codes write pid, f1, f2 and f3.
    for (int i = 0; i < codes.size(); ++i) {
        cols << position(i + 1);
        phs << QStringLiteral(":f%1").arg(i + 1);
        p.emplace_back(phs.last(), codes[i]);
    }
    conn.exec(QStringLiteral("insert into sizegroup (%1) values (%2)").arg(cols.join(QLatin1Char(',')), phs.join(QLatin1Char(','))), p);
    tx.commit();
    return pid;
}

void SetSizeGroup(Connection& conn, int pid, const QStringList& given)
{
    const QStringList codes = checkedCodes(given);
    QStringList sets;
    Params p{{QStringLiteral(":pid"), pid}};
    // All twenty positions are set, those past the last code to empty text, so a shorter list
    // clears what a longer one stored.
    for (int i = 1; i <= SizeGroupPositions; ++i) {
        sets << QStringLiteral("f%1 = :f%1").arg(i);
        p.emplace_back(QStringLiteral(":f%1").arg(i), i <= codes.size() ? codes[i - 1] : QString(QLatin1String("")));
    }
    Transaction tx(conn);
    conn.exec(QStringLiteral("update sizegroup set %1 where pid = :pid").arg(sets.join(QLatin1Char(','))), p);
    tx.commit();
}

void DeleteSizeGroup(Connection& conn, int pid)
{
    Transaction tx(conn);
    // Categories are detached before the group row is deleted, inside the same transaction, so
    // both statements are committed together.
    conn.exec(QStringLiteral("update goodstype set groupid = 0 where groupid = :groupid"), {{QStringLiteral(":groupid"), pid}});
    conn.exec(QStringLiteral("delete from sizegroup where pid = :pid"), {{QStringLiteral(":pid"), pid}});
    tx.commit();
}
