#pragma once

// The retail payment kinds (sktype) as their dialog keeps them.

#include "core/Db.h"

#include <QString>

class RecordSet;

// Whether another kind than skno has the hotkey with the same modifier. A kind
// without a hotkey never clashes; an empty or null modifier is no modifier.
bool IsHotkeyUsed(Connection& conn, const QString& skno, const QString& shift, const QString& hotkey);

// The values a new kind starts with: in use ("停用" off), earning points, giving
// change, not built in, shown as a button, ordered 11, no points of its own.
// stopflag is set here because the row is written with every column, so the
// column's default would never apply.
void SkTypeNewRecord(RecordSet& rs);
