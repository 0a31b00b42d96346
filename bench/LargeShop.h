#pragma once

// The large-shop mode of the benchmarks (make bench-large): the jobs a shop with
// years of history waits for, each measured beside its bound, on databases that
// are generated once under the temporary folder and then reused. Plain
// `make bench` and the tests never run them.
//
// Sizes come from the environment; the defaults are the five-year shop:
//   SHOP_BENCH_LARGE=1                  turns the mode on (make bench-large sets it)
//   SHOP_BENCH_YEARS=5                  years of documents, ending yesterday
//   SHOP_BENCH_COUNTERS=10              tills selling every day
//   SHOP_BENCH_BILLS_PER_COUNTER=110    retail bills per till and day, 3 lines each
//   SHOP_BENCH_RECEIPTS_PER_MONTH=626   purchase receipts per month, 20 lines each
//   SHOP_BENCH_GOODS=50000              goods of the shop (styles x 10 colours x 8 sizes)
//   SHOP_BENCH_LIST_GOODS=200000        goods of the database for the list jobs
//   SHOP_BENCH_ITERATIONS=3             runs of each job
// TMPDIR chooses the temporary folder (the five-year shop takes about 1.3 GB).
// The files have no statistics (no ANALYZE), as a shop's file has none, so the
// plans measured are the ones a shop gets.
//
// A job is a Google Benchmark function registered with LARGE_JOB beside its
// bound; the run ends with a table of every job, its time and its bound.

#include "Generator.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace LargeShop {

bool enabled();

GeneratorSizes shopSizes();
GeneratorSizes listSizes();

// The shop with its years of documents, and the database of many goods for the
// list jobs. Both are generated on first use and reused afterwards.
QString shopPath();
QString listPath();

// A database derived from another once and kept beside it: made by `prepare`
// on a copy of `source` when no file of that name exists yet; `name` must
// change whenever `prepare` does.
QString derived(const QString& source, const QString& name, void (*prepare)(const QString& path));

// What a job must stay within: at most `seconds` (when above 0) and at most
// `ratio` times the time of the job named `relativeTo` (when given), comparing
// wall time, or processor time when `cpu` is set.
struct Bound {
    double seconds = 0;
    const char* relativeTo = nullptr;
    double ratio = 0;
    bool cpu = false;
};

// A reference job: measured for the others' ratios, with no bound of its own.
inline constexpr Bound kReference{};

using JobFn = void (*)(benchmark::State&);

// Registers a job of the large mode; returns a dummy so it can run at start-up.
int addJob(const char* name, JobFn fn, Bound bound);

// Runs every job and prints the table; --benchmark_filter=X runs only the jobs
// whose name starts with the regular expression X.
void runJobs();

}  // namespace LargeShop

// LARGE_JOB(CostMonth_Fifo, (LargeShop::Bound{.seconds = 3})) registers the
// function BM_CostMonth_Fifo as the job "Large/CostMonth_Fifo".
#define LARGE_JOB(name, bound) \
    [[maybe_unused]] static const int large_job_##name = LargeShop::addJob(#name, BM_##name, bound)
