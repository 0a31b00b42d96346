// Saving a retail bill (20 lines, a bank-card and a cash payment, a member with
// points by amount) against one bare SQLite transaction that writes the same rows,
// both on one copy of the generated database. The generated file itself is never
// written: every save commits.
#include "Generator.h"

#include "core/Db.h"
#include "core/MainDM.h"
#include "documents/Checkout.h"
#include "documents/RetailBill.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The number of lines billGoods() returns for each bill.
constexpr int kLines = 20;
// The member whose type benchDatabase() switches to the amount-based type, and whose points and
// total both benchmarks raise.
const QString kMember = u"M0000001"_s;

// With no text the statement already prepared in q runs; otherwise the text is run. Any failure
// throws, so a statement that did not run is never timed as if it had.
void must(QSqlQuery& q, const QString& sql = QString())
{
    if (!(sql.isEmpty() ? q.exec() : q.exec(sql))) {
        throw std::runtime_error(q.lastError().text().toStdString());
    }
}

// One copy of the generated database for the whole run, with a member type whose
// points go by the amount.
QString benchDatabase()
{
    // Static, so the copy is made once, both benchmarks write to the same file, and the directory
    // lasts until the process ends.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(u"retailsave.mdb"_s);
        if (!QFile::copy(Generator::ensureDatabase(), path)) {
            throw std::runtime_error("cannot copy the generated database");
        }
        // Owner read and write are set so the copy can be written whatever permissions the source
        // file had.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Connection conn;
        conn.open(path);
        // The member type has a 0.9 discount and a rate of 10, the same figures the bare
        // statements use for prices and points.
        conn.exec(
            u"insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) "
            "values ('BJ', '积分卡', 'ZK', 0.9, 'JE', 10)"_s);
        conn.exec(u"update member set typeno = 'BJ' where membercode = :m"_s, {{u":m"_s, kMember}});
    }
    return path;
}

// The 20 goods of one bill: spread over the styles, a different set each time.
QStringList billGoods(int round)
{
    QStringList out;
    for (int i = 0; i < kLines; ++i) {
        const int g = round * kLines + i;
        out << Generator::goodsCode((g * 37) % 2500, g % 10, (g / 10) % 8);
    }
    return out;
}

void BM_RetailSave(benchmark::State& state)
{
    Connection conn;
    conn.open(benchDatabase());
    OperName = u"admin"_s;
    RetailBill bill(conn);
    const PaymentKind bank{u"BANK"_s, u"银行卡"_s, u"F2"_s, QString(), u"F"_s, u"F"_s};
    int round = 0;
    for (auto _ : state) {
        // Filling the bill, the member and the payments is paused; only SaveRetailBill is timed.
        state.PauseTiming();
        bill.NewDj();
        for (const QString& spno : billGoods(round++)) {
            bill.AddGoods(spno);
        }
        bill.SetMember(BillMember{kMember, u"会员1"_s, u"积分卡"_s, 0}, u"BJ"_s);
        CheckoutPayments pay;
        pay.LoadSkTypes(conn);
        // The amount due is the bill's total after the member's discount, read from the master
        // record.
        pay.FDue = bill.qryM.asFloat(u"hjje"_s);
        pay.UpdateSums();
        pay.AddPayment(bank, 100);
        pay.AddCash(pay.cashBoxAmount() + 50);  // cash with change: two payments
        // The save is only timed with exactly the two payments the bare version writes; any other
        // count stops the run.
        if (pay.rows.size() != 2) {
            state.SkipWithError("expected two payments");
            break;
        }
        state.ResumeTiming();

        SaveRetailBill(bill, pay);
    }
    // Each iteration saves one bill.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetailSave)->Unit(benchmark::kMillisecond);

// What the save writes, as plain statements in one transaction: the id and number
// drawn, two payments, the member's points, the master, the numbering row, 20
// lines and their stock balance rows.
void BM_RetailSaveBareSql(benchmark::State& state)
{
    Connection conn;
    conn.open(benchDatabase());
    const QSqlDatabase db = conn.database();
    struct Line {
        QString spno;
        double price;
    };
    int round = 1000;  // other goods than the save above
    for (auto _ : state) {
        state.PauseTiming();
        QList<Line> lines;
        double hjje = 0;
        for (const QString& spno : billGoods(round++)) {
            // The member's 0.9 discount is applied here, outside the timing, and the line price is
            // later bound as both price and amount.
            const double price =
                conn.scalar(u"select lsprice from goods where spno = :s"_s, {{u":s"_s, spno}}).toDouble() *
                0.9;
            lines << Line{spno, price};
            hjje += price;
        }
        state.ResumeTiming();

        QSqlQuery q(db);
        // An immediate transaction takes the write lock before the reads of the largest ids and
        // the bill number, so nothing can change them between read and write.
        must(q, u"begin immediate"_s);
        must(q, u"select max(pid) from djm"_s);
        q.next();
        // The new id is one above the larger of the two tables' maxima; for maxima 500 and 520 it
        // is 521, and an empty table's null maximum counts as 0.
        int pid = q.value(0).toInt() + 1;
        must(q, u"select max(pid) from djm2"_s);
        q.next();
        pid = std::max(pid, q.value(0).toInt() + 1);
        must(q, u"select prefix, len, maxno from djparams where djtype = '203'"_s);
        q.next();
        // The bill number is the prefix followed by the next number padded with zeros to the
        // stored length; prefix P, length 6 and maxno 41 give P000042.
        const int no = q.value(2).toInt() + 1;
        const QString djno =
            q.value(0).toString() + u"%1"_s.arg(no, q.value(1).toInt(), 10, QLatin1Char('0'));
        // The select is finished before the other statements run; q is used again for the commit.
        q.finish();

        QSqlQuery sk(db);
        sk.prepare(
            u"insert into djsk (pid, xh, skno, skname, skje, skcode, mm) "
            "values (:pid, :xh, :skno, :skname, :skje, '', '')"_s);
        // The bank card pays 100 and cash the rest; the master records 50 more taken than due and
        // 50 of change.
        const double cash = hjje - 100;
        const QList<std::pair<QString, double>> paid{{u"BANK"_s, 100.0}, {u"CASH"_s, cash}};
        int xh = 0;
        for (const auto& [skno, skje] : paid) {
            sk.bindValue(u":pid"_s, pid);
            sk.bindValue(u":xh"_s, ++xh);
            sk.bindValue(u":skno"_s, skno);
            sk.bindValue(u":skname"_s, skno);
            sk.bindValue(u":skje"_s, skje);
            must(sk);
        }
        QSqlQuery mem(db);
        mem.prepare(
            u"update member set hjscore = coalesce(hjscore, 0) + :score, "
            "hjje = coalesce(hjje, 0) + :je where membercode = :m"_s);
        // Points are the amount over 10, rounded to the nearest whole number; an amount of 1234.5
        // gives 123.
        mem.bindValue(u":score"_s, std::nearbyint(hjje / 10));
        mem.bindValue(u":je"_s, hjje);
        mem.bindValue(u":m"_s, kMember);
        must(mem);
        QSqlQuery m(db);
        m.prepare(
            u"insert into djm (pid, djtype, djno, djdate, psn_dj, membercode, hjje, skje, zlje, score) "
            "values (:pid, '203', :no, '2024-05-01 10:00:00', 'admin', :m, :hj, :sk, :zl, :score)"_s);
        m.bindValue(u":pid"_s, pid);
        m.bindValue(u":no"_s, djno);
        m.bindValue(u":m"_s, kMember);
        m.bindValue(u":hj"_s, hjje);
        m.bindValue(u":sk"_s, hjje + 50);
        m.bindValue(u":zl"_s, 50.0);
        m.bindValue(u":score"_s, std::nearbyint(hjje / 10));
        must(m);
        QSqlQuery n(db);
        n.prepare(u"update djparams set maxno = :n where djtype = '203'"_s);
        n.bindValue(u":n"_s, no);
        must(n);
        QSqlQuery d(db);
        d.prepare(
            u"insert into djd (pid, xh, spno, sl, price1, zkd, price, je, opertype) "
            "values (:pid, :xh, :spno, 1, :p1, 0.9, :p, :p, '销售')"_s);
        QSqlQuery b(db);
        b.prepare(u"update bala set lssl = coalesce(lssl, 0) + 1 where spno = :spno"_s);
        QSqlQuery bi(db);
        bi.prepare(u"insert into bala (spno, lssl) values (:spno, 1)"_s);
        xh = 0;
        for (const Line& l : lines) {
            d.bindValue(u":pid"_s, pid);
            d.bindValue(u":xh"_s, ++xh);
            d.bindValue(u":spno"_s, l.spno);
            // Dividing by 0.9 gives back the price before discount, written as price1 beside the
            // discount rate.
            d.bindValue(u":p1"_s, l.price / 0.9);
            d.bindValue(u":p"_s, l.price);
            must(d);
        }
        for (const Line& l : lines) {
            b.bindValue(u":spno"_s, l.spno);
            must(b);
            // When the goods item has no balance row yet, the update changes nothing and a row is
            // inserted with retail quantity 1.
            if (b.numRowsAffected() == 0) {
                bi.bindValue(u":spno"_s, l.spno);
                must(bi);
            }
        }
        // The commit is inside the timing, so the disk sync counts as it does for the save.
        must(q, u"commit"_s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetailSaveBareSql)->Unit(benchmark::kMillisecond);

}  // namespace
