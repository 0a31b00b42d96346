#include "ShopApplication.h"

#include "Prompter.h"
#include "core/DbError.h"
#include "core/MainDM.h"

ShopApplication::ShopApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setFailureReporter([](const QString& caption, const QString& text) {
        prompter().message(MsgIcon::Error, caption, text);
    });
}

bool ShopApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    } catch (...) {
        HandleUncaughtError(QStringLiteral("未知错误"));
    }
    return false;
}

void HandleUncaughtError(const QString& text)
{
    if (text.contains(QStringLiteral("gdi"))) {
        return;
    }
    prompter().message(MsgIcon::Error, QStringLiteral("错误"), text);
}

void HandleUncaughtError(const std::exception& e)
{
    if (dynamic_cast<const Aborted*>(&e) != nullptr) {
        return;
    }
    HandleUncaughtError(errorText(e));
}
