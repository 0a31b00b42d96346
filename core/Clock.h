#pragma once

#include <QDateTime>

// "Now" for the program; tests set it.
namespace Clock {

QDateTime now();
QDate today();
void setNow(const QDateTime& fixed);  // an invalid value restores the real clock

}  // namespace Clock
