#pragma once

#include <QLocale>

class TdmMain;

// The locale the program formats dates with: the workstation's when it is a
// Chinese one, else Chinese (China), so no English month name or calendar shows
// up in a program that speaks Chinese everywhere else.
QLocale ProgramLocale(const QLocale& system);

// The data module's start: connect, then log in. False when the program must end
// (the failure has been shown, or the log-in was cancelled).
bool DataModuleCreate(TdmMain& dm);
