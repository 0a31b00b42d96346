#pragma once

#include <QString>

// Chooses the node with this code in the tree picker (category, brand or type)
// that opens next, as the user would: the node selected, then OK. Call before
// the code that opens the picker.
void pickTreeNodeWhenShown(const QString& code);
