/*
 * Looks up whether another payment kind already uses a hotkey, and fills in the starting values of
 * a new kind. Both work on the sktype table through the connection or record set they are given
 * and keep no state between calls.
 */
#include "PaymentKinds.h"

#include "core/RecordSet.h"

bool IsHotkeyUsed(Connection& conn, const QString& skno, const QString& shift, const QString& hotkey)
{
    if (hotkey.isEmpty()) {
        return false;
    }
    Params p{{QStringLiteral(":hotkey"), hotkey}, {QStringLiteral(":skno"), skno}};
    QString sql = QStringLiteral("select count(*) from sktype where hotkey = :hotkey and skno <> :skno");
    if (!shift.isEmpty()) {
        sql += QStringLiteral(" and shift = :shift");
        p.emplace_back(QStringLiteral(":shift"), shift);
    } else {
        // With no modifier given, only kinds whose shift is null or empty clash; with one given,
        // only kinds with the same shift do. So F2 alone and F2 with a modifier never count
        // against each other.
        sql += QStringLiteral(" and ((shift is null) or (shift = ''))");
    }
    return conn.scalar(sql, p).toInt() > 0;
}

void SkTypeNewRecord(RecordSet& rs)
{
    rs.setValue(QStringLiteral("sysflag"), QStringLiteral("F"));
    rs.setValue(QStringLiteral("btnflag"), QStringLiteral("T"));
    rs.setValue(QStringLiteral("xh"), 11);
    rs.setValue(QStringLiteral("score"), 0);
    rs.setValue(QStringLiteral("jfflag"), QStringLiteral("F"));
    rs.setValue(QStringLiteral("zlflag"), QStringLiteral("F"));
    rs.setValue(QStringLiteral("stopflag"), QStringLiteral("F"));
}
