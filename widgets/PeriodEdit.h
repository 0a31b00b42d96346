#pragma once

#include <QDateEdit>
#include <QDateTime>
#include <QTime>

// A date picker of one end of a period, shown as "yyyy-MM-dd". It carries a
// fixed time of day, 00:00:00 at the start of a period and 23:59:59 at its end,
// which choosing another date keeps: a period covers whole days, the end day
// included.
class PeriodEdit : public QDateEdit {
    Q_OBJECT
public:
    enum class End { Start, Finish };

    explicit PeriodEdit(End end, QWidget* parent = nullptr);

    // The chosen date at the picker's time of day.
    QDateTime value() const { return QDateTime(date(), m_time); }
    QTime timeOfDay() const { return m_time; }

private:
    QTime m_time;
};

// A date as the workstation writes a short date (printed period lines).
QString shortDateText(const QDate& d);

// The first day of the date's month (periods that start with the month).
QDate firstDayOfMonth(const QDate& d);
