/*
 * Moves the focus on Enter for forms that pass their key presses here. It walks the focus chain
 * from the focused widget to the next widget that takes Tab focus, is visible and enabled, and
 * lies inside the form.
 */
#include "FormKeys.h"

#include <QKeyEvent>
#include <QWidget>

bool EnterToNextControl(QWidget* form, QKeyEvent* e)
{
    const int key = e->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
        (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    QWidget* focus = form->focusWidget();
    if (focus != nullptr) {
        // The next control of the form that can take the focus from the keyboard.
        QWidget* next = focus->nextInFocusChain();
        while (next != focus && next != nullptr &&
               (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(form) || !next->isEnabled() ||
                !form->isAncestorOf(next))) {
            next = next->nextInFocusChain();
        }
        if (next != nullptr && next != focus) {
            next->setFocus(Qt::TabFocusReason);
        }
    }
    // The key counts as handled even when nothing has focus or no other control qualifies.
    e->accept();
    return true;
}
