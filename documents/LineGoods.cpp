/*
 * Builds the SQL that reads a goods item's grid texts, prices and stock on hand, and maps its
 * result row into LineGoods. The bulk statement of lineGoodsSql and the keyed statement of
 * LineGoodsReader share one column list, so lineGoodsOf reads either. The reader prepares each of
 * its two statements on first use and then only rebinds the code. readInto merges a fresh read
 * into a ShownGoods cache whose keys come from shownGoodsKey, the same rule shownGoodsOf looks up
 * by.
 */
#include "LineGoods.h"

// Adds qcsl, grsl, fgsl and pdsl and subtracts xssl, fxsl and lssl; with alias "b" the result is
// "(coalesce(b.qcsl, 0) + … - coalesce(b.lssl, 0))". The outer parentheses keep it whole when a
// caller appends " as kc" or uses it in arithmetic.
QString StockQtySql(const QString& alias)
{
    const QString a = alias + QLatin1Char('.');
    QString sql;
    for (const char* col : {"qcsl", "grsl", "fgsl", "pdsl", "xssl", "fxsl", "lssl"}) {
        const QString c = QString::fromLatin1(col);
        const bool out =
            c == QLatin1String("xssl") || c == QLatin1String("fxsl") || c == QLatin1String("lssl");
        if (!sql.isEmpty()) {
            sql += out ? QStringLiteral(" - ") : QStringLiteral(" + ");
        }
        sql += QStringLiteral("coalesce(") + a + c + QStringLiteral(", 0)");
    }
    return QLatin1Char('(') + sql + QLatin1Char(')');
}

namespace {
// spno is selected as goodsno so that its being null can mark a missing goods row.
QString selectList()
{
    return QStringLiteral(
               "select g.spno as goodsno, g.spname, g.spmodal, g.spdw, g.inprice, g.lsprice, g.vipprice, "
               "g.xsprice, g.score, c.colorname, s.sizename, ") +
           StockQtySql(QStringLiteral("b")) + QStringLiteral(" as kc");
}
}  // namespace

QString lineGoodsSql(const QString& where)
{
    return selectList() +
           QStringLiteral(
               " from goods g left join colors c on g.colorno = c.colorno "
               "left join sizes s on g.sizeno = s.sizeno left join bala b on b.spno = g.spno where ") +
           where;
}

LineGoods lineGoodsOf(const Query& q)
{
    LineGoods g;
    // The code column is not used for this, because in the keyed statement the code comes from the
    // derived table, and only g.spno is null when the goods row is gone.
    g.found = !q.value(QStringLiteral("goodsno")).isNull();
    g.spname = q.str(QStringLiteral("spname"));
    g.spmodal = q.str(QStringLiteral("spmodal"));
    g.spdw = q.str(QStringLiteral("spdw"));
    g.colorname = q.str(QStringLiteral("colorname"));
    g.sizename = q.str(QStringLiteral("sizename"));
    g.inprice = q.num(QStringLiteral("inprice"));
    g.lsprice = q.num(QStringLiteral("lsprice"));
    g.vipprice = q.num(QStringLiteral("vipprice"));
    g.xsprice = q.num(QStringLiteral("xsprice"));
    g.score = q.num(QStringLiteral("score"));
    g.kc = q.num(QStringLiteral("kc"));
    return g;
}

LineGoodsReader::LineGoodsReader(Connection& conn) : m_conn(&conn) {}

LineGoodsReader::~LineGoodsReader() = default;

LineGoods LineGoodsReader::read(const QString& spno)
{
    if (!m_query) {
        // Driven by the code, so the stock of a goods item that is gone is read too.
        m_query = std::make_unique<Query>(*m_conn);
        // bala joins on k.spno rather than g.spno, so the stock row is found without a goods row.
        m_query->prepare(selectList() + QStringLiteral(" from (select :spno as spno) k "
                                                       "left join goods g on g.spno = k.spno "
                                                       "left join colors c on g.colorno = c.colorno "
                                                       "left join sizes s on g.sizeno = s.sizeno "
                                                       "left join bala b on b.spno = k.spno"));
    }
    Query& q = *m_query;
    q.bind(QStringLiteral(":spno"), spno);
    q.exec();
    LineGoods g;
    if (q.next()) {
        g = lineGoodsOf(q);
    }
    // Closed after each read so the reused statement can run again on the next call.
    q.close();
    return g;
}

bool LineGoodsReader::exists(const QString& spno)
{
    if (!m_exists) {
        m_exists = std::make_unique<Query>(*m_conn);
        m_exists->prepare(QStringLiteral("select 1 from goods where spno = :spno limit 1"));
    }
    Query& q = *m_exists;
    q.bind(QStringLiteral(":spno"), spno);
    q.exec();
    const bool found = q.next();
    q.close();
    return found;
}

// "AB1" becomes "ab1", and "ab1" comes back as it is without a copy; a code with any character at
// or above 0x80 is lowered whole by toLower.
QString shownGoodsKey(const QString& spno)
{
    // Codes are mostly ASCII, lowered here without the full case tables (a
    // save asks for every line's key); anything else goes through them.
    bool upper = false;
    for (const QChar c : spno) {
        if (c.unicode() >= 0x80) {
            return spno.toLower();
        }
        upper = upper || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    if (!upper) {
        return spno;
    }
    QString key = spno;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return key;
}

const LineGoods& shownGoodsOf(const ShownGoods& shown, const QString& spno)
{
    // A static empty item, so a reference can still be returned for a code that is not in the
    // cache.
    static const LineGoods none;
    auto it = shown.constFind(shownGoodsKey(spno));
    return it == shown.constEnd() ? none : *it;
}

const LineGoods& LineGoodsReader::readInto(ShownGoods& shown, const QString& spno)
{
    const LineGoods now = read(spno);
    auto it = shown.find(shownGoodsKey(spno));
    if (it == shown.end()) {
        return *shown.insert(shownGoodsKey(spno), now);
    }
    LineGoods& g = *it;
    // found and kc always follow the fresh read; the prices change only while the item exists, so
    // a deleted item keeps the last prices it showed.
    g.found = now.found;
    g.kc = now.kc;
    if (now.found) {
        g.inprice = now.inprice;
        g.lsprice = now.lsprice;
        g.vipprice = now.vipprice;
        g.xsprice = now.xsprice;
        g.score = now.score;
    }
    return g;
}
