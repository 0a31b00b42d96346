/*
 * Converts dates and date-times to and from the stored text form. An invalid date gives a null
 * string. When reading, a stored date-time or date value is taken as it is, and text is parsed.
 */
#include "DateTimeText.h"

#include <QLocale>

namespace DateTimeText {

QString fromDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) {
        return QString();
    }
    return dt.toString(QString::fromLatin1(kFormat));
}

QString fromDate(const QDate& d)
{
    return dayStart(d);
}

QString dayStart(const QDate& d)
{
    if (!d.isValid()) {
        return QString();
    }
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dayEnd(const QDate& d)
{
    if (!d.isValid()) {
        return QString();
    }
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QDateTime toDateTime(const QVariant& stored)
{
    // A null or invalid variant gives an invalid date-time, so toDate then yields an invalid date.
    if (stored.isNull() || !stored.isValid()) {
        return QDateTime();
    }
    if (stored.typeId() == QMetaType::QDateTime) {
        return stored.toDateTime();
    }
    if (stored.typeId() == QMetaType::QDate) {
        return QDateTime(stored.toDate(), QTime(0, 0));
    }
    // Text that fails the full format is retried on its first ten characters as a bare date. A
    // text holding only "yyyy-MM-dd" thus becomes that day at 00:00. Anything else stays invalid.
    const QString s = stored.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(kFormat));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) {
            dt = QDateTime(d, QTime(0, 0));
        }
    }
    return dt;
}

QDate toDate(const QVariant& stored)
{
    return toDateTime(stored).date();
}

QString shortDate(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

}  // namespace DateTimeText
