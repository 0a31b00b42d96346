/*
 * Gives the program's current time: the value stored by setNow while it is valid, otherwise the
 * system time cut to whole seconds.
 */
#include "Clock.h"

namespace {
QDateTime& fixedNow()
{
    static QDateTime dt;
    return dt;
}
}  // namespace

namespace Clock {

QDateTime now()
{
    if (fixedNow().isValid()) {
        return fixedNow();
    }
    QDateTime n = QDateTime::currentDateTime();
    // Stored times have whole seconds.
    n.setTime(QTime(n.time().hour(), n.time().minute(), n.time().second()));
    return n;
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime& fixed)
{
    fixedNow() = fixed;
}

}  // namespace Clock
