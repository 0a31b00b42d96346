#pragma once

// The shop's and this workstation's settings as the parameters form edits them:
// the shop name (params "DW"), the receipt printing ([Print] of jxct.ini and the
// header and footer texts) and the goods code and barcode rules (codes2).

#include "core/DbProc.h"

#include <QString>
#include <QStringList>

class Connection;

// The token combos of a code rule show, in item order: "空白" (the empty token),
// "款号" MODAL, "颜色" COLOR, "尺码" SIZE.
QStringList CodeTokenNames();
// The item of a stored token, letter case ignored as when codes are composed;
// an unknown token is item 0.
int CodeTokenIndex(const QString& token);
// The token stored for an item; "" for item 0 or an index outside the list.
QString CodeTokenOf(int index);

// The most digits the receipt's font size and a code rule's width take: the
// form's boxes stop there and the save refuses more.
inline constexpr int kFontSizeDigits = 3;
inline constexpr int kCodeWidthDigits = 2;

// One code rule as the form holds it.
struct CodeRuleEdit {
    int codetype = 0;  // 0 composed, 1 typed by hand, 2 automatic; any other checks nothing
    QString width;     // the width box's text; empty saves 6
    CodeParts parts;   // f1..f7: literal texts and tokens
};

// Everything the parameters form shows, read completely before it shows.
struct ParamsData {
    QString dw;
    int mode = 0;  // index of the checked receipt mode, -1 none
    QString size = QStringLiteral("10");
    bool ask = false;
    bool preview = false;
    bool qian = false;
    int temp = 0;      // index of the receipt layout, -1 none
    int printer = -1;  // index in the printer list, -1 none (the default printer)
    QStringList header{QStringLiteral("xx单位"), QStringLiteral("欢迎光临")};
    QStringList footer{QStringLiteral("***谢谢惠顾***")};
    CodeRuleEdit spno;
    CodeRuleEdit barcode;
};

// Reads every setting. A Mode, Temp or Printer that is not an integer raises
// ConvertError before anything is shown.
ParamsData LoadParams(Connection& conn);

// Writes the shop name, [Print], the header and footer texts and the two code
// rules, in this order. A size or a code width that is not a whole number of
// at most the digits the form's boxes take (three, two; an empty width saves
// 6) is refused (Refused) before anything is written; any later failure
// leaves the steps before it written. Control characters of the shop name and
// of a rule's literal parts are dropped.
void SaveParams(Connection& conn, const ParamsData& data);

// The codetype and width a rule is saved with.
int CodeTypeToSave(int codetype);
int CodeWidthToSave(const QString& width);
