#pragma once

#include <QString>

// What one button of a button list stands for: a function of the sale screen
// (from menus2) or a payment kind of the checkout (from sktype).
struct TFuncItemObject {
    QString code;     // funccode, or skno
    QString caption;  // funcname, or skname
    int vkey = 0;     // virtual-key code of the hotkey (KeyNameToVK), 0 for none
    int shift = 0;    // hotkey modifier: 0 Shift, 1 Alt, 2 Ctrl, -1 none (only the checkout sets it)
    QString jfflag;   // payment kinds only: "T" earns no member points
    QString zlflag;   // payment kinds only: "T" gives no change
};
