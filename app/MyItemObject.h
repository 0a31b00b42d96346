#pragma once

#include <QString>

// One item of the navigation bar, read from its menus row.
struct TMyItemObject {
    int menuid = 0;
    QString menuname;   // the item's caption and the caption of its page
    QString classname;  // a registered form class, or the name of a special action
    QString showtype;   // "IN" a page of the pager, "MD" a modal dialog
    int imageindex = 0;
    QString menutype;  // "T": a special action chosen by classname
};
