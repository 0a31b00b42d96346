#include "Generator.h"

#include "core/Db.h"
#include "core/DbSetup.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace Generator {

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
    Query ins(conn);
    ins.prepare(QStringLiteral(
        "insert into goods (spno, barcode, spname, spmodal, spdw, hlpcode, typeno, brandno, colorno, sizeno, "
        "season, markprice, inprice, lsprice, vipprice, xsprice, score) values (:spno, :barcode, :spname, "
        ":spmodal, '件', :hlp, '01', '01', :color, :size, '春', :mark, :inp, :ls, :vip, :xs, 1)"));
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
        "values (:pid, :type, :no, :date, '', 'admin', '', :hj, :hj, 0, 0, '')"));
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
                       {QStringLiteral(":date"), QDateTime(day, QTime(0, 0))}, {QStringLiteral(":hj"), hj}});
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
            m.bindAll({{QStringLiteral(":pid"), pid}, {QStringLiteral(":type"), QStringLiteral("203")},
                       {QStringLiteral(":no"), QStringLiteral("LS%1").arg(pid, 8, 10, QLatin1Char('0'))},
                       {QStringLiteral(":date"), QDateTime(day, QTime(9 + b % 12, b % 60))},
                       {QStringLiteral(":hj"), hj}});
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
    const QString path = dir + QStringLiteral("/gen_") + tag + QLatin1Char('_') + schema + QStringLiteral(".mdb");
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

}  // namespace Generator
