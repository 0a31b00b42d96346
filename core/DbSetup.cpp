#include "DbSetup.h"

#include "Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("missing embedded script %1").arg(name));
    }
    return QString::fromUtf8(f.readAll());
}
}  // namespace

namespace DbSetup {

QString schemaScript()
{
    return readResource(QStringLiteral(":/db/schema.sql"));
}

QString configScript()
{
    return readResource(QStringLiteral(":/db/config.sql"));
}

void runScript(Connection& conn, const QString& script)
{
    // Drop comment lines, then split at ";" that ends a line.
    QStringList lines;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QStringLiteral("--"))) {
            lines << line;
        }
    }
    const QString text = lines.join(QLatin1Char('\n'));
    static const QRegularExpression sep(QStringLiteral(";[ \\t\\r]*(\\n|$)"));
    for (const QString& stmt : text.split(sep)) {
        const QString s = stmt.trimmed();
        if (!s.isEmpty()) {
            conn.exec(s);
        }
    }
}

void createDatabase(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists()) {
        throw DbError(QStringLiteral("数据库文件已存在 %1").arg(path));
    }
    if (!QDir().mkpath(fi.absolutePath())) {
        throw DbError(QStringLiteral("无法创建目录 %1").arg(fi.absolutePath()));
    }
    // Build in a temporary file beside the target, then rename: a half-made
    // database never carries the delivered name.
    const QString tmp = fi.absoluteFilePath() + QStringLiteral(".building");
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    {
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly)) {
            throw DbError(QStringLiteral("无法创建文件 %1").arg(tmp));
        }
    }
    try {
        Connection conn;
        conn.open(tmp);
        {
            Transaction tx(conn);
            runScript(conn, schemaScript());
            runScript(conn, configScript());
            tx.commit();
        }
        // Fold the log into the main file so the file alone is the database.
        conn.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        conn.close();
    } catch (...) {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-wal"));
        QFile::remove(tmp + QStringLiteral("-shm"));
        throw;
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!QFile::rename(tmp, fi.absoluteFilePath())) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("无法生成数据库文件 %1").arg(path));
    }
}

}  // namespace DbSetup
