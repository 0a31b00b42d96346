// Backup and restore of a copy of the generated database (about 100 MB) against
// what they cannot do without: one quick check of the database's pages (the
// damage check the backup runs first) plus zipping the database
// file itself at the same deflate level, and extracting the entry plus one
// integrity check of it. The counter "ratio" is the program's time over that
// floor; each is the best of three runs taken in turn, so a busy machine counts
// against neither. "snapshot_s" is the backup's check and snapshot.
#include "Generator.h"

#include "core/Db.h"
#include "system/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <chrono>

namespace {

using BenchClock = std::chrono::steady_clock;

double secondsSince(BenchClock::time_point t0)
{
    return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

// A private copy of the generated database, opened.
bool openCopy(QTemporaryDir& dir, Connection& conn, benchmark::State& state)
{
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QString path = dir.filePath(QStringLiteral("data/tarvex.mdb"));
    if (!Generator::copyDatabase(path)) {
        state.SkipWithError("cannot copy the generated database");
        return false;
    }
    conn.open(path);
    return true;
}

// The database file zipped as it lies, at the level the backup uses.
void zipFile(const QString& file, const QString& archive)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    const zip_int64_t idx = zip_file_add(za, "tarvex.mdb", src, 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);  // as the backup
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("zip failed");
    }
}

// The entry extracted to a file and checked once.
void extractAndCheck(const QString& archive, const QString& file)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    zip_int64_t n;
    while ((n = zip_fread(zf, buf.data(), static_cast<zip_uint64_t>(buf.size()))) > 0) {
        out.write(buf.constData(), n);
    }
    out.close();
    zip_fclose(zf);
    zip_discard(za);
    Connection c;
    c.open(file);
    if (c.scalar(QStringLiteral("pragma integrity_check")).toString() != QStringLiteral("ok")) {
        throw std::runtime_error("integrity check failed");
    }
}

void BM_Backup_Database(benchmark::State& state)
{
    QTemporaryDir dir;
    Connection conn;
    if (!openCopy(dir, conn, state)) {
        return;
    }
    const QString archive = dir.filePath(QStringLiteral("backup.bak"));
    const QString plain = dir.filePath(QStringLiteral("plain.zip"));
    int moves = 0;
    double snapshot = 1e9;
    double backup = 1e9;
    double floor = 1e9;
    for (auto _ : state) {
        moves = 0;
        auto t0 = BenchClock::now();
        BackupDatabase(conn, archive, [&](int p) {
            ++moves;
            if (p == 20) {
                snapshot = std::min(snapshot, secondsSince(t0));
            }
        });
        backup = std::min(backup, secondsSince(t0));
        t0 = BenchClock::now();
        if (conn.scalar(QStringLiteral("pragma quick_check")).toString() != QStringLiteral("ok")) {
            throw std::runtime_error("quick check failed");
        }
        zipFile(conn.path(), plain);
        floor = std::min(floor, secondsSince(t0));
    }
    state.counters["backup_s"] = backup;
    state.counters["check_zip_file_s"] = floor;
    state.counters["snapshot_s"] = snapshot;
    state.counters["ratio"] = backup / floor;
    state.counters["archive_MB"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
    state.counters["db_MB"] = static_cast<double>(QFileInfo(conn.path()).size()) / 1e6;
    state.counters["progress_reports"] = moves;
}
BENCHMARK(BM_Backup_Database)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Restore_Database(benchmark::State& state)
{
    QTemporaryDir dir;
    Connection conn;
    if (!openCopy(dir, conn, state)) {
        return;
    }
    const QString archive = dir.filePath(QStringLiteral("backup.bak"));
    BackupDatabase(conn, archive);
    int moves = 0;
    double restore = 1e9;
    double floor = 1e9;
    int run = 0;
    for (auto _ : state) {
        moves = 0;
        auto t0 = BenchClock::now();
        const QString kept = RestoreDatabase(conn, archive, QDateTime(QDate(2014, 3, 5), QTime(14, 7, run++)),
                                             [&moves](int) { ++moves; });
        restore = std::min(restore, secondsSince(t0));
        QFile::remove(kept);
        t0 = BenchClock::now();
        extractAndCheck(archive, dir.filePath(QStringLiteral("extracted.mdb")));
        floor = std::min(floor, secondsSince(t0));
    }
    state.counters["restore_s"] = restore;
    state.counters["extract_check_s"] = floor;
    state.counters["ratio"] = restore / floor;
    state.counters["progress_reports"] = moves;
}
BENCHMARK(BM_Restore_Database)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
