// Makes the delivered database from the embedded schema and configuration scripts.
//   mkdb [--if-missing] <path>
#include "core/DbSetup.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {
constexpr const char* kUsage =
    "usage: mkdb [--if-missing] <path>\n"
    "  makes a new shop database at <path>; an existing file is never touched\n"
    "  --if-missing  succeed quietly when <path> already exists\n";
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ifMissing = false;
    QStringList paths;
    bool optionsEnd = false;
    for (const QString& a : app.arguments().mid(1)) {
        // An argument is a path if it comes after "--", does not start with '-', or is a lone "-".
        // So a file named like an option can still be given after "--".
        if (optionsEnd || !a.startsWith(u'-') || a == QStringLiteral("-")) {
            paths << a;
        } else if (a == QStringLiteral("--")) {
            optionsEnd = true;
        } else if (a == QStringLiteral("--if-missing")) {
            ifMissing = true;
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            // A mistyped option must never become a database file named after it.
            std::fprintf(stderr, "mkdb: unknown option %s\n%s", qPrintable(a), kUsage);
            return 2;
        }
    }
    // No path or several paths is a usage error with exit code 2, the same code as an unknown
    // option.
    if (paths.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString path = paths.first();
    // The existence check comes before creation, so an existing file never reaches createDatabase.
    // With --if-missing that case exits 0 without output.
    if (QFileInfo::exists(path)) {
        if (ifMissing) {
            return 0;
        }
        std::fprintf(stderr, "mkdb: %s exists; not touched\n", qPrintable(path));
        return 1;
    }
    try {
        // A failure inside createDatabase is reported through errorText and exits 1, the same code
        // as an existing target.
        DbSetup::createDatabase(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
    return 0;
}
