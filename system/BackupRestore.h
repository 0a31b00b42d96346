#pragma once

// Backing the shop's database up into a zip archive and restoring it from one.
// Both work on the open connection and never close it: the backup archives a
// consistent snapshot taken through the connection, the restore checks the
// archive completely before it copies the database into the open file in one
// write transaction. Neither shows anything; the caller's dialog does.

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

class Connection;

// How far the work is, 0 to 100. It may throw to stop the work; the exception
// then reaches the caller, and nothing is changed.
using ArchiveProgress = std::function<void(int percent)>;

// Why a backup or restore failed, in words for the user.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& reason, const QString& keptCopy = QString())
        : std::runtime_error(reason.toStdString()), m_reason(reason), m_keptCopy(keptCopy)
    {
    }
    QString reason() const { return m_reason; }
    // Where the data the restore was to replace is kept, when it failed once it
    // had written into the database.
    QString keptCopy() const { return m_keptCopy; }

private:
    QString m_reason;
    QString m_keptCopy;
};

// The single entry every archive holds.
inline const QString kArchiveEntry = QStringLiteral("tarvex.mdb");

namespace ArchiveText {
// A file that is no archive of this program, or of a version it cannot take.
inline const QString kNotOurs = QStringLiteral("所选文件不是本系统的备份文件，或是其他版本的备份文件");
// A database the restore would not take, about to be backed up: `reason` says
// what it has.
inline QString unrestorable(const QString& reason)
{
    return QStringLiteral("当前数据库中有本系统恢复时不接受的内容：") + reason +
           QStringLiteral("，这样备份的文件将无法恢复");
}
}  // namespace ArchiveText

// The temporary files of a backup or restore live in a folder of their own,
// held for as long as the work runs. Removes the folders in `folder` that a
// backup or restore killed before it ended left behind, and nothing else: not
// the work of one still running, here or at another workstation. The loose
// temporary files of earlier releases go too once an hour has passed without
// a write to them.
void RemoveAbandonedArchiveWork(const QString& folder);

// "jxc_ls_" + yyyyMMdd + "_" + HHmmss + ".bak".
QString BackupFileName(const QDateTime& at);

// Asked before a backup writes anything when the restore would not take the
// database (`reason` says why, in Chinese): true makes the backup all the same.
using UnrestorableBackup = std::function<bool(const QString& reason)>;

// Writes an archive at archivePath holding a snapshot of the database as one
// deflated entry "tarvex.mdb". The archive appears only once it is complete (an
// archive of the same name is replaced then); on failure no archive is left
// and ArchiveError says why, in Chinese. First the database is given the
// restore's own check: when the restore would not take it, goOn is asked, and
// its No ends the backup with Aborted; without goOn the backup is refused
// (ArchiveError, ArchiveText::unrestorable). What earlier backups killed
// part-way left in the archive's folder and the data folder is removed first.
// The snapshot is taken in one read transaction, so work committed meanwhile
// on other workstations is wholly in it or wholly out. A database up to
// memoryLimit bytes is snapshot in memory, a larger one in a temporary file
// beside it.
inline constexpr qint64 kBackupMemoryLimit = 512LL * 1024 * 1024;
void BackupDatabase(Connection& conn, const QString& archivePath, const ArchiveProgress& progress = {},
                    qint64 memoryLimit = kBackupMemoryLimit, const UnrestorableBackup& goOn = {});

// Replaces the data of the open database with the archive's. Refused with
// ArchiveError (in Chinese), changing nothing, unless the archive holds exactly
// one entry "tarvex.mdb" of a sane size that is an intact database whose whole
// schema is the program's (one of an earlier release is brought up to date
// first, see SchemaCheck), with pages of the live file's size; what is derived
// (statistics, the goods look-up index, kept positions) is made afresh, not
// checked, and damage found in its indexes alone is mended by making them
// again from their tables. Refused too, before anything is written, when the
// data folder's disk lacks the space the whole restore takes at its peak, the
// copy's WAL and the WAL's index counted as the engine writes them. The
// current data is kept first as data/tarvex_old_yyyyMMdd_HHmmss.mdb (`now`
// names it; refused when it cannot be kept); its path is returned. The copy is
// one write transaction on the open database: other connections read the
// restored data next, and a failure leaves the data as it was. A failure
// before the copy wrote into the database removes the data kept again; one
// after says where it is kept (ArchiveError::keptCopy). A database busy at
// another workstation is refused within the connection's usual wait. What
// earlier restores killed part-way left in the data folder is removed first.
QString RestoreDatabase(Connection& conn, const QString& archivePath, const QDateTime& now,
                        const ArchiveProgress& progress = {});
