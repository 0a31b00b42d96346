/*
 * Jobs register themselves into one static list at start-up, and runJobs hands each to Google
 * Benchmark as "Large/<name>" with the same iteration count and a filter tied to that prefix.
 * BoundReporter prints the usual console lines and keeps each job's mean wall and CPU time per
 * iteration together with the load average. Its Finalize then prints one row per registered job
 * against its bound. Sizes come from environment variables, and derived databases are built under
 * a ".new" name beside their source, then renamed once prepared.
 */
#include "LargeShop.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace LargeShop {

namespace {

// A zero, negative or unparsable value gives the fallback; for example SHOP_BENCH_YEARS=0 still
// yields 5 years.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

struct Job {
    std::string name;
    JobFn fn;
    Bound bound;
};

// A function-local static is built on first use, so LARGE_JOB registrations made during static
// initialisation of other files find the vector ready whatever their order.
std::vector<Job>& jobs()
{
    static std::vector<Job> all;
    return all;
}

// Returns the first three fields of /proc/loadavg (the 1, 5 and 15 minute averages), or "?" when
// the file cannot be opened.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) {
        return QStringLiteral("?");
    }
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The console's lines as usual, then one table of every job beside its bound.
class BoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregate rows and runs with no iterations are skipped, which also keeps the
            // division below from dividing by zero.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) {
                continue;
            }
            const double n = static_cast<double>(r.iterations);
            // Keyed by the registered name, so a later run of the same job replaces the earlier
            // one.
            m_measured[r.run_name.function_name] = {r.real_accumulated_time / n, r.cpu_accumulated_time / n,
                                              r.error_occurred, loadAverage().toStdString()};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const GeneratorSizes s = shopSizes();
        std::printf("\nLarge shop: %d months, %d bills a day, %d receipts a month, %d goods; lists: %d goods\n",
                    s.months, s.salesPerDay, s.receiptsPerMonth, s.styles * s.colours * s.sizes,
                    listSizes().styles * listSizes().colours * listSizes().sizes);
        std::printf("%-40s %12s %12s  %-44s %s\n", "job", "wall s", "cpu s", "bound", "load avg 1/5/15");
        for (const Job& j : jobs()) {
            // The registered names carry the "Large/" prefix, which the names in jobs() lack.
            const auto it = m_measured.find("Large/" + j.name);
            if (it == m_measured.end()) {
                continue;
            }
            const Measured& m = it->second;
            std::string bound;
            bool ok = !m.failed;
            char buf[160];
            const double mine = j.bound.cpu ? m.cpu : m.wall;
            if (j.bound.seconds > 0) {
                std::snprintf(buf, sizeof buf, "<= %.3g s", j.bound.seconds);
                bound += buf;
                ok = ok && mine <= j.bound.seconds;
            }
            if (j.bound.relativeTo != nullptr) {
                const auto other = m_measured.find(std::string("Large/") + j.bound.relativeTo);
                if (other != m_measured.end()) {
                    const double base = j.bound.cpu ? other->second.cpu : other->second.wall;
                    // A base time of zero gives a ratio of 0, which always passes.
                    const double ratio = base > 0 ? mine / base : 0;
                    std::snprintf(buf, sizeof buf, "%s<= %.2gx %s (%.2fx)", bound.empty() ? "" : ", ",
                                  j.bound.ratio, j.bound.relativeTo, ratio);
                    ok = ok && ratio <= j.bound.ratio;
                } else {
                    std::snprintf(buf, sizeof buf, "%s<= %.2gx %s (not run)", bound.empty() ? "" : ", ",
                                  j.bound.ratio, j.bound.relativeTo);
                    // When the job it is measured against did not run, the bound counts as missed.
                    ok = false;
                }
                bound += buf;
            }
            // A job with neither seconds nor relativeTo prints as a reference row with no verdict.
            const bool reference = bound.empty();
            std::printf("%-40s %12.3f %12.3f  %-44s %s  %s\n", j.name.c_str(), m.wall, m.cpu,
                        reference ? "(reference)" : bound.c_str(), m.load.c_str(),
                        m.failed ? "FAILED" : reference ? "" : ok ? "ok" : "MISSED");
        }
        std::fflush(stdout);
    }

private:
    struct Measured {
        double wall;
        double cpu;
        bool failed;
        std::string load;
    };
    std::map<std::string, Measured> m_measured;
};

}  // namespace

bool enabled()
{
    const QByteArray v = qgetenv("SHOP_BENCH_LARGE");
    return !v.isEmpty() && v != "0";
}

GeneratorSizes shopSizes()
{
    GeneratorSizes s;
    // With the defaults, 50000 / (10 * 8) = 625 styles; a count not divisible by 80 rounds down.
    s.styles = envInt("SHOP_BENCH_GOODS", 50000) / (s.colours * s.sizes);
    s.months = envInt("SHOP_BENCH_YEARS", 5) * 12;
    // With the defaults, 10 tills * 110 bills = 1100 retail bills a day.
    s.salesPerDay = envInt("SHOP_BENCH_COUNTERS", 10) * envInt("SHOP_BENCH_BILLS_PER_COUNTER", 110);
    s.receiptsPerMonth = envInt("SHOP_BENCH_RECEIPTS_PER_MONTH", 626);
    return s;
}

GeneratorSizes listSizes()
{
    GeneratorSizes s;
    // 200000 / 80 = 2500 styles; every other size keeps its GeneratorSizes default.
    s.styles = envInt("SHOP_BENCH_LIST_GOODS", 200000) / (s.colours * s.sizes);
    return s;
}

QString shopPath()
{
    return Generator::ensureDatabase(shopSizes());
}

QString listPath()
{
    return Generator::ensureDatabase(listSizes());
}

// An existing target is returned untouched, even if prepare has changed since. Because preparation
// happens under ".new" and the rename comes last, an interrupted build leaves no target, so the
// next call builds it again.
QString derived(const QString& source, const QString& name, void (*prepare)(const QString& path))
{
    const QString target = Generator::besideDatabase(source, QLatin1Char('_') + name);
    if (QFile::exists(target)) {
        return target;
    }
    const QString building = target + QStringLiteral(".new");
    Generator::removeWithJournal(building);
    if (!QFile::copy(source, building)) {
        throw std::runtime_error("cannot copy " + source.toStdString());
    }
    // Gives the owner write access, so that prepare can change the copy even when the source is
    // read-only.
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    prepare(building);
    // The journal files of the building name are removed before the rename, so none are left
    // behind under that name.
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    QFile::rename(building, target);
    return target;
}

int addJob(const char* name, JobFn fn, Bound bound)
{
    jobs().push_back({name, fn, bound});
    // The count is returned only to initialise the static that LARGE_JOB declares.
    return static_cast<int>(jobs().size());
}

void runJobs()
{
    const int iterations = envInt("SHOP_BENCH_ITERATIONS", 3);
    for (const Job& j : jobs()) {
        benchmark::RegisterBenchmark(("Large/" + j.name).c_str(), j.fn)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    // Only the jobs run; a filter given picks among them by the start of their name.
    std::string filter = benchmark::GetBenchmarkFilter();
    // A filter of "Cost" becomes "^Large/(Cost)". An empty filter, "." or "all" runs every job.
    filter = filter.empty() || filter == "." || filter == "all" ? std::string("^Large/") : "^Large/(" + filter + ")";
    BoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter);
}

}  // namespace LargeShop
