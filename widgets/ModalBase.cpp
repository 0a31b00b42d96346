/*
 * Gives dialogs the shared frame and font and, on each show the program itself triggers, freezes
 * their size and centres them on the available screen area.
 */
#include "ModalBase.h"

#include "InBase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

void centreFixedOnScreen(QWidget* w)
{
    // By the time a window is shown its size is settled (its own or the layout's).
    w->setFixedSize(w->size());
    // A window not yet on a screen falls back to the primary screen; with no screen at all it
    // keeps its position.
    QScreen* screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect avail = screen->availableGeometry();
    w->move(avail.left() + (avail.width() - w->frameGeometry().width()) / 2,
            avail.top() + (avail.height() - w->frameGeometry().height()) / 2);
}

TfrmModalBase::TfrmModalBase(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(formFont());
}

void TfrmModalBase::showEvent(QShowEvent* ev)
{
    // Spontaneous shows come from the window system and are skipped, so the dialog is not moved
    // back to the centre.
    if (!ev->spontaneous()) {
        centreFixedOnScreen(this);
    }
    QDialog::showEvent(ev);
}
