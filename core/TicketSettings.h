#pragma once

// The receipt settings of this workstation: section [Print] of jxct.ini and the
// header and footer texts "票头.txt" and "票尾.txt" beside the executable. The
// receipt printing reads them; the parameters form edits them.

#include <QString>
#include <QStringList>

// Section [Print] of jxct.ini, every value as the text stored there.
struct TicketSettings {
    QString Mode = QStringLiteral("0");      // "0": no receipt after a sale
    QString Ask = QStringLiteral("0");       // "1": ask before printing
    QString Printer = QStringLiteral("-1");  // index in the system's printer list, -1 the default
    QString Size = QStringLiteral("10");     // font size in points
    QString Preview = QStringLiteral("0");   // "1": preview, which prints on its button
    QString Temp = QStringLiteral("0");      // "1": two receipt lines per goods line
    QString Qian = QStringLiteral("0");      // "1": open the cash drawer when printing
};

// Reads [Print] of jxct.ini (through ReadIniStr, so uncached), missing keys at
// their defaults.
TicketSettings LoadTicketSettings();

// The receipt header and footer; a missing file is an empty list.
struct TicketTexts {
    QStringList header;
    QStringList footer;
};

QString TicketHeaderPath();  // "票头.txt" beside the executable
QString TicketFooterPath();  // "票尾.txt" beside the executable

// Reads "票头.txt" and "票尾.txt" beside the executable.
TicketTexts LoadTicketTexts();
