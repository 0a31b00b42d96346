#include "Generator.h"

#include "core/Db.h"
#include "core/DbSetup.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>

#include <stdexcept>
#include <QRandomGenerator>

#include <cmath>

namespace Generator {

namespace {
// Raised whenever the generated content changes, so an older file is not reused.
constexpr int kGeneratorVersion = 2;
constexpr int kTypeCount = 5;
constexpr int kSubTypeCount = 4;
constexpr int kBrandCount = 10;
constexpr int kSellerCount = 8;
}  // namespace

QString leafType(int leaf)
{
    return QStringLiteral("%1%2")
        .arg(leaf / kSubTypeCount + 1, 2, 10, QLatin1Char('0'))
        .arg(leaf % kSubTypeCount + 1, 2, 10, QLatin1Char('0'));
}

QString brandCode(int brand)
{
    return QStringLiteral("%1").arg(brand + 1, 2, 10, QLatin1Char('0'));
}

QString sellerCode(int seller)
{
    return QStringLiteral("S%1").arg(seller + 1, 3, 10, QLatin1Char('0'));
}

QString styleCode(int style)
{
    return QStringLiteral("K%1").arg(style + 10000, 6, 10, QLatin1Char('0'));
}

QString goodsCode(int style, int colour, int size)
{
    return styleCode(style) + QStringLiteral("%1%2").arg(colour, 2, 10, QLatin1Char('0')).arg(size, 2, 10, QLatin1Char('0'));
}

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
    QRandomGenerator rng(20141201);
    Transaction tx(conn);
    for (int c = 0; c < sz.colours; ++c) {
        conn.exec(QStringLiteral("insert into colors (colorno, colorname) values (:no, :name)"),
                  {{QStringLiteral(":no"), QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'))},
                   {QStringLiteral(":name"), QString::fromUtf8(kColours[c % 12]) + QString::number(c)}});
    }
    for (int s = 0; s < sz.sizes; ++s) {
        conn.exec(QStringLiteral("insert into sizes (sizeno, sizename) values (:no, :name)"),
                  {{QStringLiteral(":no"), QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'))},
                   {QStringLiteral(":name"), QStringLiteral("S%1").arg(s)}});
    }
    // A two-level category tree (codes of 2 + 2), brands, suppliers and a few
    // operators; goods are spread over the leaf categories and the brands.
    static const char* kTypes[] = {"男装", "女装", "童装", "配饰", "鞋类"};
    static const char* kSubTypes[] = {"上衣", "裤装", "外套", "内搭"};
    for (int t = 0; t < kTypeCount; ++t) {
        const QString top = QStringLiteral("%1").arg(t + 1, 2, 10, QLatin1Char('0'));
        conn.exec(QStringLiteral("insert into goodstype (typeno, typename, groupid) values (:no, :name, 0)"),
                  {{QStringLiteral(":no"), top}, {QStringLiteral(":name"), QString::fromUtf8(kTypes[t])}});
        for (int u = 0; u < kSubTypeCount; ++u) {
            conn.exec(QStringLiteral("insert into goodstype (typeno, typename, groupid) values (:no, :name, 0)"),
                      {{QStringLiteral(":no"), leafType(t * kSubTypeCount + u)},
                       {QStringLiteral(":name"), QString::fromUtf8(kTypes[t]) + QString::fromUtf8(kSubTypes[u])}});
        }
    }
    for (int b = 0; b < kBrandCount; ++b) {
        conn.exec(QStringLiteral("insert into brand (brandno, brandname) values (:no, :name)"),
                  {{QStringLiteral(":no"), brandCode(b)}, {QStringLiteral(":name"), QStringLiteral("品牌%1").arg(b + 1)}});
    }
    conn.exec(QStringLiteral("insert into sellertype (typeno, typename) values ('01', '服装厂')"));
    for (int v = 0; v < kSellerCount; ++v) {
        conn.exec(QStringLiteral("insert into seller (sellerno, sellername, typeno) values (:no, :name, '01')"),
                  {{QStringLiteral(":no"), sellerCode(v)}, {QStringLiteral(":name"), QStringLiteral("供应商%1").arg(v + 1)}});
    }
    static const char* kOperators[] = {"张敏", "李娜", "王芳"};
    for (int o = 0; o < 3; ++o) {
        conn.exec(QStringLiteral("insert into operator (operno, opername, pwd) values (:no, :name, '')"),
                  {{QStringLiteral(":no"), QStringLiteral("%1").arg(o + 2, 3, 10, QLatin1Char('0'))},
                   {QStringLiteral(":name"), QString::fromUtf8(kOperators[o])}});
    }
    const QString makers[] = {QStringLiteral("admin"), QString::fromUtf8(kOperators[0]),
                              QString::fromUtf8(kOperators[1]), QString::fromUtf8(kOperators[2])};

    Query ins(conn);
    ins.prepare(QStringLiteral(
        "insert into goods (spno, barcode, spname, spmodal, spdw, hlpcode, typeno, brandno, colorno, sizeno, "
        "season, markprice, inprice, lsprice, vipprice, xsprice, score) values (:spno, :barcode, :spname, "
        ":spmodal, '件', :hlp, :typeno, :brandno, :color, :size, '春', :mark, :inp, :ls, :vip, :xs, 1)"));
    for (int st = 0; st < sz.styles; ++st) {
        const QString name = QString::fromUtf8(kNames[st % 10]) + QString::number(st);
        const double ls = 50 + (st % 40) * 10;
        for (int c = 0; c < sz.colours; ++c) {
            for (int s = 0; s < sz.sizes; ++s) {
                ins.bind(QStringLiteral(":spno"), goodsCode(st, c, s));
                ins.bind(QStringLiteral(":barcode"), barcodeOf(st, c, s));
                ins.bind(QStringLiteral(":spname"), name);
                ins.bind(QStringLiteral(":spmodal"), styleCode(st));
                ins.bind(QStringLiteral(":hlp"), QStringLiteral("HLP%1").arg(st));
                ins.bind(QStringLiteral(":typeno"), leafType(st % (kTypeCount * kSubTypeCount)));
                ins.bind(QStringLiteral(":brandno"), brandCode(st % kBrandCount));
                ins.bind(QStringLiteral(":color"), QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')));
                ins.bind(QStringLiteral(":size"), QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')));
                ins.bind(QStringLiteral(":mark"), ls * 1.2);
                ins.bind(QStringLiteral(":inp"), ls * 0.5);
                ins.bind(QStringLiteral(":ls"), ls);
                ins.bind(QStringLiteral(":vip"), ls * 0.9);
                ins.bind(QStringLiteral(":xs"), ls * 0.7);
                ins.exec();
            }
        }
    }
    Query mem(conn);
    mem.prepare(QStringLiteral(
        "insert into member (membercode, membername, typeno, phone, qcscore, hjscore, hjje, state) "
        "values (:code, :name, '01', :phone, 0, 0, 0, '正常')"));
    for (int m = 0; m < sz.members; ++m) {
        mem.bind(QStringLiteral(":code"), QStringLiteral("M%1").arg(m, 7, 10, QLatin1Char('0')));
        mem.bind(QStringLiteral(":name"), QStringLiteral("会员%1").arg(m));
        mem.bind(QStringLiteral(":phone"), QStringLiteral("139%1").arg(m, 8, 10, QLatin1Char('0')));
        mem.exec();
    }

    // Documents: purchase receipts and retail bills over the months before today.
    Query m(conn);
    m.prepare(QStringLiteral(
        "insert into djm (pid, djtype, djno, djdate, sellerno, psn_dj, membercode, hjje, skje, zlje, score, mm) "
        "values (:pid, :type, :no, :date, :seller, :psn, '', :hj, :sk, :zl, 0, '')"));
    Query sk(conn);
    sk.prepare(QStringLiteral(
        "insert into djsk (pid, xh, skno, skname, skje, skcode, mm) values (:pid, :xh, :skno, :skname, :skje, '', :mm)"));
    auto payment = [&](int pid, int xh, const QString& skno, const QString& skname, double skje, const QString& mm) {
        sk.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":xh"), xh}, {QStringLiteral(":skno"), skno},
                    {QStringLiteral(":skname"), skname}, {QStringLiteral(":skje"), skje}, {QStringLiteral(":mm"), mm}});
        sk.exec();
    };
    Query d(conn);
    d.prepare(QStringLiteral(
        "insert into djd (pid, xh, spno, sl, price, je, price1, zkd, opertype) "
        "values (:pid, :xh, :spno, :sl, :price, :je, :price, 1, :op)"));
    int pid = 0;
    const int goodsCount = sz.styles * sz.colours * sz.sizes;
    auto randomGoods = [&](int& st, int& c, int& s) {
        const int g = static_cast<int>(rng.bounded(goodsCount));
        st = g / (sz.colours * sz.sizes);
        c = (g / sz.sizes) % sz.colours;
        s = g % sz.sizes;
    };
    const QDate start = QDate::currentDate().addMonths(-sz.months);
    for (QDate day = start; day < QDate::currentDate(); day = day.addDays(1)) {
        const bool receiptDay = day.day() % 3 == 1;
        const int receipts = receiptDay ? sz.receiptsPerMonth / 10 : 0;
        for (int r = 0; r < receipts; ++r) {
            ++pid;
            double hj = 0;
            for (int xh = 1; xh <= 20; ++xh) {
                int st, c, s;
                randomGoods(st, c, s);
                const double price = 25 + (st % 40) * 5;
                d.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":xh"), xh},
                           {QStringLiteral(":spno"), goodsCode(st, c, s)}, {QStringLiteral(":sl"), 10},
                           {QStringLiteral(":price"), price}, {QStringLiteral(":je"), price * 10},
                           {QStringLiteral(":op"), QString()}});
                d.exec();
                hj += price * 10;
            }
            m.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":type"), QStringLiteral("101")},
                       {QStringLiteral(":no"), QStringLiteral("JH%1").arg(pid, 6, 10, QLatin1Char('0'))},
                       {QStringLiteral(":date"), QDateTime(day, QTime(0, 0))}, {QStringLiteral(":hj"), hj},
                       {QStringLiteral(":sk"), hj}, {QStringLiteral(":zl"), 0},
                       {QStringLiteral(":seller"), sellerCode(pid % kSellerCount)},
                       {QStringLiteral(":psn"), makers[pid % 4]}});
            m.exec();
        }
        for (int b = 0; b < sz.salesPerDay; ++b) {
            ++pid;
            double hj = 0;
            for (int xh = 1; xh <= 3; ++xh) {
                int st, c, s;
                randomGoods(st, c, s);
                const double price = 50 + (st % 40) * 10;
                d.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":xh"), xh},
                           {QStringLiteral(":spno"), goodsCode(st, c, s)}, {QStringLiteral(":sl"), 1},
                           {QStringLiteral(":price"), price}, {QStringLiteral(":je"), price},
                           {QStringLiteral(":op"), QStringLiteral("销售")}});
                d.exec();
                hj += price;
            }
            // Most bills are paid in cash; every fourth by card, rounded up to the
            // next hundred, with the change given back as a negative cash row.
            double tendered = hj;
            double change = 0;
            if (b % 4 == 3) {
                tendered = std::ceil(hj / 100.0) * 100.0;
                change = tendered - hj;
                payment(pid, 1, QStringLiteral("BANK"), QStringLiteral("银行卡"), tendered, QString());
                if (change > 0) {
                    payment(pid, 2, QStringLiteral("CASH"), QStringLiteral("现金"), -change, QStringLiteral("找零"));
                }
            } else {
                payment(pid, 1, QStringLiteral("CASH"), QStringLiteral("现金"), hj, QString());
            }
            m.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":type"), QStringLiteral("203")},
                       {QStringLiteral(":no"), QStringLiteral("LS%1").arg(pid, 8, 10, QLatin1Char('0'))},
                       {QStringLiteral(":date"), QDateTime(day, QTime(9 + b % 12, b % 60))},
                       {QStringLiteral(":hj"), hj}, {QStringLiteral(":sk"), tendered},
                       {QStringLiteral(":zl"), change}, {QStringLiteral(":seller"), QString()},
                       {QStringLiteral(":psn"), makers[b % 4]}});
            m.exec();
        }
    }
    // Stock balance rows from the documents.
    conn.exec(QStringLiteral(
        "insert into bala (spno, qcsl, qcje, grsl, fgsl, xssl, fxsl, lssl, pdsl) "
        "select d.spno, 0, 0, "
        "sum(case when m.djtype='101' then d.sl else 0 end), 0, 0, 0, "
        "sum(case when m.djtype='203' then d.sl else 0 end), 0 "
        "from djd d join djm m on m.pid = d.pid group by d.spno"));
    tx.commit();
}

QString ensureDatabase(const GeneratorSizes& sz)
{
    const QString tag = QStringLiteral("%1_%2_%3_%4_%5_%6_%7")
                            .arg(sz.styles).arg(sz.colours).arg(sz.sizes).arg(sz.members).arg(sz.months)
                            .arg(sz.receiptsPerMonth).arg(sz.salesPerDay);
    const QString dir = QDir::tempPath() + QStringLiteral("/jxc_bench");
    QDir().mkpath(dir);
    // The file name carries the schema's hash, so a changed schema never reuses an old file.
    const QString schema = QString::fromLatin1(
        QCryptographicHash::hash(DbSetup::schemaScript().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    const QString path = dir + QStringLiteral("/gen_v") + QString::number(kGeneratorVersion) + QLatin1Char('_') +
                         tag + QLatin1Char('_') + schema + QStringLiteral(".mdb");
    if (QFile::exists(path)) {
        return path;
    }
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    DbSetup::createDatabase(building);
    {
        Connection conn;
        conn.open(building);
        fill(conn, sz);
        conn.exec(QStringLiteral("analyze"));
        conn.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    QFile::rename(building, path);
    return path;
}

bool copyDatabase(const QString& path)
{
    if (!QFile::copy(ensureDatabase(), path)) {
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString freshCopy(const QString& suffix)
{
    const QString path = QString(ensureDatabase()).replace(QStringLiteral(".mdb"), suffix + QStringLiteral(".mdb"));
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile::remove(f);
    }
    if (!copyDatabase(path)) {
        throw std::runtime_error("cannot copy the generated database to " + path.toStdString());
    }
    return path;
}

}  // namespace Generator
