// Retail bills saved per second by 1 and by 4 counters (processes) on one
// database file. Writers wait for each other; together they must not fall
// below 0.8 of what one counter saves alone.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each writer process saves this many bills per round. The rate counter multiplies it by the
// number of writers and by the iterations.
constexpr int kBillsPerWriter = 60;

// Runs the worker executable with the given arguments. It returns true only if the worker ends
// within ten minutes, exits normally and returns code zero. A crash or a timeout counts as
// failure.
bool runWorker(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(SHOP_WORKER_PATH), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_RetailWriters(benchmark::State& state)
{
    const int writers = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        // Making a fresh database in a new temporary folder is left out of the timing, so each
        // round starts from a new file and only the writers are measured.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("shop.mdb"));
        if (!runWorker({QStringLiteral("init"), db})) {
            state.SkipWithError("cannot make the database");
            break;
        }
        state.ResumeTiming();

        std::vector<std::unique_ptr<QProcess>> ps;
        // Every writer is started before any is awaited, so they all save into the same file at
        // once. Each gets its own log and a distinct round number, e.g. with 4 writers round one
        // passes 1–4 and round two passes 5–8.
        for (int i = 0; i < writers; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(SHOP_WORKER_PATH),
                     {QStringLiteral("run"), db, dir.filePath(QStringLiteral("w%1.log").arg(i)),
                      QString::number(++round), QString::number(kBillsPerWriter), QStringLiteral("sales")});
            ps.push_back(std::move(p));
        }
        bool ok = true;
        for (auto& p : ps) {
            // The ok flag comes last so that every remaining process is still waited for after one
            // fails.
            ok = p->waitForFinished(600000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
        }
        if (!ok) {
            state.SkipWithError("a writer failed");
            break;
        }
    }
    // With 4 writers and 3 iterations, 4 × 60 × 3 = 720 bills are divided by the timed wall-clock
    // seconds.
    state.counters["bills_per_s"] = benchmark::Counter(static_cast<double>(writers) * kBillsPerWriter *
                                                           static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
// Real time is measured because the work runs in child processes, not in this thread.
BENCHMARK(BM_RetailWriters)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
