#pragma once

#include <QString>

struct TMyItemObject;
class QWidget;

// Navigation items whose menutype is "T" do not open a form by themselves: the
// class name chooses an action. A name without an action does nothing.
void RunSpecialItem(const TMyItemObject& item);

// A new purchase receipt / stock count on its page (the page of that caption
// is only shown again when it is open already).
void OpenDjCg(int menuid, const QString& caption);
void OpenDjPd(int menuid, const QString& caption);

// Adds the missing stock balance rows and recomputes the balance's movement
// columns from all documents.
void StockTidyUp();
