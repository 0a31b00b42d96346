// A counter killed at random moments (SIGKILL: no clean-up, no roll back of its
// own) must leave a database where every rule holds and every bill it reported
// as saved is there. The long form runs with SHOP_STRESS_KILLS=1000.
#include "core/Db.h"
#include "stock/CostCalc.h"

#include "support/StoreChecker.h"
#include "support/WorkerProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

TEST(CrashHarness, KilledCounterLeavesEveryRuleHolding)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = tmp.filePath(QStringLiteral("shop.mdb"));
    const QString init = Worker::initDatabase(db);
    ASSERT_TRUE(init.isEmpty()) << init.toStdString();

    const int kills = Worker::envInt("SHOP_STRESS_KILLS", 30);
    std::mt19937 rng(20261212);
    QStringList logs;
    StoreReport rep;
    int killedAtStart = 0;
    for (int i = 0; i < kills; ++i) {
        logs << tmp.filePath(QStringLiteral("w%1.log").arg(i));
        auto p = Worker::start(db, logs.last(), static_cast<quint32>(rng()), 0, QStringLiteral("all"));
        ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        // Now and then while it opens the file; mostly while it saves.
        if (rng() % 5 == 0) {
            ++killedAtStart;
            QThread::usleep(rng() % 15000);
        } else {
            ASSERT_TRUE(Worker::waitReady(*p)) << p->readAllStandardError().toStdString();
            QThread::usleep(rng() % 40000);
        }
        p->kill();
        ASSERT_TRUE(p->waitForFinished(20000));
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit)
            << "the worker stopped by itself: " << p->readAllStandardError().toStdString();

        rep = CheckStore(db, logs);
        ASSERT_TRUE(rep.faults.isEmpty()) << "after kill " << i + 1 << ":\n"
                                          << rep.faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(rep.logged, 0);
    EXPECT_GT(rep.openings, 0);

    // The stock balance left behind is what the tidy-up rebuilds from the documents.
    const QString copy = tmp.filePath(QStringLiteral("rebuilt.mdb"));
    ASSERT_TRUE(QFile::copy(db, copy));
    for (const char* side : {"-wal", "-shm"}) {
        QFile::copy(db + QLatin1String(side), copy + QLatin1String(side));
    }
    QString before;
    {
        Connection conn;
        conn.open(copy);
        // A movement column no document touched is empty until the rebuild
        // writes 0 into it: both mean no movement.
        conn.exec(QStringLiteral("update bala set grsl = coalesce(grsl, 0), fgsl = coalesce(fgsl, 0), "
                                 "xssl = coalesce(xssl, 0), fxsl = coalesce(fxsl, 0), lssl = coalesce(lssl, 0), "
                                 "pdsl = coalesce(pdsl, 0)"));
        before = StoreDigest(copy);
        TidyStockBalance(conn);
    }
    EXPECT_EQ(StoreDigest(copy), before);
    std::cout << "kills survived: " << kills << " (" << killedAtStart << " while opening), bills logged: "
              << rep.logged << ", documents: " << rep.documents << ", held: " << rep.held
              << ", recalls: " << rep.recalls << ", opening balances: " << rep.openings << std::endl;
}
