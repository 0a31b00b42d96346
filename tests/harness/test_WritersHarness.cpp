// Several counters on one database file at once. Writers wait for each other
// (busy timeout, BEGIN IMMEDIATE) instead of failing, draw no id or number
// twice and lose no bill. The long form runs with SHOP_STRESS_BILLS=250.
#include "support/StoreChecker.h"
#include "support/WorkerProcess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

namespace {

struct WorkersRun {
    double seconds = 0;
    QStringList errors;  // what failed workers wrote
};

// Starts n workers at once, each saving `count` documents of the mix, and waits.
WorkersRun runWorkers(const QString& db, QStringList& logs, int n, int count, const QString& mix, quint32 seed)
{
    WorkersRun run;
    std::vector<std::unique_ptr<QProcess>> ps;
    const int first = static_cast<int>(logs.size());
    for (int i = 0; i < n; ++i) {
        logs << db + QStringLiteral(".%1.log").arg(first + i);
        ps.push_back(Worker::start(db, logs.last(), seed + static_cast<quint32>(i), count, mix));
    }
    QElapsedTimer t;
    t.start();
    for (auto& p : ps) {
        if (!p->waitForFinished(600000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            run.errors << QString::fromUtf8(p->readAllStandardError()) + p->errorString();
        }
    }
    run.seconds = t.elapsed() / 1000.0;
    return run;
}

}  // namespace

TEST(WritersHarness, FourCountersSaveOnOneFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = tmp.filePath(QStringLiteral("shop.mdb"));
    const QString init = Worker::initDatabase(db);
    ASSERT_TRUE(init.isEmpty()) << init.toStdString();
    const int bills = Worker::envInt("SHOP_STRESS_BILLS", 25);
    QStringList logs;

    const WorkersRun one = runWorkers(db, logs, 1, bills, QStringLiteral("sales"), 1);
    ASSERT_TRUE(one.errors.isEmpty()) << one.errors.join(QLatin1Char('\n')).toStdString();
    const WorkersRun four = runWorkers(db, logs, 4, bills, QStringLiteral("sales"), 100);
    EXPECT_TRUE(four.errors.isEmpty()) << four.errors.join(QLatin1Char('\n')).toStdString();

    const StoreReport rep = CheckStore(db, logs);
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rep.logged, 5 * bills);
    EXPECT_EQ(rep.documents, 5 * bills);
    std::cout << "bills per second, 1 process: " << bills / one.seconds << ", 4 processes: " << 4 * bills / four.seconds
              << " (" << 4 * bills << " bills in " << four.seconds << " s)" << std::endl;
}
// Every kind of save at once: sales, holds and recalls, returns, receipts,
// counts, voiding, red reversal, cost months and the tidy-up.
TEST(WritersHarness, FourCountersMixEverySave)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = tmp.filePath(QStringLiteral("shop.mdb"));
    const QString init = Worker::initDatabase(db);
    ASSERT_TRUE(init.isEmpty()) << init.toStdString();
    const int steps = Worker::envInt("SHOP_STRESS_BILLS", 25);
    QStringList logs;

    const WorkersRun run = runWorkers(db, logs, 4, steps, QStringLiteral("all"), 900);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    const StoreReport rep = CheckStore(db, logs);
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(rep.logged, 4 * steps / 2);
    std::cout << "documents logged by 4 mixed counters: " << rep.logged << ", present: " << rep.documents
              << std::endl;
}

TEST(WritersHarness, EightCountersRecallEachOthersHeldBills)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = tmp.filePath(QStringLiteral("shop.mdb"));
    const QString init = Worker::initDatabase(db);
    ASSERT_TRUE(init.isEmpty()) << init.toStdString();
    const int steps = Worker::envInt("SHOP_STRESS_BILLS", 25);
    QStringList logs;

    const WorkersRun run = runWorkers(db, logs, 8, steps, QStringLiteral("held"), 500);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    const StoreReport rep = CheckStore(db, logs);
    EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(rep.recalls, 0);
    std::cout << "recalls as listed: " << rep.recalls << ", refused as gone: " << rep.refusedRecalls
              << ", held left: " << rep.held << std::endl;
}
