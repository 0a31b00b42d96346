#pragma once

#include <QWidget>

#include <functional>

// Acts inside a modal dialog's exec() loop: once a modal widget (other than
// `except`) is active, `action` runs with it. Call before the code that opens the
// dialog. If no dialog shows within the timeout, the test fails and any modal
// widget that appeared later is closed so the test cannot hang.
void whenModal(std::function<void(QWidget* dialog)> action, int timeoutMs = 5000);

// The modal widget now on top, or nullptr.
QWidget* activeModal();

// Finds a child by objectName and type; fails the test when it is missing.
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    if (w == nullptr) {
        throw std::runtime_error(("no child " + name).toStdString());
    }
    return w;
}

// Shows a window and waits until it is exposed and active (F-keys and focus need it).
void showActive(QWidget* w);

// Sends a key press + release to a widget.
void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
