// Makes the delivered database from the embedded schema and configuration scripts.
//   mkdb [--if-missing] <path>
#include "core/DbSetup.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mkdb [--if-missing] <path>\n");
        return 2;
    }
    const QString path = args.first();
    if (QFileInfo::exists(path)) {
        if (ifMissing) {
            return 0;
        }
        std::fprintf(stderr, "mkdb: %s exists; not touched\n", qPrintable(path));
        return 1;
    }
    try {
        DbSetup::createDatabase(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
    return 0;
}
