// A scanned barcode at the till on the generated 200,000 goods: the whole step
// that adds the line to an open bill of 30 lines (look-up, new line, prices,
// totals) against the look-up alone, both timed in the same iterations. The
// counter "ratio" is the whole step's time over the look-up's.
#include "Generator.h"

#include "core/Db.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "documents/RetailBill.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kStyles = 2500;
constexpr int kBillLines = 30;
// Distinct goods scanned before the bill is started afresh, so that every scan
// is of an item the bill has not seen yet (nothing of it cached).
constexpr int kFreshItems = 5000;

QString scannedBarcode(int i)
{
    return Generator::barcodeOf((i * 37) % kStyles, i % 10, i % 8);
}

// An open bill of 30 lines of goods other than the scanned ones.
void startBill(RetailBill& bill)
{
    bill.NewDj();
    for (int i = 0; i < kBillLines; ++i) {
        bill.AddGoods(Generator::goodsCode(kStyles - 1 - i, i % 10, i % 8));
    }
}

void BM_SaleLine_ScannedIntoBillOf30(benchmark::State& state)
{
    // The generated file is only read, and from a copy.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sale.mdb"));
    if (!QFile::copy(Generator::ensureDatabase(), path)) {
        state.SkipWithError("cannot copy the generated database");
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection conn;
    conn.open(path);
    OperName = QStringLiteral("admin");

    std::vector<QString> texts;
    for (int i = 0; i < kFreshItems; ++i) {
        texts.push_back(scannedBarcode(i));
        QString spno;
        if (i < 50 && FindGoods(conn, texts.back(), spno) != 1) {
            state.SkipWithError("a generated barcode does not find its goods item");
            return;
        }
    }

    RetailBill bill(conn);
    startBill(bill);
    using Clock = std::chrono::steady_clock;
    double lookUp = 0;
    double whole = 0;
    int i = 0;
    for (auto _ : state) {
        if (i == kFreshItems) {
            startBill(bill);
            i = 0;
        }
        const QString& text = texts[static_cast<size_t>(i++)];
        const auto t0 = Clock::now();
        QString spno;
        if (FindGoods(conn, text, spno) == 1) {
            const auto t1 = Clock::now();
            bill.AddGoods(spno);
            const auto t2 = Clock::now();
            const double find = std::chrono::duration<double>(t1 - t0).count();
            const double step = std::chrono::duration<double>(t2 - t0).count();
            lookUp += find;
            whole += step;
            state.SetIterationTime(step);
        } else {
            state.SkipWithError("a scan found no single goods item");
            break;
        }
        // Back to 30 lines, outside the timed step.
        bill.DeleteLine();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && lookUp > 0) {
        state.counters["findgoods_us"] = lookUp / n * 1e6;
        state.counters["step_us"] = whole / n * 1e6;
        state.counters["ratio"] = whole / lookUp;
    }
    if (bill.qryD.recordCount() != kBillLines) {
        state.SkipWithError("the bill did not stay at 30 lines");
    }
}
BENCHMARK(BM_SaleLine_ScannedIntoBillOf30)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
