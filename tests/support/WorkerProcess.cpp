/*
 * Launches the shop_worker executable at SHOP_WORKER_PATH in its init, run and stall modes.
 * initDatabase blocks until the worker exits, while start and startStalling return the process at
 * once. The caller then waits for its "ready" or "working" line through waitReady or waitWorking.
 */
#include "WorkerProcess.h"

#include <QElapsedTimer>

#include <cstdlib>

namespace Worker {

QString initDatabase(const QString& dbPath)
{
    QProcess p;
    p.start(QStringLiteral(SHOP_WORKER_PATH), {QStringLiteral("init"), dbPath});
    // Fails on a one-minute timeout, a crash or a nonzero exit code; the text is the worker's
    // stderr followed by QProcess's own error description.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QStringLiteral("init failed: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
    }
    return QString();
}

std::unique_ptr<QProcess> start(const QString& dbPath, const QString& logPath, quint32 seed, int count,
                                const QString& mix)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(SHOP_WORKER_PATH), {QStringLiteral("run"), dbPath, logPath, QString::number(seed),
                                                 QString::number(count), mix});
    return p;
}

std::unique_ptr<QProcess> startStalling(const QString& dbPath, const QString& what, const QString& archive)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(SHOP_WORKER_PATH), {QStringLiteral("stall"), dbPath, what, archive});
    return p;
}

namespace {
// Whether the worker's next line of output is `line`.
bool nextLineIs(QProcess& p, const QByteArray& line, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // waitForReadyRead may return with only part of a line, so the loop goes on until a whole line
    // is buffered or the time left reaches zero.
    while (!p.canReadLine()) {
        const int left = timeoutMs - static_cast<int>(t.elapsed());
        if (left <= 0 || !p.waitForReadyRead(left)) {
            if (!p.canReadLine()) {
                return false;
            }
        }
    }
    return p.readLine().trimmed() == line;
}
}  // namespace

bool waitReady(QProcess& p, int timeoutMs)
{
    return nextLineIs(p, "ready", timeoutMs);
}

bool waitWorking(QProcess& p, int timeoutMs)
{
    return nextLineIs(p, "working", timeoutMs);
}

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    // Text that is not a number gives 0 from atoi, not the fallback.
    return std::atoi(v);
}

}  // namespace Worker
