#include "BackupRestore.h"

#include "core/Db.h"
#include "core/DbSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <zip.h>

#include <exception>
#include <memory>

namespace {

// Shares of the progress bar taken by the steps of a restore.
constexpr int kExtractEnd = 35;
constexpr int kCheckEnd = 55;
constexpr int kKeepEnd = 70;
// Pages copied between two reports of the restore's copy.
constexpr int kPagesPerStep = 512;
constexpr zip_uint32_t kDeflateLevel = 1;

void report(const ArchiveProgress& progress, int percent)
{
    if (progress) {
        progress(percent);
    }
}

QString dataFolder(const Connection& conn)
{
    if (!conn.isOpen()) {
        throw ArchiveError(QStringLiteral("数据库未连接"));
    }
    return QFileInfo(conn.path()).absolutePath();
}

// An empty file of a new name in the folder, removed again when it goes.
std::unique_ptr<QTemporaryFile> emptyTempFile(const QString& folder, const QString& stem)
{
    auto f = std::make_unique<QTemporaryFile>(folder + QLatin1Char('/') + stem + QStringLiteral("_XXXXXX.tmp"));
    if (!f->open()) {
        throw ArchiveError(QStringLiteral("无法在 %1 中建立临时文件").arg(QDir::toNativeSeparators(folder)));
    }
    f->close();
    return f;
}

void removeSideFiles(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

// ---- zip writing

struct ZipWriteState {
    const ArchiveProgress* progress = nullptr;
    std::exception_ptr error;
};

void onZipProgress(zip_t*, double done, void* ud)
{
    auto* s = static_cast<ZipWriteState*>(ud);
    // The end is reported once the archive is in place, outside libzip.
    if (s->error || s->progress == nullptr || !*s->progress || done >= 1.0) {
        return;
    }
    try {
        // The snapshot took the first fifth.
        (*s->progress)(20 + static_cast<int>(done * 80));
    } catch (...) {
        // An exception must not cross libzip's C frames: it stops the archive
        // through the cancel callback and is thrown again afterwards.
        s->error = std::current_exception();
    }
}

int onZipCancel(zip_t*, void* ud)
{
    return static_cast<ZipWriteState*>(ud)->error ? 1 : 0;
}

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// ---- sqlite handles

struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle()
    {
        if (db != nullptr) {
            sqlite3_close_v2(db);
        }
    }
};

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

sqlite3* liveHandle(Connection& conn)
{
    try {
        return nativeHandle(conn);
    } catch (const DbError&) {
        throw ArchiveError(QStringLiteral("数据库未连接"));
    }
}

// Copies the pages of the connection's database into a new or empty file, in
// one read transaction: a consistent snapshot, whatever other workstations
// commit meanwhile. A durable copy is synced to disk; a temporary one is not.
void snapshotInto(Connection& conn, const QString& path, bool durable)
{
    if (conn.inTransaction()) {
        throw ArchiveError(QStringLiteral("有未完成的事务"));
    }
    sqlite3* live = liveHandle(conn);
    SqliteHandle dest;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        throw ArchiveError(sqliteError(dest.db));
    }
    if (!durable) {
        sqlite3_exec(dest.db, "pragma synchronous=off", nullptr, nullptr, nullptr);
    }
    sqlite3_backup* bk = sqlite3_backup_init(dest.db, "main", live, "main");
    if (bk == nullptr) {
        throw ArchiveError(sqliteError(dest.db));
    }
    // All pages in one step: the source stays in one read transaction.
    const int rc = sqlite3_backup_step(bk, -1);
    const int finished = sqlite3_backup_finish(bk);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        throw ArchiveError(QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished)));
    }
}

// The text columns of a statement's rows, the first column of each.
QStringList column(sqlite3* db, const char* sql, const QString& bound = QString())
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        throw ArchiveError(sqliteError(db));
    }
    const QByteArray arg = bound.toUtf8();
    if (!bound.isNull()) {
        sqlite3_bind_text(st, 1, arg.constData(), static_cast<int>(arg.size()), SQLITE_STATIC);
    }
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        throw ArchiveError(sqliteError(db));
    }
    return out;
}

// Tables of a database, its full-text index included but not the index's own
// storage tables nor SQLite's.
QStringList tables(sqlite3* db)
{
    return column(db, "select name from sqlite_master where type='table' "
                      "and name not like 'sqlite\\_%' escape '\\' "
                      "and name not like 'goods\\_fts\\_%' escape '\\' order by name");
}

QStringList columnsOf(sqlite3* db, const QString& table)
{
    QStringList cols = column(db, "select name from pragma_table_info(?1) order by cid", table);
    for (QString& c : cols) {
        c = c.toLower();
    }
    return cols;
}

// The database in the file is intact and has every table and column of the
// program's schema; ArchiveError says what is wrong.
void checkRestorable(sqlite3* db)
{
    QStringList result;
    try {
        result = column(db, "pragma integrity_check");
    } catch (const ArchiveError& e) {
        throw ArchiveError(QStringLiteral("备份文件中的数据库已损坏：") + e.reason());
    }
    if (result != QStringList{QStringLiteral("ok")}) {
        throw ArchiveError(QStringLiteral("备份文件中的数据库已损坏：") + result.value(0));
    }
    SqliteHandle schema;
    if (sqlite3_open_v2(":memory:", &schema.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw ArchiveError(QStringLiteral("内存不足"));
    }
    const QByteArray script = DbSetup::schemaScript().toUtf8();
    char* err = nullptr;
    if (sqlite3_exec(schema.db, script.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err);
        sqlite3_free(err);
        throw ArchiveError(text);
    }
    const QStringList have = tables(db);
    for (const QString& t : tables(schema.db)) {
        if (!have.contains(t, Qt::CaseInsensitive)) {
            throw ArchiveError(QStringLiteral("备份文件中的数据库缺少表 %1").arg(t));
        }
        if (columnsOf(db, t) != columnsOf(schema.db, t)) {
            throw ArchiveError(QStringLiteral("备份文件中的数据库表 %1 的字段与本系统不符").arg(t));
        }
    }
}

// Extracts the archive's one entry "tarvex.mdb" into the file; refuses any other
// archive. The entry's name is only compared, never used as a path.
void extractEntry(const QString& archivePath, const QString& target, const ArchiveProgress& progress)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (za == nullptr) {
        throw ArchiveError(QStringLiteral("不是有效的备份文件：") + zipErrorText(code));
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, zip_discard);
    const QString wrongContent = QStringLiteral("备份文件中应只有一个文件 %1").arg(kArchiveEntry);
    if (zip_get_num_entries(za, 0) != 1) {
        throw ArchiveError(wrongContent);
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, 0, ZIP_FL_ENC_GUESS, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0 ||
        QString::fromUtf8(st.name) != kArchiveEntry) {
        throw ArchiveError(wrongContent);
    }
    const double total = (st.valid & ZIP_STAT_SIZE) != 0 && st.size > 0 ? static_cast<double>(st.size) : 1.0;

    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    if (zf == nullptr) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + QString::fromUtf8(zip_strerror(za)));
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zf, zip_fclose);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ArchiveError(QStringLiteral("无法写入临时文件 %1").arg(QDir::toNativeSeparators(target)));
    }
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf.data(), static_cast<zip_uint64_t>(buf.size()));
        if (n < 0) {
            // A bad checksum shows only here, once the whole entry was read.
            throw ArchiveError(QStringLiteral("备份文件已损坏：") + QString::fromUtf8(zip_file_strerror(zf)));
        }
        if (n == 0) {
            break;
        }
        if (out.write(buf.constData(), n) != n) {
            throw ArchiveError(QStringLiteral("无法写入临时文件 %1").arg(QDir::toNativeSeparators(target)));
        }
        done += n;
        report(progress, static_cast<int>(kExtractEnd * qMin(1.0, static_cast<double>(done) / total)));
    }
    if (!out.flush()) {
        throw ArchiveError(QStringLiteral("无法写入临时文件 %1").arg(QDir::toNativeSeparators(target)));
    }
    out.close();
    const int closed = zip_fclose(file.release());
    if (closed != 0) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipErrorText(closed));
    }
}

// Copies the source database over the open one in one write transaction; a
// failure or an exception from the progress report rolls it back.
void copyInto(sqlite3* live, sqlite3* source, const ArchiveProgress& progress)
{
    sqlite3_backup* bk = sqlite3_backup_init(live, "main", source, "main");
    if (bk == nullptr) {
        throw ArchiveError(QStringLiteral("复制数据失败：") + sqliteError(live));
    }
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> guard(bk, sqlite3_backup_finish);
    int rc;
    while ((rc = sqlite3_backup_step(bk, kPagesPerStep)) == SQLITE_OK) {
        const int total = sqlite3_backup_pagecount(bk);
        const int left = sqlite3_backup_remaining(bk);
        if (total > 0) {
            report(progress, kKeepEnd + (100 - kKeepEnd - 1) * (total - left) / total);
        }
    }
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        throw ArchiveError(QStringLiteral("复制数据失败：") + why);
    }
    const int finished = sqlite3_backup_finish(guard.release());
    if (finished != SQLITE_OK) {
        throw ArchiveError(QStringLiteral("复制数据失败：") + QString::fromUtf8(sqlite3_errstr(finished)));
    }
}

}  // namespace

QString BackupFileName(const QDateTime& at)
{
    return QStringLiteral("jxc_ls_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".bak");
}

void BackupDatabase(Connection& conn, const QString& archivePath, const ArchiveProgress& progress,
                    qint64 memoryLimit)
{
    report(progress, 0);
    const QString folder = dataFolder(conn);
    if (conn.inTransaction()) {
        throw ArchiveError(QStringLiteral("有未完成的事务"));
    }
    // The snapshot: in memory when the database is small enough, else in a
    // temporary file beside it.
    std::unique_ptr<unsigned char, void (*)(void*)> image(nullptr, sqlite3_free);
    sqlite3_int64 imageSize = 0;
    std::unique_ptr<QTemporaryFile> snapshot;
    const qint64 dbSize = conn.scalar(QStringLiteral("pragma page_count")).toLongLong() *
                          conn.scalar(QStringLiteral("pragma page_size")).toLongLong();
    if (dbSize <= memoryLimit) {
        image.reset(sqlite3_serialize(liveHandle(conn), "main", &imageSize, 0));
    }
    if (!image) {
        snapshot = emptyTempFile(folder, QStringLiteral("tarvex_snapshot"));
        snapshotInto(conn, snapshot->fileName(), false);
    }
    report(progress, 20);

    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (za == nullptr) {
        throw ArchiveError(zipErrorText(code));
    }
    auto fail = [za]() {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        return ArchiveError(why);
    };
    zip_source_t* src = image ? zip_source_buffer(za, image.get(), static_cast<zip_uint64_t>(imageSize), 0)
                              : zip_source_file(za, QFile::encodeName(snapshot->fileName()).constData(), 0, -1);
    if (src == nullptr) {
        throw fail();
    }
    const zip_int64_t idx = zip_file_add(za, kArchiveEntry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        throw fail();
    }
    // The fastest deflate level: a database's pages pack nearly as small at it,
    // several times faster than at the default level.
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
        throw fail();
    }
    ZipWriteState state;
    state.progress = &progress;
    zip_register_progress_callback_with_state(za, 0.01, onZipProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, onZipCancel, nullptr, &state);
    // libzip writes a temporary file beside the archive and renames it only when
    // complete; a failed close leaves no archive, or the old one.
    if (zip_close(za) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        if (state.error) {
            std::rethrow_exception(state.error);
        }
        throw ArchiveError(why);
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
    report(progress, 100);
}

QString RestoreDatabase(Connection& conn, const QString& archivePath, const QDateTime& now,
                        const ArchiveProgress& progress)
{
    report(progress, 0);
    const QString folder = dataFolder(conn);
    if (conn.inTransaction()) {
        throw ArchiveError(QStringLiteral("有未完成的事务"));
    }
    const auto extracted = emptyTempFile(folder, QStringLiteral("tarvex_restore"));
    const QString tmp = extracted->fileName();
    struct SideFiles {
        QString path;
        ~SideFiles() { removeSideFiles(path); }
    } sideFiles{tmp};

    extractEntry(archivePath, tmp, progress);

    SqliteHandle source;
    if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        throw ArchiveError(QStringLiteral("备份文件中的数据库已损坏：") + sqliteError(source.db));
    }
    checkRestorable(source.db);
    report(progress, kCheckEnd);

    const QString kept =
        folder + QStringLiteral("/tarvex_old_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".mdb");
    if (QFileInfo::exists(kept)) {
        throw ArchiveError(QStringLiteral("无法保留当前数据：%1 已存在").arg(QDir::toNativeSeparators(kept)));
    }
    try {
        snapshotInto(conn, kept, true);
    } catch (const std::exception& e) {
        QFile::remove(kept);
        removeSideFiles(kept);
        throw ArchiveError(QStringLiteral("无法保留当前数据：") + errorText(e));
    }
    report(progress, kKeepEnd);

    copyInto(liveHandle(conn), source.db, progress);
    report(progress, 100);
    return kept;
}
