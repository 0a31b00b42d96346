#pragma once

#include <QString>

// What one button of a function or payment button list stands for: the function
// (or payment kind) it runs, its caption and its hotkey.
struct TFuncItemObject {
    QString code;     // menus2.funccode, or sktype.skno in the checkout
    QString caption;  // menus2.funcname, or sktype.skname in the checkout
    int vkey = 0;     // virtual-key code of the hotkey (0: none)
    int shift = -1;   // modifier of the hotkey: 0 Shift, 1 Alt, 2 Ctrl, -1 none
    QString jfflag;   // sktype.jfflag in the checkout
    QString zlflag;   // sktype.zlflag in the checkout
};
