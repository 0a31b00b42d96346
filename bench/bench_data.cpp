// Baselines on the generated data that later measurements compare against.
#include "Generator.h"

#include "core/Db.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BarcodeEqualityLookup(benchmark::State& state)
{
    Connection conn;
    conn.open(Generator::ensureDatabase());
    Query q(conn);
    int i = 0;
    // The barcode's parts cycle through i % 2500, i % 10 and i % 8, so consecutive lookups hit
    // different items.
    for (auto _ : state) {
        q.exec(QStringLiteral("select spno from goods where barcode = :b"),
               {{QStringLiteral(":b"), Generator::barcodeOf(i % 2500, i % 10, i % 8)}});
        // Stepping to the first row makes the statement actually run; closing then frees the query
        // for the next bind.
        benchmark::DoNotOptimize(q.next());
        q.close();
        ++i;
    }
}
BENCHMARK(BM_BarcodeEqualityLookup);

}  // namespace
