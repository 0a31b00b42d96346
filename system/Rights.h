#pragma once

// Operators' rights to the navigation items (rolelist) and to the function
// buttons of the forms that have them (rolelist2), as the rights page edits them.

#include <QList>
#include <QString>

class Connection;

// One item of the rights page's lists.
struct RightItem {
    int menuid = 0;
    int funcid = 0;       // function buttons only
    QString text;         // module->menu, or module->menu->button
    bool stored = false;  // the operator shown has the right in the database
};

struct OperatorChoice {
    QString operno;
    QString opername;
};

// Every operator but "001" (who needs no rights), by code.
QList<OperatorChoice> RightsOperators(Connection& conn);

// The navigation items in use (flag 0), by module and menu id, stored state off.
QList<RightItem> MenuRightItems(Connection& conn);
// The function buttons in use (flag 0), by menu id and function id, stored state off.
QList<RightItem> FuncRightItems(Connection& conn);

// Sets every item's stored state from the operator's rights: two queries.
void LoadOperatorRights(Connection& conn, const QString& operno, QList<RightItem>& menus,
                        QList<RightItem>& funcs);

// Writes, in one transaction, the rights whose tick differs from the stored
// state: a tick adds the row, an untick deletes it. A row already there or
// already gone is no error. Items not listed are never touched. The stored
// states are left as they were; the caller loads them again.
void SaveOperatorRights(Connection& conn, const QString& operno, const QList<RightItem>& menus,
                        const QList<bool>& menuTicks, const QList<RightItem>& funcs,
                        const QList<bool>& funcTicks);
