/*
 * Installs Qt's own Chinese translations and routes failure reports to the prompter when the
 * application object is built. It also catches any exception that escapes an event handler in
 * notify and turns it into one error message through HandleUncaughtError.
 */
#include "ShopApplication.h"

#include "Prompter.h"
#include "core/DbError.h"
#include "core/MainDM.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

ShopApplication::ShopApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs and buttons speak Chinese like the rest of the program.
    auto* qtTexts = new QTranslator(this);
    // Looks for the Chinese qtbase file in Qt's translations folder; when none is found, Qt's
    // texts stay untranslated and nothing fails.
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(qtTexts);
    }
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
    // Reached only after an exception, so the event counts as unhandled.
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
    // Aborted errors end silently, with no message.
    if (dynamic_cast<const Aborted*>(&e) != nullptr) {
        return;
    }
    HandleUncaughtError(errorText(e));
}
