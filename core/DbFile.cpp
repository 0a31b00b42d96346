#include "DbFile.h"

#include "Db.h"
#include "DbSetup.h"
#include "SchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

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

// What the check for damage says of a file with none.
const QStringList kWhole{QStringLiteral("ok")};

// What the check for damage says of the file, one fault a line; nothing when
// the check cannot read its way through the file at all.
std::optional<QStringList> damageFound(sqlite3* db, DamageCheck damage)
{
    try {
        return column(db, damage == DamageCheck::Whole ? "pragma integrity_check" : "pragma quick_check");
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// Whether every fault found is one of an index of the program that does not
// hold what its table does: an entry missing or one too many, a key twice in
// a unique index. Each names its index. Anything else it says (a damaged
// page or record, a row that breaks its table's rules, a page lost or used
// twice) is damage to the data.
bool onlyIndexesDamaged(const QStringList& faults)
{
    static const QRegularExpression indexFault(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:row [0-9]+ missing from index|wrong # of entries in index|non-unique entry in UNIQUE index) "
        "([A-Za-z0-9_]+)")));
    const QStringList program = SchemaCheck::programIndexes();
    return !faults.isEmpty() && std::all_of(faults.cbegin(), faults.cend(), [&](const QString& fault) {
        const QRegularExpressionMatch m = indexFault.match(fault);
        return m.hasMatch() && program.contains(m.captured(1), Qt::CaseInsensitive);
    });
}

// Makes every index of the program's schema the file has again from its
// table, in one transaction. False when the table's rows do not make it: a
// key twice in a unique index, or damage that shows only now.
bool rebuildIndexes(sqlite3* db)
{
    QSet<QString> have;
    for (const QString& name : column(db, "select name from sqlite_master where type = 'index'")) {
        have.insert(name.toLower());
    }
    const auto run = [db](const QByteArray& sql) {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    };
    int rc = run("begin immediate");
    // Names come from the program's own schema, never from the file.
    for (const QString& name : SchemaCheck::programIndexes()) {
        if (rc != SQLITE_OK) {
            break;
        }
        if (have.contains(name.toLower())) {
            rc = run(QByteArrayLiteral("reindex main.\"") + name.toUtf8() + QByteArrayLiteral("\""));
        }
    }
    if (rc == SQLITE_OK) {
        rc = run("commit");
    }
    if (rc == SQLITE_OK) {
        return true;
    }
    if (sqlite3_get_autocommit(db) == 0) {
        run("rollback");
    }
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return false;
    default:
        throw failure(QStringLiteral("重建索引失败"), rc);
    }
}

// Whether the schema is the program's, and its pages of the size wanted.
Verdict ofProgram(sqlite3* db, int pageSize)
{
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

// The restore's one check of a database file, whichever file it is run on.
Verdict check(sqlite3* db, int pageSize, DamageCheck damage)
{
    const std::optional<QStringList> faults = damageFound(db, damage);
    if (!faults || *faults != kWhole) {
        return damaged();
    }
    return ofProgram(db, pageSize);
}

// The WAL's layout: its header, a frame's header before each page, and its
// index (-shm) in blocks that each map this many frames, the first block
// fewer for the index's own header.
constexpr qint64 kWalHeader = 32;
constexpr qint64 kWalFrameHeader = 24;
constexpr qint64 kWalIndexBlock = 32 * 1024;
constexpr qint64 kWalIndexFrames = 4096;
constexpr qint64 kWalIndexHeaderFrames = 34;

qint64 walIndexBytes(qint64 frames)
{
    return kWalIndexBlock * ((frames + kWalIndexHeaderFrames + kWalIndexFrames - 1) / kWalIndexFrames);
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

qint64 copyOverSpace(Connection& live, qint64 sourceBytes)
{
    const QString path = live.path();
    const qint64 page = pageSize(live);
    const qint64 pages = (sourceBytes + page - 1) / page;
    const qint64 frame = kWalFrameHeader + page;
    const qint64 wal = QFileInfo(path + QStringLiteral("-wal")).size();
    const qint64 index = QFileInfo(path + QStringLiteral("-shm")).size();
    const qint64 file = QFileInfo(path).size();
    // The copy's frames may follow those the WAL holds now, or start it
    // again; its index then maps them all.
    const qint64 framesNow = wal > kWalHeader ? (wal - kWalHeader) / frame : 0;
    return kWalHeader + pages * frame + qMax<qint64>(0, walIndexBytes(framesNow + pages) - index) +
           qMax<qint64>(0, pages * page - file);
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
    const std::optional<QStringList> faults = damageFound(m_db, DamageCheck::Whole);
    if (faults && *faults == kWhole) {
        return ofProgram(m_db, pageSize);
    }
    if (!faults || !onlyIndexesDamaged(*faults)) {
        return damaged();
    }
    // The file's indexes are the program's only once its schema is: nothing
    // of it is written before.
    const Verdict verdict = ofProgram(m_db, pageSize);
    if (!verdict.taken() || !rebuildIndexes(m_db)) {
        return damaged();
    }
    const std::optional<QStringList> left = damageFound(m_db, DamageCheck::Whole);
    if (!left || *left != kWhole) {
        return damaged();
    }
    return verdict;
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
