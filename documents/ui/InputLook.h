#pragma once

#include <QColor>

class QWidget;

// The goods input boxes (sale screen, purchase receipt) turn light blue while
// they have the focus.
inline const QColor kInputFocusColor(0xA6, 0xCA, 0xF0);

// The box's background for the focus: light blue, or the window's base colour.
void setInputFocused(QWidget* box, bool focused);
