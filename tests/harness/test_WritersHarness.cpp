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

class WritersHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        const QString init = Worker::initDatabase(db);
        ASSERT_TRUE(init.isEmpty()) << init.toStdString();
    }

    // Starts n workers at once, each saving `count` documents of the mix, and
    // waits; every worker must finish without a failed save. Returns the seconds.
    double runWorkers(int n, int count, const QString& mix, quint32 seed)
    {
        std::vector<std::unique_ptr<QProcess>> ps;
        const int first = static_cast<int>(logs.size());
        for (int i = 0; i < n; ++i) {
            logs << db + QStringLiteral(".%1.log").arg(first + i);
            ps.push_back(Worker::start(db, logs.last(), seed + static_cast<quint32>(i), count, mix));
        }
        QElapsedTimer t;
        t.start();
        for (auto& p : ps) {
            const bool ok =
                p->waitForFinished(600000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
            EXPECT_TRUE(ok) << QString::fromUtf8(p->readAllStandardError()).toStdString()
                            << p->errorString().toStdString();
        }
        return t.elapsed() / 1000.0;
    }

    // The checker's report over every log so far; every rule must hold.
    StoreReport check()
    {
        StoreReport rep = CheckStore(db, logs);
        EXPECT_TRUE(rep.faults.isEmpty()) << rep.faults.join(QLatin1Char('\n')).toStdString();
        return rep;
    }

    QTemporaryDir tmp;
    const QString db = tmp.filePath(QStringLiteral("shop.mdb"));
    const int steps = Worker::envInt("SHOP_STRESS_BILLS", 25);
    QStringList logs;
};

TEST_F(WritersHarness, FourCountersSaveOnOneFile)
{
    const double one = runWorkers(1, steps, QStringLiteral("sales"), 1);
    const double four = runWorkers(4, steps, QStringLiteral("sales"), 100);
    const StoreReport rep = check();
    EXPECT_EQ(rep.logged, 5 * steps);
    EXPECT_EQ(rep.documents, 5 * steps);
    std::cout << "bills per second, 1 process: " << steps / one << ", 4 processes: " << 4 * steps / four << " ("
              << 4 * steps << " bills in " << four << " s)" << std::endl;
}

// Every kind of save at once: sales, holds and recalls, returns, receipts,
// counts, voiding, red reversal, cost months and the tidy-up.
TEST_F(WritersHarness, FourCountersMixEverySave)
{
    runWorkers(4, steps, QStringLiteral("all"), 900);
    const StoreReport rep = check();
    EXPECT_GT(rep.logged, 4 * steps / 2);
    std::cout << "documents logged by 4 mixed counters: " << rep.logged << ", present: " << rep.documents
              << std::endl;
}

TEST_F(WritersHarness, EightCountersRecallEachOthersHeldBills)
{
    runWorkers(8, steps, QStringLiteral("held"), 500);
    const StoreReport rep = check();
    EXPECT_GT(rep.recalls, 0);
    std::cout << "recalls as listed: " << rep.recalls << ", refused as gone: " << rep.refusedRecalls
              << ", held left: " << rep.held << std::endl;
}

}  // namespace
