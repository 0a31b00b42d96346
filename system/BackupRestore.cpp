#include "BackupRestore.h"

#include "core/Db.h"
#include "core/DbError.h"
#include "core/DbFile.h"
#include "core/DiskSpace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Shares of the progress bar taken by the steps of a restore.
constexpr int kExtractEnd = 35;
constexpr int kCheckEnd = 55;
constexpr int kKeepEnd = 70;
constexpr zip_uint32_t kDeflateLevel = 1;

// Names of the work folders, each followed by "_" and six characters.
const QString kBackupWork = QStringLiteral("tarvex_backup");
const QString kSnapshotWork = QStringLiteral("tarvex_snapshot");
const QString kRestoreWork = QStringLiteral("tarvex_restore");
const QString kLockName = QStringLiteral("lock");
// What the lock file of a work folder says, so that nothing else of that name
// is taken for one.
const QByteArray kLockMark("tarvex archive work\n");

void report(const ArchiveProgress& progress, int percent)
{
    if (progress) {
        progress(percent);
    }
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// ---- what the system, libzip and SQLite report, in Chinese

QString systemErrorText(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间已满");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case ENOENT:
        return QStringLiteral("文件或目录不存在");
    case EROFS:
        return QStringLiteral("磁盘只读");
    case EIO:
        return QStringLiteral("读写磁盘出错");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EISDIR:
    case ENOTDIR:
        return QStringLiteral("路径不正确");
    default:
        return QStringLiteral("系统错误（错误码 %1）").arg(code);
    }
}

QString zipCodeText(int code)
{
    switch (code) {
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("不支持分卷的压缩文件");
    case ZIP_ER_RENAME:
        return QStringLiteral("临时文件改名失败");
    case ZIP_ER_CLOSE:
        return QStringLiteral("关闭压缩文件失败");
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("文件定位出错");
    case ZIP_ER_READ:
        return QStringLiteral("读文件出错");
    case ZIP_ER_WRITE:
        return QStringLiteral("写文件出错");
    case ZIP_ER_CRC:
        return QStringLiteral("校验码不符，文件已损坏");
    case ZIP_ER_NOENT:
        return QStringLiteral("文件不存在");
    case ZIP_ER_EXISTS:
        return QStringLiteral("压缩文件中有两个同名的文件");
    case ZIP_ER_OPEN:
        return QStringLiteral("无法打开文件");
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("无法建立临时文件");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("压缩数据已损坏");
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不足");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("不支持这种压缩方式");
    case ZIP_ER_EOF:
        return QStringLiteral("文件不完整");
    case ZIP_ER_NOZIP:
        return QStringLiteral("不是zip压缩文件");
    case ZIP_ER_INCONS:
        return QStringLiteral("压缩文件的结构不一致，文件已损坏");
    case ZIP_ER_REMOVE:
        return QStringLiteral("无法删除文件");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("不支持加密的压缩文件");
    case ZIP_ER_RDONLY:
        return QStringLiteral("压缩文件只读");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("操作已取消");
    default:
        return QStringLiteral("压缩文件出错（错误码 %1）").arg(code);
    }
}

// libzip's error with the system's reason where there is one.
QString zipErrorText(zip_error_t* e)
{
    QString text = zipCodeText(zip_error_code_zip(e));
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0) {
        text += QStringLiteral("（") + systemErrorText(zip_error_code_system(e)) + QStringLiteral("）");
    }
    return text;
}

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = zipErrorText(&e);
    zip_error_fini(&e);
    return text;
}

// Runs work of the data layer; its failure as an archive's.
template <typename Work>
auto engine(Work work)
{
    try {
        return work();
    } catch (const DbError& e) {
        throw ArchiveError(e.message());
    }
}

// ---- work folders

// A folder of one backup or restore for its temporary files, held by a lock on
// a file inside it for as long as the work runs. The lock goes with the process,
// so a folder whose lock can be taken belongs to work that was killed.
class WorkFolder {
public:
    WorkFolder(const QString& parent, const QString& stem) : m_dir(parent + QLatin1Char('/') + stem + QStringLiteral("_XXXXXX"))
    {
        if (!m_dir.isValid()) {
            throw ArchiveError(QStringLiteral("无法在 %1 中建立临时文件夹：%2")
                                   .arg(native(parent), systemErrorText(errno)));
        }
        const QByteArray lock = QFile::encodeName(filePath(kLockName));
        m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_lock < 0) {
            throw ArchiveError(QStringLiteral("无法在 %1 中建立临时文件：%2").arg(native(parent), systemErrorText(errno)));
        }
        // Where the file system takes no locks, nothing can tell this folder
        // from an abandoned one, and nothing removes it but this work.
        ::flock(m_lock, LOCK_EX | LOCK_NB);
        if (::write(m_lock, kLockMark.constData(), static_cast<size_t>(kLockMark.size())) != kLockMark.size()) {
            throw ArchiveError(QStringLiteral("无法在 %1 中建立临时文件：%2").arg(native(parent), systemErrorText(errno)));
        }
    }
    ~WorkFolder()
    {
        m_dir.remove();
        ::close(m_lock);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};

void removeAbandonedWork(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    const QStringList found =
        dir.entryList({stem + QStringLiteral("_??????")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : found) {
        const QByteArray lock = QFile::encodeName(dir.filePath(name) + QLatin1Char('/') + kLockName);
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            continue;  // not a work folder, or one being made this moment
        }
        QByteArray mark(kLockMark.size(), '\0');
        const bool ours = ::read(fd, mark.data(), static_cast<size_t>(mark.size())) == mark.size() && mark == kLockMark;
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QDir(dir.filePath(name)).removeRecursively();
        }
        ::close(fd);
    }
}

// Releases before the work folders kept their temporary files loose: a
// restore's extracted database (and its journal files) and a snapshot beside
// the live one, and libzip's partial archive ("<name>.bak.XXXXXX") beside the
// archive. Their names say nothing of whether the work still runs, so only
// files untouched for this long count as left by work that was killed.
constexpr qint64 kEarlierLeftoverAgeSecs = 60 * 60;

void removeEarlierLeftovers(const QString& folder)
{
    static const QRegularExpression names(QStringLiteral(
        "^(tarvex_(restore|snapshot)_[A-Za-z0-9]{6}\\.tmp(-wal|-shm|-journal)?"
        "|jxc_ls_[0-9]{8}_[0-9]{6}\\.bak\\.[A-Za-z0-9]{6})$"));
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kEarlierLeftoverAgeSecs);
    const QFileInfoList found = dir.entryInfoList({QStringLiteral("tarvex_*.tmp*"), QStringLiteral("jxc_ls_*.bak.*")},
                                                  QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : found) {
        if (names.match(f.fileName()).hasMatch() && f.lastModified().toUTC() < before) {
            QFile::remove(f.absoluteFilePath());
        }
    }
}

void removeAbandoned(const QString& folder, const QString& stem)
{
    removeAbandonedWork(folder, stem);
    removeEarlierLeftovers(folder);
}

QString dataFolder(const Connection& conn)
{
    if (!conn.isOpen()) {
        throw ArchiveError(QStringLiteral("数据库未连接"));
    }
    return QFileInfo(conn.path()).absolutePath();
}

// Replaces `to` by the complete file `from` in one step, once its bytes are on
// the disk.
void moveInPlace(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from);
    const int fd = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw ArchiveError(QStringLiteral("无法写入文件 %1：%2").arg(native(to), systemErrorText(err)));
    }
    ::close(fd);
    if (std::rename(src.constData(), QFile::encodeName(to).constData()) != 0) {
        throw ArchiveError(QStringLiteral("无法写入文件 %1：%2").arg(native(to), systemErrorText(errno)));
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

// The largest database a restore takes from an archive while the live one has
// liveSize bytes: a shop's data grows, but not by more than this at once. An
// archive declaring more is refused before anything is extracted.
qint64 restoreSizeLimit(qint64 liveSize)
{
    constexpr qint64 kFloor = 1024LL * 1024 * 1024;
    constexpr qint64 kGrowth = 16;
    return qMax(kFloor, liveSize * kGrowth);
}

constexpr qint64 kMB = 1024 * 1024;

// Refuses the work unless the data folder's disk has `needed` bytes free.
void requireSpace(const QString& folder, qint64 needed)
{
    const qint64 free = DiskSpace::available(folder);
    if (free >= 0 && needed > free) {
        throw ArchiveError(QStringLiteral("磁盘空间不足：恢复需要 %1 MB，数据文件夹所在的磁盘只有 %2 MB")
                               .arg((needed + kMB - 1) / kMB)
                               .arg(free / kMB));
    }
}

// The size in bytes of the pages of the connection's database.
qint64 databaseBytes(Connection& conn)
{
    return conn.scalar(QStringLiteral("pragma page_count")).toLongLong() *
           conn.scalar(QStringLiteral("pragma page_size")).toLongLong();
}

// Extracts the archive's one entry "tarvex.mdb" into the file; refuses any other
// archive. The entry's name is only compared, never used as a path. An entry
// larger than the limit, or than the restore as a whole would find space for
// on the data folder's disk, is refused before anything is written; one that
// gives more than it declared, or is no SQLite database, as soon as that shows.
void extractEntry(Connection& live, const QString& archivePath, const QString& target,
                  const ArchiveProgress& progress)
{
    const qint64 liveFile = QFileInfo(live.path()).size();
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
    if ((st.valid & ZIP_STAT_SIZE) == 0) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipCodeText(ZIP_ER_INCONS));
    }
    const auto declared =
        static_cast<qint64>(qMin<zip_uint64_t>(st.size, std::numeric_limits<qint64>::max()));
    if (declared > restoreSizeLimit(liveFile)) {
        throw ArchiveError(
            QStringLiteral("备份文件中的数据库过大（%1 MB），不是本系统的备份文件").arg(declared / kMB));
    }
    // The extracted file, the copy of the current data kept, and the copy over
    // the database.
    const qint64 copy = engine([&] { return DbFile::copyOverSpace(live, declared); });
    requireSpace(QFileInfo(target).absolutePath(), declared + databaseBytes(live) + copy);
    const double total = declared > 0 ? static_cast<double>(declared) : 1.0;

    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    if (zf == nullptr) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipErrorText(zip_get_error(za)));
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zf, zip_fclose);
    QFile out(target);
    const auto cannotWrite = [&out, &target]() {
        return ArchiveError(QStringLiteral("无法写入临时文件 %1：%2").arg(native(target), out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw cannotWrite();
    }
    static const QByteArray kSqliteMagic("SQLite format 3\0", 16);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buf.data(), static_cast<zip_uint64_t>(buf.size()));
        if (n < 0) {
            // A bad checksum shows only here, once the whole entry was read.
            throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipErrorText(zip_file_get_error(zf)));
        }
        if (n == 0) {
            break;
        }
        if (done == 0 && (n < kSqliteMagic.size() || !buf.startsWith(kSqliteMagic))) {
            throw ArchiveError(ArchiveText::kNotOurs);
        }
        done += n;
        if (done > declared) {
            throw ArchiveError(QStringLiteral("备份文件已损坏：其中的数据比记录的大小多"));
        }
        if (out.write(buf.constData(), n) != n) {
            throw cannotWrite();
        }
        report(progress, static_cast<int>(kExtractEnd * qMin(1.0, static_cast<double>(done) / total)));
    }
    if (done != declared) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipCodeText(ZIP_ER_EOF));
    }
    if (!out.flush()) {
        throw cannotWrite();
    }
    out.close();
    const int closed = zip_fclose(file.release());
    if (closed != 0) {
        throw ArchiveError(QStringLiteral("备份文件已损坏：") + zipErrorText(closed));
    }
}

}  // namespace

void RemoveAbandonedArchiveWork(const QString& folder)
{
    for (const QString& stem : {kBackupWork, kSnapshotWork, kRestoreWork}) {
        removeAbandonedWork(folder, stem);
    }
    removeEarlierLeftovers(folder);
}

QString BackupFileName(const QDateTime& at)
{
    return QStringLiteral("jxc_ls_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".bak");
}

void BackupDatabase(Connection& conn, const QString& archivePath, const ArchiveProgress& progress,
                    qint64 memoryLimit, const UnrestorableBackup& goOn)
{
    report(progress, 0);
    const QString folder = dataFolder(conn);
    if (conn.inTransaction()) {
        throw ArchiveError(QStringLiteral("有未完成的事务"));
    }
    const QFileInfo target(archivePath);
    if (!target.absoluteDir().exists()) {
        throw ArchiveError(
            QStringLiteral("无法写入文件 %1：%2").arg(native(archivePath), systemErrorText(ENOENT)));
    }
    // The restore's own check, before anything is written: a backup that
    // could not be restored is never made without a word.
    const DbFile::Verdict verdict = engine([&] { return DbFile::checkLive(conn); });
    if (!verdict.taken()) {
        if (!goOn) {
            throw ArchiveError(ArchiveText::unrestorable(verdict.reason));
        }
        if (!goOn(verdict.reason)) {
            throw Aborted();
        }
    }
    removeAbandoned(folder, kSnapshotWork);
    removeAbandoned(target.absolutePath(), kBackupWork);

    // The snapshot: in memory when the database is small enough, else in a
    // temporary file beside it.
    std::unique_ptr<DbFile::Image> image;
    std::unique_ptr<WorkFolder> snapshotWork;
    QString snapshot;
    const qint64 dbSize = databaseBytes(conn);
    if (dbSize <= memoryLimit) {
        image = engine([&] { return std::make_unique<DbFile::Image>(conn); });
        if (image->isEmpty()) {
            image.reset();
        }
    }
    if (!image) {
        snapshotWork = std::make_unique<WorkFolder>(folder, kSnapshotWork);
        snapshot = snapshotWork->filePath(kArchiveEntry);
        engine([&] { DbFile::copyTo(conn, snapshot, false); });
    }
    report(progress, 20);

    // The archive is written inside a work folder beside its place (libzip's
    // own temporary file with it) and moved into place only when complete.
    const WorkFolder work(target.absolutePath(), kBackupWork);
    const QString written = work.filePath(target.fileName());
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(written).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (za == nullptr) {
        throw ArchiveError(zipErrorText(code));
    }
    auto fail = [za]() {
        const QString why = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return ArchiveError(why);
    };
    zip_source_t* src =
        image ? zip_source_buffer(za, image->data(), static_cast<zip_uint64_t>(image->size()), 0)
              : zip_source_file(za, QFile::encodeName(snapshot).constData(), 0, -1);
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
    if (zip_close(za) != 0) {
        const QString why = zipErrorText(zip_get_error(za));
        zip_discard(za);
        if (state.error) {
            std::rethrow_exception(state.error);
        }
        throw ArchiveError(why);
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
    moveInPlace(written, archivePath);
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
    engine([&] { DbFile::requireWritable(conn); });
    removeAbandoned(folder, kRestoreWork);
    const QString kept =
        folder + QStringLiteral("/tarvex_old_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".mdb");
    if (QFileInfo::exists(kept)) {
        throw ArchiveError(QStringLiteral("无法保留当前数据：%1 已存在").arg(native(kept)));
    }

    const WorkFolder work(folder, kRestoreWork);
    const QString extracted = work.filePath(kArchiveEntry);
    extractEntry(conn, archivePath, extracted, progress);

    // Nothing of the extracted database changes before the check found its
    // schema the program's.
    std::unique_ptr<DbFile::Outside> source =
        engine([&] { return std::make_unique<DbFile::Outside>(extracted); });
    const DbFile::Verdict verdict = engine([&] { return source->check(DbFile::pageSize(conn)); });
    if (verdict.kind == DbFile::Verdict::Kind::Damaged) {
        throw ArchiveError(QStringLiteral("备份文件中的数据库已损坏"));
    }
    if (verdict.kind == DbFile::Verdict::Kind::Foreign) {
        throw ArchiveError(ArchiveText::kNotOurs);
    }
    engine([&] { source->makeProgramOwn(); });
    report(progress, kCheckEnd);

    // The current data, complete, before it carries its kept name.
    const QString keeping = work.filePath(QFileInfo(kept).fileName());
    try {
        DbFile::copyTo(conn, keeping, true);
        moveInPlace(keeping, kept);
    } catch (const std::exception& e) {
        throw ArchiveError(QStringLiteral("无法保留当前数据：") + errorText(e));
    }
    report(progress, kKeepEnd);

    // Until the copy writes into the database, the data kept is the data as
    // it stays, and goes when the restore fails. Once it wrote, the data kept
    // is the shop's way back, and the failure says where it is.
    try {
        requireSpace(folder, engine([&] { return DbFile::copyOverSpace(conn, source->size()); }));
        source->copyOver(conn, [&progress](int done, int total) {
            if (total > 0) {
                report(progress, kKeepEnd + (100 - kKeepEnd - 1) * done / total);
            }
        });
    } catch (const std::exception& e) {
        const QString why = errorText(e);
        if (!source->wroteLive()) {
            QFile::remove(kept);
            throw ArchiveError(why);
        }
        throw ArchiveError(why, kept);
    }
    report(progress, 100);
    return kept;
}
