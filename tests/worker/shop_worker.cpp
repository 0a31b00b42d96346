// A counter without a screen, for the crash and concurrency tests: it opens the
// shop database as the program does and, from a seed, keeps saving documents
// through the same logic classes the sale screen uses. After every commit it
// appends one line to its log and hands it to the system at once, so a test
// that kills it knows what must be in the database.
//
//   shop_worker init <db>                           a new database with the goods,
//                                                   members and kinds the worker uses
//   shop_worker run <db> <log> <seed> <count> <mix>  <count> documents (0: until killed)
//
//   shop_worker stall <db> backup|restore <archive>  a backup into, or a restore
//                                                   from, the archive that stops for
//                                                   good once under way, for a test
//                                                   to kill it there
//
// <mix> is "all" (first, while no document exists, opening balances for some
// goods; then sales of every kind, holds, recalls, whole-bill returns,
// purchase receipts, stock counts, voiding and red reversal of those, a month's
// cost calculation and the stock tidy-up),
// "sales" (plain retail bills) or "held" (holding and recalling other counters'
// held bills). It prints "ready" once the database is open. The exit code is 0
// when every save went through, 2 when one failed (the error is on stderr).
#include "core/Clock.h"
#include "core/DbError.h"
#include "core/DbSetup.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "documents/Checkout.h"
#include "documents/DjDocument.h"
#include "documents/HeldBills.h"
#include "documents/RetailBill.h"
#include "stock/CostCalc.h"
#include "stock/Qcye.h"
#include "system/BackupRestore.h"

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGoods = 12;
constexpr int kMembers = 3;

QString goodsCode(int i)
{
    return u"G%1"_s.arg(i, 3, 10, QLatin1Char('0'));
}

QString memberCode(int i)
{
    return u"V%1"_s.arg(i, 3, 10, QLatin1Char('0'));
}

void init(const QString& path)
{
    DbSetup::createDatabase(path);
    Connection conn;
    conn.open(path);
    Transaction tx(conn);
    conn.exec(u"insert into colors (colorno, colorname) values ('01', '黑色'), ('02', '白色')"_s);
    conn.exec(u"insert into sizes (sizeno, sizename) values ('M', '中号'), ('L', '大号')"_s);
    for (int i = 1; i <= kGoods; ++i) {
        conn.exec(u"insert into goods (spno, barcode, spname, spmodal, spdw, colorno, sizeno, lsprice, "
                  "vipprice, xsprice, score) values (:spno, :bar, :name, :modal, '件', :color, :size, "
                  ":ls, :vip, :xs, :score)"_s,
                  {{u":spno"_s, goodsCode(i)},
                   {u":bar"_s, u"69000%1"_s.arg(i, 4, 10, QLatin1Char('0'))},
                   {u":name"_s, u"衬衫%1"_s.arg(i)},
                   {u":modal"_s, u"K%1"_s.arg(i / 4)},
                   {u":color"_s, i % 2 ? u"01"_s : u"02"_s},
                   {u":size"_s, i % 3 ? u"M"_s : u"L"_s},
                   {u":ls"_s, 19.9 + 10 * i},
                   {u":vip"_s, 17.5 + 9 * i},
                   {u":xs"_s, 15.3 + 8 * i},
                   {u":score"_s, i % 4}});
    }
    conn.exec(u"insert into seller (sellerno, sellername) values ('S01', '供应商一')"_s);
    conn.exec(u"insert into membertype (typeno, typename, zktype, zkd, jftype, jfrate) values "
              "('01', '折扣卡', 'ZK', 0.88, 'JE', 10), ('02', '贵宾卡', 'VIP', 1, 'SP', 0), "
              "('03', '批发卡', 'XS', 1, 'NOT', 0)"_s);
    for (int i = 1; i <= kMembers; ++i) {
        conn.exec(u"insert into member (membercode, membername, typeno, qcscore, hjscore, hjje, state) "
                  "values (:code, :name, :type, 0, 0, 0, '正常')"_s,
                  {{u":code"_s, memberCode(i)},
                   {u":name"_s, u"会员%1"_s.arg(i)},
                   {u":type"_s, u"%1"_s.arg(i, 2, 10, QLatin1Char('0'))}});
    }
    tx.commit();
}

class Worker {
public:
    Worker(Connection& conn, const QString& logPath, quint32 seed)
        : m_conn(conn), m_bill(conn), m_rng(seed)
    {
        m_log = ::open(logPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (m_log < 0) {
            throw std::runtime_error("cannot open the log");
        }
        m_kinds = m_pay.LoadSkTypes(conn);
        m_bill.NewDj();
    }
    ~Worker() { ::close(m_log); }

    // One document of the mix; a failed save throws.
    void step(const QString& mix)
    {
        if (mix == u"sales"_s) {
            sale();
            return;
        }
        if (mix == u"held"_s) {
            if (pick(3) == 0) {
                recallListed();
            } else {
                hold();
            }
            return;
        }
        switch (pick(12)) {
        case 0:
            hold();
            break;
        case 1:
            recallListed();
            break;
        case 2:
            wholeReturn();
            break;
        case 3:
            stockDocument(receiptConfig());
            break;
        case 4:
            stockDocument(countConfig());
            break;
        case 5:
            voidOrReverse();
            break;
        case 6:
            if (pick(4) == 0) {
                costMonth();
            } else {
                sale();
            }
            break;
        case 7:
            if (pick(4) == 0) {
                TidyStockBalance(m_conn);
                log(u"TIDY"_s);
            } else {
                sale();
            }
            break;
        default:
            sale();
            break;
        }
    }

    // Opening balances for some goods, a row at a time as the opening balance
    // page posts them. Once any counter has saved a document they are refused,
    // and a goods item another counter gave its row meanwhile is refused too:
    // both are right refusals, any other fails the worker.
    void openingBalances()
    {
        QcyeBook book(m_conn);
        book.open();
        for (int i = 1; i <= kGoods; ++i) {
            if (pick(2) != 0) {
                continue;
            }
            const int qcsl = 1 + pick(30);
            const double qcje = qcsl * (5 + pick(40) + 0.5);
            book.qry.append();
            book.setCode(goodsCode(i));
            book.qry.setValue(u"qcsl"_s, qcsl);
            book.qry.setValue(u"qcje"_s, qcje);
            try {
                book.qry.post();
            } catch (const QcyeRefused& r) {
                book.qry.cancel();
                if (r.text() == kBusinessStarted) {
                    return;
                }
                if (r.text() == u"商品已存在"_s) {
                    continue;
                }
                throw;
            }
            log(u"QCYE %1 %2 %3"_s.arg(goodsCode(i)).arg(qcsl).arg(qcje, 0, 'f', 2));
        }
    }

private:
    int pick(int n) { return static_cast<int>(m_rng() % static_cast<quint32>(n)); }

    void log(const QString& line)
    {
        const QByteArray b = (line + u'\n').toUtf8();
        if (::write(m_log, b.constData(), static_cast<size_t>(b.size())) != b.size()) {
            throw std::runtime_error("cannot write the log");
        }
    }

    // Lines of every kind: sold, discounted, more than one piece, given away and
    // taken back; now and then a member, whose type sets the prices and points.
    void fillBill()
    {
        const int n = 1 + pick(5);
        for (int i = 0; i < n; ++i) {
            m_bill.AddGoods(goodsCode(1 + pick(kGoods)));
            switch (pick(6)) {
            case 0:
                m_bill.SetQuantity(1, 2 + pick(3));
                break;
            case 1:
                m_bill.SetDiscount(1, 0.85);
                break;
            case 2:
                if (i > 0) {
                    m_bill.SetGift();
                }
                break;
            case 3:
                if (i > 0) {
                    m_bill.SetReturn();
                }
                break;
            default:
                break;
            }
        }
        if (pick(2) == 0) {
            LoadMemberByCode(m_bill, memberCode(1 + pick(kMembers)));
            m_bill.RepriceAll();
        }
    }

    // Pays as a cashier would: part by card and the rest in cash with change,
    // or all in cash; a refund goes back in cash.
    void checkout()
    {
        CheckoutPayments pay = m_pay;
        pay.rows.clear();
        pay.FDue = m_bill.qryM.asFloat(u"hjje"_s);
        pay.UpdateSums();
        if (pay.FDue > 1 && !m_kinds.isEmpty() && pick(2) == 0) {
            pay.AddPayment(m_kinds.first(), std::floor(pay.FDue / 2));
            pay.AddCash(pay.cashBoxAmount() + 50);
        } else if (pay.FDue > 0) {
            pay.AddCash(pay.cashBoxAmount() + pick(3) * 10);
        } else {
            pay.AddCash(pay.cashBoxAmount());
        }
        const int lines = m_bill.qryD.recordCount();
        SaveRetailBill(m_bill, pay);
        log(u"SALE %1 %2 %3 %4"_s.arg(m_bill.qryM.asInteger(u"pid"_s))
                .arg(m_bill.qryM.asString(u"djno"_s))
                .arg(m_bill.qryM.asFloat(u"hjje"_s), 0, 'f', 2)
                .arg(lines));
        m_bill.NewDj();
    }

    void sale()
    {
        fillBill();
        checkout();
    }

    void hold()
    {
        fillBill();
        const double hjje = m_bill.qryM.asFloat(u"hjje"_s);
        const int lines = m_bill.qryD.recordCount();
        const int pid = HoldDj(m_bill);
        log(u"HOLD %1 %2 %3"_s.arg(pid).arg(hjje, 0, 'f', 2).arg(lines));
    }

    // What a held bill's lines were when its list showed them.
    static QStringList linesText(RecordSet& rs)
    {
        QStringList out;
        rs.forEachRow([&](int row) {
            out << u"%1 %2 %3"_s.arg(rs.valueAt(row, u"spno"_s).toString())
                       .arg(rs.valueAt(row, u"sl"_s).toDouble())
                       .arg(rs.valueAt(row, u"je"_s).toDouble(), 0, 'f', 2);
        });
        return out;
    }

    // Shows the held list, waits as a cashier would, then recalls one of the
    // listed bills: it must be the bill the list showed, or be refused.
    void recallListed()
    {
        RecordSet list(&m_conn);
        OpenHeldBills(list);
        if (list.recordCount() == 0) {
            sale();
            return;
        }
        // The newest bills are the ones most often taken back soon.
        list.moveTo(pick(2) == 0 ? 0 : pick(list.recordCount()));
        const HeldBillRef ref = HeldBillRefOf(list);
        const int pid = ref.pid;
        RecordSet shown(&m_conn);
        OpenHeldLines(shown, pid);
        const QStringList expected = linesText(shown);
        QThread::usleep(static_cast<unsigned long>(pick(10000)));

        log(u"TRY %1"_s.arg(pid));
        try {
            RecallDj(m_bill, HeldBillRefOf(list));
        } catch (const Refused& r) {
            if (r.text() != kHeldBillGone) {
                throw;
            }
            log(u"GONE %1"_s.arg(pid));
            return;
        }
        const QStringList got = linesText(m_bill.qryD);
        log(u"%1 %2"_s.arg(got == expected ? u"RECALL"_s : u"WRONG"_s).arg(pid));
        checkout();
    }

    // Takes back a whole saved bill: its lines negated, refunded in cash.
    void wholeReturn()
    {
        RecordSet saved(&m_conn);
        const QDate today = Clock::today();
        OpenSavedBills(saved, DayStart(today.addDays(-1)), DayEnd(today));
        if (saved.recordCount() == 0) {
            sale();
            return;
        }
        saved.moveTo(pick(saved.recordCount()));
        if (ReturnWholeDj(m_bill, static_cast<int>(saved.asInteger(u"pid"_s))) == 0) {
            m_bill.NewDj();
            return;
        }
        checkout();
    }

    // A document the page could not save or change: the worker stops with the
    // page's last message.
    [[noreturn]] static void failed(const DjDocument& doc, const char* what)
    {
        const QString text = doc.notices().isEmpty() ? QString() : doc.notices().last().text;
        throw std::runtime_error(std::string(what) + ": " + text.toStdString());
    }

    void logDocument(const DjDocument& doc)
    {
        log(u"DOC %1 %2 %3 %4 %5"_s.arg(doc.FDjType)
                .arg(doc.pid())
                .arg(doc.qryM.asString(u"djno"_s))
                .arg(doc.qryM.asFloat(u"hjje"_s), 0, 'f', 2)
                .arg(doc.qryD.recordCount()));
    }

    // A purchase receipt from the supplier, or a stock count of signed
    // adjustments, saved through the document the pages use.
    void stockDocument(const DjDocument::Config& config)
    {
        DjDocument doc(m_conn, config);
        doc.Append();
        if (config.withSeller) {
            doc.setMaster(u"sellerno"_s, u"S01"_s);
        }
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            doc.AppendLine();
            doc.qryD.setValue(u"spno"_s, goodsCode(1 + pick(kGoods)));
            doc.qryD.setValue(u"sl"_s, config.withSeller ? 1 + pick(20) : pick(7) - 3);
            if (config.withSeller) {
                doc.qryD.setValue(u"price"_s, 5 + pick(60) + 0.5);
            }
            doc.qryD.post();
        }
        if (!doc.Save()) {
            failed(doc, "document save");
        }
        logDocument(doc);
    }

    // Voiding or reversing is refused rightly once another counter voided the
    // document meanwhile.
    bool stillCurrent(int pid)
    {
        return m_conn.scalar(u"select count(*) from djm where pid = :pid"_s, {{u":pid"_s, pid}}).toInt() != 0;
    }

    // Voids the first or last receipt or count, or writes its red reversal.
    void voidOrReverse()
    {
        DjDocument doc(m_conn, pick(2) == 0 ? receiptConfig() : countConfig());
        doc.NavigateDj(pick(2) == 0 ? 1 : 4);
        if (!doc.hasDj()) {
            stockDocument(receiptConfig());
            return;
        }
        const int pid = doc.pid();
        if (pick(2) == 0) {
            if (!doc.CanVoid()) {
                return;
            }
            log(u"VOIDING %1"_s.arg(pid));
            if (!doc.Void()) {
                if (!stillCurrent(pid)) {
                    log(u"GONE %1"_s.arg(pid));
                    return;
                }
                failed(doc, "void");
            }
            log(u"VOID %1"_s.arg(pid));
        } else {
            if (!doc.CanReverse()) {
                return;
            }
            if (!doc.Reverse()) {
                if (!stillCurrent(pid)) {
                    log(u"GONE %1"_s.arg(pid));
                    return;
                }
                failed(doc, "red reversal");
            }
            logDocument(doc);
        }
    }

    // The next month's cost, as the cost calculation dialog runs it.
    void costMonth()
    {
        const CostPeriod period = NextCostPeriod(m_conn);
        const CostCalcOutcome out = RunCostCalc(m_conn, period.sdt, period.edt);
        // Refused rightly when another counter costed that month meanwhile.
        if (!out.ok && NextCostPeriod(m_conn) == period) {
            throw std::runtime_error("cost calculation: " + out.error.toStdString());
        }
        if (out.ok) {
            log(u"COST %1"_s.arg(period.sdt.toString(u"yyyy-MM"_s)));
        }
    }

    Connection& m_conn;
    RetailBill m_bill;
    CheckoutPayments m_pay;
    QList<PaymentKind> m_kinds;
    std::mt19937 m_rng;
    int m_log = -1;
};

int run(const QStringList& args)
{
    const QString db = args.value(2);
    const QString logPath = args.value(3);
    const quint32 seed = args.value(4).toUInt();
    const int count = args.value(5).toInt();
    const QString mix = args.value(6, u"all"_s);

    TdmMain dm;
    if (!dm.ConnectDatabase(db)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(dm.lastError()));
        return 2;
    }
    OperNo = u"001"_s;
    OperName = u"admin"_s;
    Worker w(dm.conn, logPath, seed);
    std::printf("ready\n");
    std::fflush(stdout);
    if (mix == u"all"_s) {
        try {
            w.openingBalances();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "opening balance failed: %s\n", qPrintable(errorText(e)));
            return 2;
        }
    }
    for (int i = 0; count == 0 || i < count; ++i) {
        try {
            w.step(mix);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(errorText(e)));
            return 2;
        }
    }
    return 0;
}

}  // namespace

// Prints "working" and waits to be killed once the work has written part of
// its temporary files: for a backup, once the archive is being written (the
// snapshot is the first fifth), for a restore once the extraction began.
int stall(const QString& db, const QString& what, const QString& archive)
{
    Connection conn;
    conn.open(db);
    std::printf("ready\n");
    std::fflush(stdout);
    const int after = what == u"backup"_s ? 20 : 0;
    const ArchiveProgress stop = [after](int percent) {
        if (percent > after && percent < 100) {
            std::printf("working\n");
            std::fflush(stdout);
            for (;;) {
                QThread::sleep(1);
            }
        }
    };
    if (what == u"backup"_s) {
        BackupDatabase(conn, archive, stop);
    } else {
        RestoreDatabase(conn, archive, QDateTime::currentDateTime(), stop);
    }
    return 3;  // it was to stop on the way
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == u"init"_s && args.size() == 3) {
            init(args.value(2));
            return 0;
        }
        if (args.value(1) == u"run"_s && args.size() >= 6) {
            return run(args);
        }
        if (args.value(1) == u"stall"_s && args.size() == 5) {
            return stall(args.value(2), args.value(3), args.value(4));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 2;
    }
    std::fprintf(stderr, "usage: shop_worker init <db> | run <db> <log> <seed> <count> [all|sales|held] | "
                         "stall <db> backup|restore <archive>\n");
    return 1;
}
