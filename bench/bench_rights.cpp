// Saving every right of an operator who had none ("全选" then "保存" on the rights
// page: 32 navigation items and 12 function buttons of the delivered menus) on
// a copy of the generated database, against one bare transaction inserting the
// same rows. Each iteration starts from an operator without rights. The counter
// "ratio" is the save's time over the bare insert's.
#include "Generator.h"

#include "core/Db.h"
#include "system/Rights.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void clearRights(Connection& conn, const QString& operno)
{
    Transaction tx(conn);
    conn.exec(QStringLiteral("delete from rolelist where operno=:o"), {{QStringLiteral(":o"), operno}});
    conn.exec(QStringLiteral("delete from rolelist2 where operno=:o"), {{QStringLiteral(":o"), operno}});
    tx.commit();
}

void BM_Rights_SelectAllAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rights.mdb"));
    if (!QFile::copy(Generator::ensureDatabase(), path)) {
        state.SkipWithError("cannot copy the generated database");
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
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
    double save = 0;
    double bare = 0;
    for (auto _ : state) {
        clearRights(conn, operno);
        LoadOperatorRights(conn, operno, menus, funcs);
        auto t0 = Clock::now();
        SaveOperatorRights(conn, operno, menus, allMenus, funcs, allFuncs);
        LoadOperatorRights(conn, operno, menus, funcs);
        save += std::chrono::duration<double>(Clock::now() - t0).count();

        clearRights(conn, operno);
        t0 = Clock::now();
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
        bare += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.counters["items"] = static_cast<double>(menus.size() + funcs.size());
    state.counters["save_ms"] = save * 1000 / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? save / bare : 0;
}
BENCHMARK(BM_Rights_SelectAllAndSave)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
