// Saving every right of an operator who had none ("全选" then "保存" on the rights
// page: 32 navigation items and 12 function buttons of the delivered menus) on
// a copy of the generated database, against one bare transaction inserting the
// same rows. Each iteration starts from an operator without rights. The counter
// "ratio" is the save's median time over the bare insert's.
#include "Generator.h"

#include "core/Db.h"
#include "system/Rights.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

void clearRights(Connection& conn, const QString& operno)
{
    Transaction tx(conn);
    conn.exec(QStringLiteral("delete from rolelist where operno=:o"), {{QStringLiteral(":o"), operno}});
    conn.exec(QStringLiteral("delete from rolelist2 where operno=:o"), {{QStringLiteral(":o"), operno}});
    tx.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Rights_SelectAllAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rights.mdb"));
    if (!Generator::copyDatabase(path)) {
        state.SkipWithError("cannot copy the generated database");
        return;
    }
    Connection conn;
    conn.open(path);
    const QString operno = QStringLiteral("B01");
    conn.exec(QStringLiteral("insert into operator (operno, opername, pwd) values (:o, 'bench', '')"),
              {{QStringLiteral(":o"), operno}});
    QList<RightItem> menus = MenuRightItems(conn);
    QList<RightItem> funcs = FuncRightItems(conn);
    LoadOperatorRights(conn, operno, menus, funcs);
    const QList<bool> allMenus(menus.size(), true);
    const QList<bool> allFuncs(funcs.size(), true);

    using Clock = std::chrono::steady_clock;
    // The median run of each, so a busy machine counts against neither.
    std::vector<double> saves;
    std::vector<double> bares;
    // Processor time as well: the disk's sync at commit, the same for both, is
    // most of the wall time and varies most on a busy machine.
    std::vector<double> saveCpu;
    std::vector<double> bareCpu;
    for (auto _ : state) {
        clearRights(conn, operno);
        LoadOperatorRights(conn, operno, menus, funcs);
        auto t0 = Clock::now();
        std::clock_t c0 = std::clock();
        SaveOperatorRights(conn, operno, menus, allMenus, funcs, allFuncs);
        LoadOperatorRights(conn, operno, menus, funcs);
        saves.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        saveCpu.push_back(static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);

        clearRights(conn, operno);
        t0 = Clock::now();
        c0 = std::clock();
        {
            const QSqlDatabase db = conn.database();
            QSqlQuery q(db);
            q.exec(QStringLiteral("begin immediate"));
            q.prepare(QStringLiteral("insert into rolelist (operno, menuid) values (:o, :m)"));
            for (const RightItem& it : menus) {
                q.bindValue(QStringLiteral(":o"), operno);
                q.bindValue(QStringLiteral(":m"), it.menuid);
                q.exec();
            }
            q.prepare(QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values (:o, :m, :f)"));
            for (const RightItem& it : funcs) {
                q.bindValue(QStringLiteral(":o"), operno);
                q.bindValue(QStringLiteral(":m"), it.menuid);
                q.bindValue(QStringLiteral(":f"), it.funcid);
                q.exec();
            }
            q.exec(QStringLiteral("commit"));
        }
        bares.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        bareCpu.push_back(static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
    }
    state.counters["items"] = static_cast<double>(menus.size() + funcs.size());
    const double save = median(saves);
    const double bare = median(bares);
    state.counters["save_ms"] = save * 1000;
    state.counters["bare_ms"] = bare * 1000;
    state.counters["ratio"] = save / bare;
    state.counters["save_cpu_ms"] = median(saveCpu) * 1000;
    state.counters["bare_cpu_ms"] = median(bareCpu) * 1000;
    state.counters["cpu_ratio"] = median(saveCpu) / median(bareCpu);
}
BENCHMARK(BM_Rights_SelectAllAndSave)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
