#pragma once

#include <QString>

// Column names of the bill tables that the bill logic reads and writes: the
// lines (djd and the held djd3) and the masters (djm, djm3).
inline const QString F_SPNO = QStringLiteral("spno");
inline const QString F_XH = QStringLiteral("xh");
inline const QString F_SL = QStringLiteral("sl");
inline const QString F_PRICE1 = QStringLiteral("price1");
inline const QString F_ZKD = QStringLiteral("zkd");
inline const QString F_PRICE = QStringLiteral("price");
inline const QString F_JE = QStringLiteral("je");
inline const QString F_OPERTYPE = QStringLiteral("opertype");
inline const QString F_MEMBERCODE = QStringLiteral("membercode");
inline const QString F_DJDATE = QStringLiteral("djdate");
