/*
 * Resolves the program's folder and the files beneath it. A folder set with setProgramDir comes
 * first, then the running application's executable folder, then the current directory. The chosen
 * folder is kept in one function-local static that every call shares.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
}  // namespace

namespace AppPaths {

QString programDir()
{
    if (!overrideDir().isEmpty()) {
        return overrideDir();
    }
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

void setProgramDir(const QString& dir)
{
    QString d = dir;
    // Trailing slashes and backslashes are stripped so that filePath never doubles a separator,
    // but a lone "/" is kept. For example, "C:/app//" becomes "C:/app".
    while (d.size() > 1 && (d.endsWith('/') || d.endsWith('\\'))) {
        d.chop(1);
    }
    overrideDir() = d;
}

QString filePath(const QString& name)
{
    return programDir() + QLatin1Char('/') + name;
}

QString databasePath()
{
    return filePath(QStringLiteral("data/tarvex.mdb"));
}

QString iniPath()
{
    return filePath(QStringLiteral("jxct.ini"));
}

}  // namespace AppPaths
