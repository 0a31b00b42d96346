/*
 * Loads the receipt settings from [Print] and the header and footer line files; each call reads
 * them anew, and nothing is cached here.
 */
#include "TicketSettings.h"

#include "AppPaths.h"
#include "GbkLines.h"
#include "MyFun.h"

TicketSettings LoadTicketSettings()
{
    const QString section = QStringLiteral("Print");
    TicketSettings s;
    // Each key is read with the struct's default as its fallback, so a missing key keeps that
    // default.
    s.Mode = ReadIniStr(section, QStringLiteral("Mode"), s.Mode);
    s.Ask = ReadIniStr(section, QStringLiteral("Ask"), s.Ask);
    s.Printer = ReadIniStr(section, QStringLiteral("Printer"), s.Printer);
    s.Size = ReadIniStr(section, QStringLiteral("Size"), s.Size);
    s.Preview = ReadIniStr(section, QStringLiteral("Preview"), s.Preview);
    s.Temp = ReadIniStr(section, QStringLiteral("Temp"), s.Temp);
    s.Qian = ReadIniStr(section, QStringLiteral("Qian"), s.Qian);
    return s;
}

QString TicketHeaderPath()
{
    return AppPaths::filePath(QStringLiteral("票头.txt"));
}

QString TicketFooterPath()
{
    return AppPaths::filePath(QStringLiteral("票尾.txt"));
}

TicketTexts LoadTicketTexts()
{
    TicketTexts t;
    t.header = ReadGbkLines(TicketHeaderPath());
    t.footer = ReadGbkLines(TicketFooterPath());
    return t;
}
