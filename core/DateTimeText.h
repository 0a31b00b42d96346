#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Date-times are stored and bound as text "yyyy-MM-dd HH:mm:ss" so that text
// comparison (between :sdt and :edt) orders them correctly. Every conversion
// goes through here.
namespace DateTimeText {

inline constexpr const char* kFormat = "yyyy-MM-dd HH:mm:ss";

QString fromDateTime(const QDateTime& dt);
QString fromDate(const QDate& d);            // the day at 00:00:00
QString dayStart(const QDate& d);            // 00:00:00
QString dayEnd(const QDate& d);              // 23:59:59
QDateTime toDateTime(const QVariant& stored);  // invalid for null/unparsable
QDate toDate(const QVariant& stored);

// A date as the workstation writes dates for people: the short date format of
// the locale in use (QLocale's default, the system's unless one was set).
QString shortDate(const QDate& d);

}  // namespace DateTimeText
