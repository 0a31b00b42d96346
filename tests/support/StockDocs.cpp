/*
 * Writes goods, opening balances and documents straight into the tables through a Connection, and
 * reads single values or whole tables back for assertions. Every method dereferences the stored
 * connection, so an instance built by the default constructor needs attach() before its first
 * call.
 */
#include "StockDocs.h"

using namespace Qt::StringLiterals;

void StockDocs::goods(const QString& spno) const
{
    m_conn->exec(u"insert into goods (spno, spname) values (:spno, :name)"_s,
                 {{u":spno"_s, spno}, {u":name"_s, u"商品"_s + spno}});
}

void StockDocs::opening(const QString& spno, const QVariant& qcsl, const QVariant& qcje,
                        const QVariant& pccode) const
{
    m_conn->exec(u"insert into bala (spno, qcsl, qcje, pccode) values (:spno, :qcsl, :qcje, :pccode)"_s,
                 {{u":spno"_s, spno}, {u":qcsl"_s, qcsl}, {u":qcje"_s, qcje}, {u":pccode"_s, pccode}});
}

int StockDocs::doc(const QString& djtype, const QString& date, const std::vector<Line>& lines) const
{
    return docIn(QString(), djtype, date, lines);
}

int StockDocs::docIn(const QString& suffix, const QString& djtype, const QString& date,
                     const std::vector<Line>& lines) const
{
    // The suffix is one of "", "2", "3" written by the tests themselves.
    const int pid = m_conn
                        ->scalar(
                            u"select max(p) from (select max(pid) as p from djm union all "
                            "select max(pid) from djm2 union all select max(pid) from djm3)"_s)
                        .toInt() +
                    1;
    // The pid above is one past the largest over all three master tables: maxima 7, 3 and none
    // give 8, and with all three empty the maximum is NULL, read as 0, so the first pid is 1. A
    // 10-character yyyy-MM-dd gets " 00:00:00" appended, and a date of any other length is stored
    // as given.
    const QString stamp = date.length() == 10 ? date + u" 00:00:00"_s : date;
    // The number is N plus the pid, e.g. N8, and the operator is always admin.
    m_conn->exec(
        u"insert into djm"_s + suffix +
            u" (pid, djtype, djno, djdate, psn_dj) values (:pid, :djtype, :djno, :djdate, 'admin')"_s,
        {{u":pid"_s, pid}, {u":djtype"_s, djtype}, {u":djno"_s, u"N%1"_s.arg(pid)}, {u":djdate"_s, stamp}});
    int xh = 0;
    for (const Line& l : lines) {
        // xh is pre-incremented, so the lines get 1, 2, 3 in the vector's order; a Line field left
        // unset binds an empty QVariant.
        m_conn->exec(u"insert into djd"_s + suffix +
                         u" (pid, xh, spno, sl, je, cbje, inprice, zkd, pccode, outsl) "
                         "values (:pid, :xh, :spno, :sl, :je, :cbje, :inprice, :zkd, :pccode, :outsl)"_s,
                     {{u":pid"_s, pid},
                      {u":xh"_s, ++xh},
                      {u":spno"_s, l.spno},
                      {u":sl"_s, l.sl},
                      {u":je"_s, l.je},
                      {u":cbje"_s, l.cbje},
                      {u":inprice"_s, l.inprice},
                      {u":zkd"_s, l.zkd},
                      {u":pccode"_s, l.pccode},
                      {u":outsl"_s, l.outsl}});
    }
    return pid;
}

QVariant StockDocs::line(int pid, int xh, const QString& column) const
{
    return m_conn->scalar(u"select "_s + column + u" from djd where pid = :pid and xh = :xh"_s,
                          {{u":pid"_s, pid}, {u":xh"_s, xh}});
}

QVariant StockDocs::goodsValue(const QString& spno, const QString& column) const
{
    return m_conn->scalar(u"select "_s + column + u" from goods where spno = :spno"_s, {{u":spno"_s, spno}});
}

QVariant StockDocs::balaValue(const QString& spno, const QString& column) const
{
    return m_conn->scalar(u"select "_s + column + u" from bala where spno = :spno"_s, {{u":spno"_s, spno}});
}

QStringList StockDocs::snapshot(const QString& table) const
{
    Query q(*m_conn);
    // Rows are ordered by the first two columns, which makes the output stable for tables keyed by
    // them, such as djd's pid and xh.
    q.exec(u"select * from "_s + table + u" order by 1, 2"_s);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // NULL is written as <null> so that it differs from an empty string; the cells are
            // joined with |.
            cells << (v.isNull() ? u"<null>"_s : v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

int StockDocs::count(const QString& table) const
{
    return m_conn->scalar(u"select count(*) from "_s + table).toInt();
}
