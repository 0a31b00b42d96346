/*
 * Builds a large benchmark database once and hands out copies of it. ensureDatabase names the file
 * after the sizes, the current month, a generator version and a hash of the schema, and builds it
 * only when no such file exists. A build fills a side file in one transaction: fill drops the bulk
 * tables' indexes and triggers, streams rows through prepared statements with a fixed-seed random
 * generator, then recreates the dropped objects. addBatchCodes works on a caller's connection, and
 * freshCopy gives each run its own writable copy.
 */
#include "Generator.h"

#include "core/Db.h"
#include "core/DbSetup.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace Generator {

namespace {
// Raised whenever the generated content changes, so an older file is not reused.
constexpr int kGeneratorVersion = 3;
// Fixed counts of categories, sub-categories per category, brands and suppliers; leafType and the
// goods' spread over categories and brands depend on them.
constexpr int kTypeCount = 5;
constexpr int kSubTypeCount = 4;
constexpr int kBrandCount = 10;
constexpr int kSellerCount = 8;

[[noreturn]] void fail(sqlite3* db, const char* what)
{
    // Throws with the failing statement or SQL text plus SQLite's last message, so a failure
    // inside fill unwinds to its rollback.
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void run(sqlite3* db, const QString& sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(db, sql.toUtf8().constData());
    }
}

// One prepared insert with positional values, stepped once per row: millions
// of rows go in without a Qt value per cell.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK) {
            fail(db, sql);
        }
    }
    ~Insert() { sqlite3_finalize(m_st); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Each binding returns *this, so a row reads as a chain of (index, value) calls ended by
    // step().
    Insert& operator()(int i, qint64 v)
    {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    // Without this overload, an int argument would be ambiguous between the qint64 and double
    // overloads.
    Insert& operator()(int i, int v) { return (*this)(i, static_cast<qint64>(v)); }
    Insert& operator()(int i, double v)
    {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    // A null text binds as null, as the driver binds it.
    Insert& operator()(int i, const QString& v)
    {
        if (v.isNull()) {
            return null(i);
        }
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is destroyed when this call
        // returns.
        sqlite3_bind_text(m_st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& null(int i)
    {
        sqlite3_bind_null(m_st, i);
        return *this;
    }
    void step()
    {
        // Every insert must finish in one step. reset keeps the bindings, so any column not
        // rebound repeats the previous row's value.
        if (sqlite3_step(m_st) != SQLITE_DONE) {
            fail(m_db, sqlite3_sql(m_st));
        }
        sqlite3_reset(m_st);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

QString two(int v)
{
    // Zero-padded to at least two digits: 3 gives 03, and 100 stays three digits.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString stamp(const QDate& day, int hour, int minute)
{
    // For example, hour 9 and minute 5 give the day followed by 09:05:00.
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + two(hour) + QLatin1Char(':') + two(minute) +
           QStringLiteral(":00");
}

// Indexes and triggers of the tables the generator fills: dropped while the rows
// go in and made again afterwards, which is many times faster than keeping
// them up to date row by row.
struct Deferred {
    // The two lists are paired by position; creates holds the SQL that sqlite_master stored for
    // each object.
    QStringList drops;
    QStringList creates;
};

Deferred deferIndexesAndTriggers(sqlite3* db)
{
    Deferred d;
    sqlite3_stmt* st = nullptr;
    // The condition sql is not null skips automatic indexes, which have no statement to drop or
    // recreate. Sorting by type desc lists triggers before indexes.
    const char* sql =
        "select type, name, sql from sqlite_master where type in ('index', 'trigger') and sql is not null "
        "and tbl_name in ('goods', 'member', 'djm', 'djd', 'djsk', 'bala') order by type desc, name";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        fail(db, sql);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        d.drops << QStringLiteral("drop %1 %2").arg(type, name);
        d.creates << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    // The drops run only after the read of sqlite_master has been finalized.
    for (const QString& s : d.drops) {
        run(db, s);
    }
    return d;
}

}  // namespace

QString leafType(int leaf)
{
    // Turns a leaf number into a four-digit code of category leaf/4+1 and sub-category leaf%4+1,
    // e.g. leaf 6 gives 0203, which sits under category 02.
    return QStringLiteral("%1%2")
        .arg(leaf / kSubTypeCount + 1, 2, 10, QLatin1Char('0'))
        .arg(leaf % kSubTypeCount + 1, 2, 10, QLatin1Char('0'));
}

QString brandCode(int brand)
{
    // Brand 0 gives 01.
    return QStringLiteral("%1").arg(brand + 1, 2, 10, QLatin1Char('0'));
}

QString sellerCode(int seller)
{
    // Seller 4 gives S005.
    return QStringLiteral("S%1").arg(seller + 1, 3, 10, QLatin1Char('0'));
}

QString styleCode(int style)
{
    // The style is offset by 10000 and padded to six digits, e.g. style 5 gives K010005.
    return QStringLiteral("K%1").arg(style + 10000, 6, 10, QLatin1Char('0'));
}

QString goodsCode(int style, int colour, int size)
{
    // The style code is followed by two-digit colour and size, e.g. style 5, colour 3, size 12
    // gives K0100050312.
    return styleCode(style) + QStringLiteral("%1%2").arg(colour, 2, 10, QLatin1Char('0')).arg(size, 2, 10, QLatin1Char('0'));
}

// Here the style has no 10000 offset, e.g. style 5, colour 3, size 12 gives 6900000503120.
QString barcodeOf(int style, int colour, int size)
{
    // 13 digits: 69 + style(6) + colour(2) + size(2) + check digit 0.
    return QStringLiteral("69") + QStringLiteral("%1").arg(style, 6, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(colour, 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(size, 2, 10, QLatin1Char('0')) + QStringLiteral("0");
}

void fill(Connection& conn, const GeneratorSizes& sz)
{
    static const char* kNames[] = {"衬衫", "T恤", "牛仔裤", "连衣裙", "夹克", "卫衣", "风衣", "短裙", "西裤", "毛衣"};
    static const char* kColours[] = {"黑色", "白色", "红色", "蓝色", "灰色", "卡其", "藏青", "粉色", "绿色", "黄色",
                                     "紫色", "棕色"};
    static const char* kTypes[] = {"男装", "女装", "童装", "配饰", "鞋类"};
    static const char* kSubTypes[] = {"上衣", "裤装", "外套", "内搭"};
    static const char* kOperators[] = {"张敏", "李娜", "王芳"};
    // A fixed seed makes the same sequence of calls pick the same goods on every build.
    QRandomGenerator rng(20141201);
    sqlite3* db = nativeHandle(conn);
    // begin immediate takes the write lock at once, so everything up to commit either lands
    // together or is rolled back together.
    run(db, QStringLiteral("begin immediate"));
    try {
        // The drops happen inside the transaction, so a rollback restores the indexes and triggers
        // as well.
        const Deferred deferred = deferIndexesAndTriggers(db);
        {
            Insert colour(db, "insert into colors (colorno, colorname) values (?1, ?2)");
            for (int c = 0; c < sz.colours; ++c) {
                // Names cycle through twelve base names with the number appended, so they stay
                // distinct past twelve.
                colour(1, two(c))(2, QString::fromUtf8(kColours[c % 12]) + QString::number(c)).step();
            }
            Insert size(db, "insert into sizes (sizeno, sizename) values (?1, ?2)");
            for (int s = 0; s < sz.sizes; ++s) {
                size(1, two(s))(2, QStringLiteral("S%1").arg(s)).step();
            }
            // A two-level category tree (codes of 2 + 2), brands, suppliers and a few
            // operators; goods are spread over the leaf categories and the brands.
            Insert type(db, "insert into goodstype (typeno, typename, groupid) values (?1, ?2, 0)");
            for (int t = 0; t < kTypeCount; ++t) {
                type(1, two(t + 1))(2, QString::fromUtf8(kTypes[t])).step();
                for (int u = 0; u < kSubTypeCount; ++u) {
                    // Each two-digit category is followed by its four leaves; leaf t*4+u lies
                    // under category t+1.
                    type(1, leafType(t * kSubTypeCount + u))(2, QString::fromUtf8(kTypes[t]) +
                                                                    QString::fromUtf8(kSubTypes[u]))
                        .step();
                }
            }
            Insert brand(db, "insert into brand (brandno, brandname) values (?1, ?2)");
            for (int b = 0; b < kBrandCount; ++b) {
                brand(1, brandCode(b))(2, QStringLiteral("品牌%1").arg(b + 1)).step();
            }
            run(db, QStringLiteral("insert into sellertype (typeno, typename) values ('01', '服装厂')"));
            Insert seller(db, "insert into seller (sellerno, sellername, typeno) values (?1, ?2, '01')");
            for (int v = 0; v < kSellerCount; ++v) {
                seller(1, sellerCode(v))(2, QStringLiteral("供应商%1").arg(v + 1)).step();
            }
            Insert oper(db, "insert into operator (operno, opername, pwd) values (?1, ?2, '')");
            for (int o = 0; o < 3; ++o) {
                // Operators are numbered 002 to 004, each with an empty password.
                oper(1, QStringLiteral("%1").arg(o + 2, 3, 10, QLatin1Char('0')))(2, QString::fromUtf8(kOperators[o]))
                    .step();
            }
        }
        // Documents choose a maker by pid or bill number mod 4 from admin and the three operators.
        const QString makers[] = {QStringLiteral("admin"), QString::fromUtf8(kOperators[0]),
                                  QString::fromUtf8(kOperators[1]), QString::fromUtf8(kOperators[2])};

        Insert goods(db,
                     "insert into goods (spno, barcode, spname, spmodal, spdw, hlpcode, typeno, brandno, colorno, "
                     "sizeno, season, markprice, inprice, lsprice, vipprice, xsprice, score) values (?1, ?2, ?3, ?4, "
                     "'件', ?5, ?6, ?7, ?8, ?9, '春', ?10, ?11, ?12, ?13, ?14, 1)");
        for (int st = 0; st < sz.styles; ++st) {
            const QString name = QString::fromUtf8(kNames[st % 10]) + QString::number(st);
            // The list price follows the style, from 50 to 440 in steps of 10, e.g. style 43 gives
            // 80. The other prices are fixed fractions of it, such as a purchase price of half.
            const double ls = 50 + (st % 40) * 10;
            for (int c = 0; c < sz.colours; ++c) {
                for (int s = 0; s < sz.sizes; ++s) {
                    goods(1, goodsCode(st, c, s))(2, barcodeOf(st, c, s))(3, name)(4, styleCode(st))(
                        5, QStringLiteral("HLP%1").arg(st))(6, leafType(st % (kTypeCount * kSubTypeCount)))(
                        7, brandCode(st % kBrandCount))(8, two(c))(9, two(s))(10, ls * 1.2)(11, ls * 0.5)(12, ls)(
                        13, ls * 0.9)(14, ls * 0.7)
                        .step();
                }
            }
        }
        Insert mem(db,
                   "insert into member (membercode, membername, typeno, phone, qcscore, hjscore, hjje, state) "
                   "values (?1, ?2, '01', ?3, 0, 0, 0, '正常')");
        for (int m = 0; m < sz.members; ++m) {
            mem(1, QStringLiteral("M%1").arg(m, 7, 10, QLatin1Char('0')))(2, QStringLiteral("会员%1").arg(m))(
                3, QStringLiteral("139%1").arg(m, 8, 10, QLatin1Char('0')))
                .step();
        }

        // Documents: purchase receipts and retail bills over the months before today.
        Insert m(db,
                 "insert into djm (pid, djtype, djno, djdate, sellerno, psn_dj, membercode, hjje, skje, zlje, score, "
                 "mm) values (?1, ?2, ?3, ?4, ?5, ?6, '', ?7, ?8, ?9, 0, '')");
        Insert sk(db, "insert into djsk (pid, xh, skno, skname, skje, skcode, mm) values (?1, ?2, ?3, ?4, ?5, '', ?6)");
        Insert d(db,
                 "insert into djd (pid, xh, spno, sl, price, je, price1, zkd, opertype) "
                 "values (?1, ?2, ?3, ?4, ?5, ?6, ?5, 1, ?7)");
        const QString sold = QStringLiteral("销售");
        const QString cash = QStringLiteral("CASH");
        const QString cashName = QStringLiteral("现金");
        const QString change = QStringLiteral("找零");
        int pid = 0;
        const int goodsCount = sz.styles * sz.colours * sz.sizes;
        // Maps a uniform index over all goods back to style, colour and size, in the same order as
        // the goods loop. For example, with 4 colours and 5 sizes, g = 47 gives style 2, colour 1,
        // size 2.
        auto randomGoods = [&](int& st, int& c, int& s) {
            const int g = static_cast<int>(rng.bounded(goodsCount));
            st = g / (sz.colours * sz.sizes);
            c = (g / sz.sizes) % sz.colours;
            s = g % sz.sizes;
        };
        // Documents run from sz.months before today up to yesterday; today gets none.
        const QDate start = QDate::currentDate().addMonths(-sz.months);
        for (QDate day = start; day < QDate::currentDate(); day = day.addDays(1)) {
            // Receipts fall on days 1, 4, 7 and so on, about ten days a month, each day carrying a
            // tenth of receiptsPerMonth. For example, 200 a month gives 20 on each such day.
            const bool receiptDay = day.day() % 3 == 1;
            const int receipts = receiptDay ? sz.receiptsPerMonth / 10 : 0;
            for (int r = 0; r < receipts; ++r) {
                ++pid;
                double hj = 0;
                // Each receipt has 20 lines of 10 pieces at 25 plus 5 per style step, and the
                // header total is their sum.
                for (int xh = 1; xh <= 20; ++xh) {
                    int st, c, s;
                    randomGoods(st, c, s);
                    const double price = 25 + (st % 40) * 5;
                    // Column 7 is bound to null explicitly; otherwise reset would leave a sale's
                    // opertype bound from the previous row.
                    d(1, pid)(2, xh)(3, goodsCode(st, c, s))(4, 10)(5, price)(6, price * 10).null(7).step();
                    hj += price * 10;
                }
                m(1, pid)(2, QStringLiteral("101"))(3, QStringLiteral("JH%1").arg(pid, 6, 10, QLatin1Char('0')))(
                    4, stamp(day, 0, 0))(5, sellerCode(pid % kSellerCount))(6, makers[pid % 4])(7, hj)(8, hj)(9, 0)
                    .step();
            }
            for (int b = 0; b < sz.salesPerDay; ++b) {
                ++pid;
                double hj = 0;
                // A retail bill has three lines of one piece each, at the list price.
                for (int xh = 1; xh <= 3; ++xh) {
                    int st, c, s;
                    randomGoods(st, c, s);
                    const double price = 50 + (st % 40) * 10;
                    d(1, pid)(2, xh)(3, goodsCode(st, c, s))(4, 1)(5, price)(6, price)(7, sold).step();
                    hj += price;
                }
                // Most bills are paid in cash; every fourth by card, rounded up to the
                // next hundred, with the change given back as a negative cash row.
                double tendered = hj;
                double back = 0;
                if (b % 4 == 3) {
                    // For example, a total of 230 gives 300 tendered and a cash row of -70; an
                    // exact hundred gives no change row.
                    tendered = std::ceil(hj / 100.0) * 100.0;
                    back = tendered - hj;
                    sk(1, pid)(2, 1)(3, QStringLiteral("BANK"))(4, QStringLiteral("银行卡"))(5, tendered)(6, QString())
                        .step();
                    if (back > 0) {
                        sk(1, pid)(2, 2)(3, cash)(4, cashName)(5, -back)(6, change).step();
                    }
                } else {
                    sk(1, pid)(2, 1)(3, cash)(4, cashName)(5, hj)(6, QString()).step();
                }
                // The bill time is spread over 09:00 to 20:59 by bill number, e.g. b = 13 gives
                // 10:13.
                m(1, pid)(2, QStringLiteral("203"))(3, QStringLiteral("LS%1").arg(pid, 8, 10, QLatin1Char('0')))(
                    4, stamp(day, 9 + b % 12, b % 60))(5, QString())(6, makers[b % 4])(7, hj)(8, tendered)(9, back)
                    .step();
            }
        }
        // Stock balance rows from the documents.
        run(db, QStringLiteral(
                    "insert into bala (spno, qcsl, qcje, grsl, fgsl, xssl, fxsl, lssl, pdsl) "
                    "select d.spno, 0, 0, "
                    "sum(case when m.djtype='101' then d.sl else 0 end), 0, 0, 0, "
                    "sum(case when m.djtype='203' then d.sl else 0 end), 0 "
                    "from djd d join djm m on m.pid = d.pid group by d.spno"));
        // The saved statements run in the order they were read, triggers and then indexes, each
        // index built once over all rows.
        for (const QString& s : deferred.creates) {
            run(db, s);
        }
        // The full-text index of the goods was left behind with its triggers.
        run(db, QStringLiteral("insert into goods_fts (goods_fts) values ('rebuild')"));
        run(db, QStringLiteral("commit"));
    } catch (...) {
        // The rollback's own result is ignored so that the original exception is rethrown.
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

void addBatchCodes(Connection& conn)
{
    Transaction tx(conn);
    conn.exec(QStringLiteral(
        "update djd set inprice = price, zkd = 0, "
        "pccode = '101' || (select djno from djm m where m.pid = djd.pid) || '-' || xh "
        "where pid in (select pid from djm where djtype = '101')"));
    // Opening balances get '000' followed by the goods code.
    conn.exec(QStringLiteral("update bala set pccode = '000' || spno"));
    // The first batch of every code, found once rather than for each sale line.
    conn.exec(QStringLiteral(
        "create temp table firstbatch as select r.spno as spno, min(r.pccode) as pccode "
        "from djm rm join djd r on r.pid = rm.pid where rm.djtype = '101' group by r.spno"));
    // The unique index on spno lets each sale line find its code's first batch by lookup during
    // the update.
    conn.exec(QStringLiteral("create unique index temp.ix_firstbatch on firstbatch (spno)"));
    // Sale lines whose code never had a receipt keep their existing pccode.
    conn.exec(QStringLiteral(
        "update djd set pccode = f.pccode from firstbatch f where f.spno = djd.spno "
        "and djd.pid in (select pid from djm where djtype = '203')"));
    conn.exec(QStringLiteral("drop table temp.firstbatch"));
    tx.commit();
}

QString ensureDatabase(const GeneratorSizes& sz)
{
    // The month of generation is part of the name: the documents end yesterday,
    // and benchmarks of "the last full month" need that month filled.
    const QString tag = QStringLiteral("%1_%2_%3_%4_%5_%6_%7_%8")
                            .arg(sz.styles).arg(sz.colours).arg(sz.sizes).arg(sz.members).arg(sz.months)
                            .arg(sz.receiptsPerMonth).arg(sz.salesPerDay)
                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    // Every generated file lives under jxc_bench in the system temporary directory.
    const QString dir = QDir::tempPath() + QStringLiteral("/jxc_bench");
    QDir().mkpath(dir);
    // The file name carries the schema's hash, so a changed schema never reuses an old file.
    const QString schema = QString::fromLatin1(
        QCryptographicHash::hash(DbSetup::schemaScript().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    // The resulting name is gen_v3_, then the sizes and month, then eight hex digits of the schema
    // hash, with the .mdb extension.
    const QString path = dir + QStringLiteral("/gen_v") + QString::number(kGeneratorVersion) + QLatin1Char('_') +
                         tag + QLatin1Char('_') + schema + QStringLiteral(".mdb");
    // An existing file is reused as is; this name is only ever given to a finished build by the
    // rename below.
    if (QFile::exists(path)) {
        return path;
    }
    const QString building = path + QStringLiteral(".new");
    // A .new file left by an interrupted build is removed first, together with its journal files.
    removeWithJournal(building);
    DbSetup::createDatabase(building);
    {
        Connection conn;
        conn.open(building);
        // A half-made file is thrown away, so it needs no journal while it fills.
        sqlite3* db = nativeHandle(conn);
        run(db, QStringLiteral("pragma journal_mode=off"));
        run(db, QStringLiteral("pragma synchronous=off"));
        // A negative cache size is in KiB, so this allows about 400000 KiB of page cache.
        run(db, QStringLiteral("pragma cache_size=-400000"));
        fill(conn, sz);
        // No statistics: a shop's file never has them (the program does not
        // run ANALYZE), and the plans measured must be those a shop gets.
        run(db, QStringLiteral("pragma journal_mode=wal"));
        conn.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    // The leftover -wal and -shm files are removed so that only the main file is renamed into
    // place.
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    QFile::rename(building, path);
    return path;
}

bool copyDatabase(const QString& path)
{
    // The shared file is built first if needed. The result is false only when the copy fails, e.g.
    // when the target exists, since QFile::copy does not overwrite.
    if (!QFile::copy(ensureDatabase(), path)) {
        return false;
    }
    // Makes the copy readable and writable by its owner.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString besideDatabase(const QString& source, const QString& suffix)
{
    // Puts the suffix before .mdb, e.g. a.mdb with _x gives a_x.mdb; every .mdb in the path is
    // changed.
    return QString(source).replace(QStringLiteral(".mdb"), suffix + QStringLiteral(".mdb"));
}

void removeWithJournal(const QString& path)
{
    // Removes the main file and its WAL and shared-memory files; a file that is missing is
    // ignored.
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile::remove(f);
    }
}

QString freshCopy(const QString& source, const QString& suffix)
{
    const QString path = besideDatabase(source, suffix);
    removeWithJournal(path);
    // Any old copy was removed just before because QFile::copy does not overwrite; a failed copy
    // throws with both paths.
    if (!QFile::copy(source, path)) {
        throw std::runtime_error("cannot copy " + source.toStdString() + " to " + path.toStdString());
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString freshCopy(const QString& suffix)
{
    return freshCopy(ensureDatabase(), suffix);
}

}  // namespace Generator
