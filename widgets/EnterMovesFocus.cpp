#include "EnterMovesFocus.h"

#include "PickEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EnterMovesFocus::EnterMovesFocus(QWidget* form) : QObject(form), m_form(form)
{
    // Seeing the keys through the application also covers controls the form
    // makes later.
    qApp->installEventFilter(this);
}

EnterMovesFocus::~EnterMovesFocus()
{
    qApp->removeEventFilter(this);
}

QWidget* EnterMovesFocus::nextControl(QWidget* form, QWidget* from)
{
    if (form == nullptr) {
        return nullptr;
    }
    QWidget* w = from != nullptr ? from : form;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (w == nullptr || w == from) {
            return nullptr;
        }
        if (w != form && form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr) {
            return w;
        }
    }
    return nullptr;
}

bool EnterMovesFocus::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress || m_form == nullptr || !obj->isWidgetType()) {
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(ev);
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
        (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* w = static_cast<QWidget*>(obj);
    if (w != m_form && !m_form->isAncestorOf(w)) {
        return false;
    }
    // The key is consumed here, so it never travels on to the parents; the one
    // left to a pick field is accepted by it.
    if (auto* pick = qobject_cast<PickEdit*>(w); pick != nullptr && pick->enterPicksWhenEmpty() &&
                                                 pick->text().isEmpty()) {
        return false;
    }
    if (QWidget* next = nextControl(m_form, w)) {
        next->setFocus(Qt::TabFocusReason);
    }
    return true;
}
