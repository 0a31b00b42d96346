/*
 * Sets up the period date pickers with their fixed time of day and a calendar popup, plus two
 * small date helpers.
 */
#include "PeriodEdit.h"

#include "core/DateTimeText.h"

PeriodEdit::PeriodEdit(End end, QWidget* parent)
    : QDateEdit(parent), m_time(end == End::Start ? QTime(0, 0, 0) : QTime(23, 59, 59))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumWidth(110);
}

QString shortDateText(const QDate& d)
{
    return DateTimeText::shortDate(d);
}

QDate firstDayOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}
