#include "PeriodEdit.h"

#include <QLocale>

PeriodEdit::PeriodEdit(End end, QWidget* parent)
    : QDateEdit(parent), m_time(end == End::Start ? QTime(0, 0, 0) : QTime(23, 59, 59))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumWidth(110);
}

QString shortDateText(const QDate& d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

QDate firstDayOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}
