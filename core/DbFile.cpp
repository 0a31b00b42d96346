#include "DbFile.h"

#include "Db.h"
#include "DbSetup.h"
#include "SchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace DbFile {

namespace {

// Pages copied between two reports of a copy over the live database.
constexpr int kPagesPerStep = 512;

const QString kDamaged = QStringLiteral("备份文件中的数据库已损坏");

DbError failure(const QString& what, int rc)
{
    return DbError(what + QStringLiteral("：") + engineCodeText(rc));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The first column of every row of a statement.
QStringList column(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        throw failure(kDamaged, rc);
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    QStringList out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    if (rc != SQLITE_DONE) {
        throw failure(kDamaged, rc);
    }
    return out;
}

int pageSizeOf(sqlite3* db)
{
    return column(db, "pragma page_size").value(0).toInt();
}

// The page size of a new database of the program: SQLite's own.
int programPageSize()
{
    EngineHandle mem;
    if (sqlite3_open_v2(":memory:", &mem.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw DbError(QStringLiteral("内存不足"));
    }
    return pageSizeOf(mem.db);
}

Verdict damaged()
{
    return {Verdict::Kind::Damaged, QStringLiteral("数据库已损坏"), QStringLiteral("integrity")};
}

// How thoroughly a file is checked for damage. A file from outside gets the
// whole check, every index against its table. The live database before a
// backup gets the check of its pages and records only: the whole check takes
// about a minute on the file of a shop after five years (the quick one, four
// seconds), and a backup that stood still that long would be a backup not
// made.
enum class DamageCheck { Whole, Quick };

// The restore's one check of a database file, whichever file it is run on.
Verdict check(sqlite3* db, int pageSize, DamageCheck damage = DamageCheck::Whole)
{
    QStringList integrity;
    try {
        integrity = column(db, damage == DamageCheck::Whole ? "pragma integrity_check" : "pragma quick_check");
    } catch (const DbError&) {
        return damaged();
    }
    if (integrity != QStringList{QStringLiteral("ok")}) {
        return damaged();
    }
    const SchemaCheck::Result schema = SchemaCheck::compare(db);
    if (schema.verdict == SchemaCheck::Verdict::Foreign) {
        return {Verdict::Kind::Foreign, schema.reason, schema.difference};
    }
    const int have = pageSizeOf(db);
    if (have != pageSize) {
        return {Verdict::Kind::Foreign,
                QStringLiteral("数据页大小为 %1 字节，应为 %2 字节").arg(have).arg(pageSize),
                QStringLiteral("page size %1").arg(have)};
    }
    return {};
}

}  // namespace

// ---- the connection's database

Image::Image(Connection& conn)
{
    m_data = sqlite3_serialize(nativeHandle(conn), "main", &m_size, 0);
    if (m_data == nullptr) {
        m_size = 0;
    }
}

Image::~Image()
{
    sqlite3_free(m_data);
}

void copyTo(Connection& conn, const QString& path, bool durable)
{
    sqlite3* live = nativeHandle(conn);
    EngineHandle dest;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &dest.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        throw failure(QStringLiteral("无法建立文件 %1").arg(native(path)), opened);
    }
    if (!durable) {
        sqlite3_exec(dest.db, "pragma synchronous=off", nullptr, nullptr, nullptr);
    }
    sqlite3_backup* bk = sqlite3_backup_init(dest.db, "main", live, "main");
    if (bk == nullptr) {
        throw failure(QStringLiteral("复制数据失败"), sqlite3_errcode(dest.db));
    }
    // All pages in one step: one read transaction.
    const int rc = sqlite3_backup_step(bk, -1);
    const int finished = sqlite3_backup_finish(bk);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        throw failure(QStringLiteral("复制数据失败"), rc != SQLITE_DONE ? rc : finished);
    }
}

void requireWritable(Connection& conn)
{
    sqlite3* live = nativeHandle(conn);
    int rc = sqlite3_exec(live, "begin immediate", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(live, "commit", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(live) == 0) {
            sqlite3_exec(live, "rollback", nullptr, nullptr, nullptr);
        }
        throw DbError(engineCodeText(rc));
    }
}

int pageSize(Connection& conn)
{
    return pageSizeOf(nativeHandle(conn));
}

Verdict checkLive(Connection& conn)
{
    return check(nativeHandle(conn), programPageSize(), DamageCheck::Quick);
}

// ---- a database file from outside

Outside::Outside(const QString& path) : m_path(path)
{
    open();
}

Outside::~Outside()
{
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
    }
}

void Outside::open()
{
    const int rc =
        sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        throw failure(kDamaged, rc);
    }
    // Its schema may not change the program's view of SQLite's own tables, nor
    // run functions it names.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

Verdict Outside::check(int pageSize)
{
    return DbFile::check(m_db, pageSize);
}

void Outside::makeProgramOwn()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    {
        Connection c;
        c.open(m_path);
        Transaction tx(c);
        DbSetup::dropSchemaAdditions(c);
        DbSetup::ensureSchemaAdditions(c);
        tx.commit();
        c.close();
    }
    open();
    SchemaCheck::bringUpToDate(m_db);
}

qint64 Outside::size()
{
    return column(m_db, "pragma page_count").value(0).toLongLong() * pageSizeOf(m_db);
}

void Outside::copyOver(Connection& live, const std::function<void(int done, int total)>& progress)
{
    sqlite3* to = nativeHandle(live);
    m_wroteLive = false;
    sqlite3_backup* bk = sqlite3_backup_init(to, "main", m_db, "main");
    if (bk == nullptr) {
        throw failure(QStringLiteral("复制数据失败"), sqlite3_errcode(to));
    }
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> guard(bk, sqlite3_backup_finish);
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(bk, kPagesPerStep);
        // Busy: another workstation holds the database, nothing was written.
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            m_wroteLive = true;
        }
        if (rc != SQLITE_OK) {
            break;
        }
        if (progress) {
            const int total = sqlite3_backup_pagecount(bk);
            progress(total - sqlite3_backup_remaining(bk), total);
        }
    }
    if (rc != SQLITE_DONE) {
        throw failure(QStringLiteral("复制数据失败"), rc);
    }
    const int finished = sqlite3_backup_finish(guard.release());
    if (finished != SQLITE_OK) {
        throw failure(QStringLiteral("复制数据失败"), finished);
    }
}

}  // namespace DbFile
