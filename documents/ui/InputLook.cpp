/*
 * Sets an input box's background to light blue while it has the focus, and otherwise to the
 * application's base colour.
 */
#include "InputLook.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

void setInputFocused(QWidget* box, bool focused)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, focused ? kInputFocusColor : QApplication::palette().color(QPalette::Base));
    box->setPalette(pal);
}
