#pragma once

class QListWidget;

// Lays the list's items out in `columns` equal columns, filled top to bottom and
// refitted whenever the list changes size.
void SetListColumns(QListWidget* list, int columns);
