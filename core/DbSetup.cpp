#include "DbSetup.h"

#include "Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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

QStringList statementsOf(const QString& script)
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
    QStringList out;
    for (const QString& stmt : text.split(sep)) {
        const QString s = stmt.trimmed();
        if (!s.isEmpty()) {
            out << s;
        }
    }
    return out;
}

void runScript(Connection& conn, const QString& script)
{
    for (const QString& s : statementsOf(script)) {
        conn.exec(s);
    }
}

QStringList schemaAdditions()
{
    return {QStringLiteral("kjqyem"),       QStringLiteral("kjqyed"),       QStringLiteral("kjqye_djm_bi"),
            QStringLiteral("kjqye_djm_bu"), QStringLiteral("kjqye_djm_bd"), QStringLiteral("kjqye_djd_bi"),
            QStringLiteral("kjqye_djd_bu"), QStringLiteral("kjqye_djd_bp"), QStringLiteral("kjqye_djd_bd")};
}

namespace {

struct Addition {
    QString name;
    QString type;  // table, index or trigger
    QString sql;   // as the schema script makes it, and as sqlite_master then keeps it
};

const QList<Addition>& additions()
{
    static const QList<Addition> fromScript = [] {
        static const QRegularExpression create(
            QStringLiteral("^create\\s+(?:unique\\s+)?(table|index|trigger)\\s+(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        const QStringList names = schemaAdditions();
        QList<Addition> out;
        for (const QString& stmt : statementsOf(schemaScript())) {
            const QRegularExpressionMatch m = create.match(stmt);
            if (m.hasMatch() && names.contains(m.captured(2))) {
                out.append({m.captured(2), m.captured(1).toLower(), stmt});
            }
        }
        if (out.size() != names.size()) {
            throw DbError(QStringLiteral("schema script lacks an addition"));
        }
        return out;
    }();
    return fromScript;
}

// A create statement as SQLite keeps it: its leading keywords in capitals and
// single spaces between them and the name; the rest as written.
QString asKept(const QString& sql)
{
    static const QRegularExpression head(QStringLiteral("^create\\s+(unique\\s+)?(table|index|trigger)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) {
        return sql;
    }
    return (QStringLiteral("create ") + m.captured(1).simplified() + (m.captured(1).isEmpty() ? "" : " ") +
            m.captured(2) + QLatin1Char(' '))
               .toUpper() +
           sql.mid(m.capturedEnd());
}

// The additions that are missing or differ from the schema.
QList<Addition> outOfDate(Connection& conn)
{
    QList<Addition> out;
    for (const Addition& a : additions()) {
        const QVariant stored =
            conn.scalar(QStringLiteral("select sql from sqlite_master where name = :n"), {{QStringLiteral(":n"), a.name}});
        if (stored.toString() != asKept(a.sql)) {
            out.append(a);
        }
    }
    return out;
}

// Every addition there is, dropped: triggers first, then the tables they
// write. An object of an addition's name is dropped as what it is (a tool may
// have made a view of that name); names come from the fixed list, kinds from
// the fixed words below.
void dropAdditions(Connection& conn)
{
    QList<Addition> all = additions();
    std::stable_sort(all.begin(), all.end(), [](const Addition& a, const Addition& b) {
        return a.type == QStringLiteral("trigger") && b.type != QStringLiteral("trigger");
    });
    for (const Addition& a : all) {
        const QString kind =
            conn.scalar(QStringLiteral("select type from sqlite_master where name = :n collate nocase"),
                        {{QStringLiteral(":n"), a.name}})
                .toString();
        for (const char* k : {"table", "view", "index", "trigger"}) {
            if (kind == QLatin1String(k)) {
                conn.exec(QStringLiteral("drop %1 if exists %2").arg(QLatin1String(k), a.name));
            }
        }
    }
}

// All of them made again, empty. What the tables kept was kept while part of
// the additions was missing or not as made here (a trigger dropped by a
// database tool), so none of it can be trusted: a table that is still there
// is dropped with the rest, never kept beside a trigger made anew.
void makeAdditions(Connection& conn)
{
    dropAdditions(conn);
    // Tables first, in the script's order, so the triggers find them.
    for (const Addition& a : additions()) {
        conn.exec(a.sql);
    }
}

}  // namespace

void dropSchemaAdditions(Connection& conn)
{
    if (conn.inTransaction()) {
        dropAdditions(conn);
        return;
    }
    Transaction tx(conn);
    dropAdditions(conn);
    tx.commit();
}

bool hasSchemaAdditions(Connection& conn)
{
    return outOfDate(conn).isEmpty();
}

void ensureSchemaAdditions(Connection& conn)
{
    if (hasSchemaAdditions(conn)) {
        return;
    }
    if (conn.inTransaction()) {
        makeAdditions(conn);
        return;
    }
    Transaction tx(conn);
    // Looked at again under the write lock: another workstation may have made
    // them meanwhile.
    if (!hasSchemaAdditions(conn)) {
        makeAdditions(conn);
    }
    tx.commit();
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
