#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// The screenless counter (shop_worker) as the crash and concurrency tests start it.
namespace Worker {

// A new database with the goods, members and payment kinds the worker sells;
// an empty text on success, else what went wrong.
QString initDatabase(const QString& dbPath);

// Starts "run": count documents (0: until killed) of the mix, logged to logPath.
std::unique_ptr<QProcess> start(const QString& dbPath, const QString& logPath, quint32 seed, int count,
                                const QString& mix);

// Starts a backup into (what "backup") or a restore from (what "restore") the
// archive that stops for good once under way; waitWorking tells when it is.
std::unique_ptr<QProcess> startStalling(const QString& dbPath, const QString& what, const QString& archive);
bool waitWorking(QProcess& p, int timeoutMs = 20000);

// Waits for the worker to report the database open.
bool waitReady(QProcess& p, int timeoutMs = 20000);

// A number from the environment (the long form of the harness), or the default.
int envInt(const char* name, int fallback);

}  // namespace Worker
