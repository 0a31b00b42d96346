#pragma once

#include <QApplication>

#include <exception>

// The application object. An exception that no form caught is shown once, under
// "错误", and the program goes on (texts containing "gdi" stay silent).
class ShopApplication : public QApplication {
    Q_OBJECT
public:
    ShopApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the application-wide handler does with an error that reached it.
void HandleUncaughtError(const QString& text);
void HandleUncaughtError(const std::exception& e);
