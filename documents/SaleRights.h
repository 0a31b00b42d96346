#pragma once

#include <QString>

class Connection;

// The sale screen's menu id: its function buttons are the menus2 rows of this menu.
inline constexpr int kSaleMenuId = 1102;

// Whether the operator has the function button `funccode` of the form opened for
// `menuid`, exactly as that form builds its buttons: a menus2 row of the menu whose
// funccode matches (case included) and whose flag is 0, granted by rolelist2 for
// every operator but "001".
bool HasFuncRight(Connection& conn, const QString& operno, int menuid, const QString& funccode);
