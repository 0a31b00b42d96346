/*
 * Drives modal dialogs and key input for tests: whenModal polls for a newly shown modal widget and
 * runs an action on it while the code under test sits in exec(), and showActive and sendKey
 * prepare windows and deliver keys synchronously.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

QWidget* activeModal()
{
    return QApplication::activeModalWidget();
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    // The modal already on top at call time is skipped, so only a dialog opened afterwards starts
    // the action; QPointer turns null if that widget is deleted.
    QWidget* before = QApplication::activeModalWidget();
    QPointer<QWidget> skip(before);
    auto timer = new QTimer;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto fn = std::make_shared<std::function<void(QWidget*)>>(std::move(action));
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, fn, skip, timeoutMs]() {
        QWidget* m = QApplication::activeModalWidget();
        if (m != nullptr && m != skip.data() && m->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // An exception, such as child() finding no widget, becomes a test failure and the
            // dialog is closed so its exec() returns.
            try {
                (*fn)(m);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "exception inside modal action: " << e.what();
                m->close();
            }
            return;
        }
        if (elapsed->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    timer->start();
}

void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    w->raise();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w, 1000);
}

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
