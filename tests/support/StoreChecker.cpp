/*
 * Checks a store database that tests have written and returns the faults it finds. CheckStore
 * opens the file through a private connection and runs checkStructure, whose rules must hold
 * whatever the counters did: linked masters and lines, balanced retail bills, unique ids and
 * numbers, numbering counters ahead of every number used, stock equal to the posted quantities,
 * and one costing per month. It then runs checkLogs, which compares each counter log's records
 * with the stored rows. An SQL error ends the checks and becomes a fault. StoreDigest turns every
 * table into sorted text so two databases can be compared.
 */
#include "StoreChecker.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Which stock column each document type moves (the columns are written here
// once, independently of the program's own table).
struct Posting {
    const char* djtype;
    const char* column;
};
// Each pair maps a document type to the bala column it adds to; the stock check below sums the
// line quantities of that type per goods code.
constexpr Posting kPostings[] = {{"101", "grsl"}, {"102", "fgsl"}, {"201", "xssl"},
                                 {"202", "fxsl"}, {"203", "lssl"}, {"302", "pdsl"}};

class Reader {
public:
    explicit Reader(const QString& path)
    {
        // A process-wide counter gives each reader its own connection name, such as
        // store_checker_0, so readers never share or replace one another's connections.
        static QAtomicInt n;
        m_name = u"store_checker_%1"_s.arg(n.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        // Waits up to 10 s on a locked database, rather than failing at once, while another writer
        // holds it.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        m_ok = db.open();
    }
    ~Reader()
    {
        // No query or handle outlives the call that made it, so the connection can be closed and
        // removed here.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }

    // Every row of the statement, each as its columns' values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {})
    {
        QList<QVariantList> out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        // Values bind in order to ? placeholders; a failed prepare or exec throws with the
        // statement and the driver's error, and CheckStore records that as a fault.
        if (!q.prepare(sql)) {
            throw std::runtime_error((sql + u": "_s + q.lastError().text()).toStdString());
        }
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            throw std::runtime_error((sql + u": "_s + q.lastError().text()).toStdString());
        }
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i) {
                r << q.value(i);
            }
            out << r;
        }
        return out;
    }
    QVariant one(const QString& sql, const QVariantList& values = {})
    {
        const auto r = rows(sql, values);
        // The first column of the first row, or an invalid QVariant when no row comes back.
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

private:
    QString m_name;
    bool m_ok = false;
};

QString joined(const QVariantList& r)
{
    // Values are turned to text and joined with single spaces, so a row (3, LS0003, 50) becomes "3
    // LS0003 50".
    QStringList parts;
    for (const QVariant& v : r) {
        parts << v.toString();
    }
    return parts.join(u' ');
}

// Reports every row of a statement that must return none.
void none(Reader& db, StoreReport& rep, const QString& rule, const QString& sql)
{
    // Each row becomes the fault line "rule: values", so one broken rule can add many lines.
    for (const QVariantList& r : db.rows(sql)) {
        rep.faults << rule + u": "_s + joined(r);
    }
}

bool same(double a, double b)
{
    // Two amounts within half a cent count as equal: 10.004 matches 10, while 10.006 does not.
    return std::abs(a - b) < 0.005;
}

// Whole lines of a log; a last line cut short by a kill is not counted.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // Example: "A\nB\n" splits into A, B and an empty string, and "A\nB" into A and B; dropping
    // the last item keeps only the lines that ended in a newline, and an empty file yields
    // nothing.
    lines.removeLast();  // empty after the final newline, or the cut line
    return lines;
}

void checkStructure(Reader& db, StoreReport& rep)
{
    // Only the first row of integrity_check's output is read; any text other than ok is a fault.
    const QString integrity = db.one(u"pragma integrity_check"_s).toString();
    if (integrity != u"ok"_s) {
        rep.faults << u"integrity_check: "_s + integrity;
    }
    // The current tables and the voided ones follow the same three links: a master has lines, and
    // every line and payment has a master.
    for (const auto& [m, d, s] : {std::tuple{"djm", "djd", "djsk"}, std::tuple{"djm2", "djd2", "djsk2"}}) {
        const QString M = QString::fromLatin1(m), D = QString::fromLatin1(d), S = QString::fromLatin1(s);
        none(db, rep, M + u" without lines"_s,
             u"select pid, djtype, djno from "_s + M + u" m where not exists (select 1 from "_s + D +
                 u" d where d.pid = m.pid)"_s);
        none(db, rep, D + u" without master"_s,
             u"select distinct pid from "_s + D + u" d where not exists (select 1 from "_s + M +
                 u" m where m.pid = d.pid)"_s);
        none(db, rep, S + u" without master"_s,
             u"select distinct pid from "_s + S + u" s where not exists (select 1 from "_s + M +
                 u" m where m.pid = s.pid)"_s);
    }
    // Held bills are checked only for the two links between master and lines; no held payment
    // table is checked.
    none(db, rep, u"held bill without lines"_s,
         u"select pid from djm3 m where not exists (select 1 from djd3 d where d.pid = m.pid)"_s);
    none(db, rep, u"held lines without master"_s,
         u"select distinct pid from djd3 d where not exists (select 1 from djm3 m where m.pid = d.pid)"_s);

    // A retail bill's payments, net of change, are its due; so are received
    // minus change; and the due is the sum of its lines.
    none(db, rep, u"retail bill payments"_s,
         u"select m.pid, m.hjje, (select sum(skje) from djsk s where s.pid = m.pid) as paid from djm m "
         "where m.djtype = '203' and (paid is null or abs(paid - m.hjje) > 0.005)"_s);
    // With NULL read as 0, received minus change must equal the due: skje 100, zlje 20 and hjje 80
    // pass.
    none(db, rep, u"retail bill received and change"_s,
         u"select pid, hjje, skje, zlje from djm where djtype = '203' "
         "and abs(coalesce(skje, 0) - coalesce(zlje, 0) - coalesce(hjje, 0)) > 0.005"_s);
    // The line amounts are rounded to two decimals before the comparison, and a bill with no lines
    // counts as a line sum of 0.
    none(db, rep, u"retail bill total"_s,
         u"select m.pid, m.hjje, (select sum(je) from djd d where d.pid = m.pid) as lines from djm m "
         "where m.djtype = '203' and abs(round(coalesce(lines, 0), 2) - coalesce(m.hjje, 0)) > 0.005"_s);

    // An id may be in the current or the voided master but not in both; a document number must be
    // unique per type across the two.
    none(db, rep, u"id used twice"_s, u"select pid from djm intersect select pid from djm2"_s);
    none(db, rep, u"number used twice"_s,
         u"select djtype, djno, count(*) from (select djtype, djno from djm union all "
         "select djtype, djno from djm2) group by djtype, djno having count(*) > 1"_s);

    // The numbering row of each type is at or past every number it gave.
    for (const QVariantList& p : db.rows(u"select djtype, prefix, maxno from djparams"_s)) {
        // Example: prefix LS with numbers LS0002 and ls0005 gives 5, the prefix matching without
        // regard to case, and a maxno of 4 is reported with the type, 4 and 5. A number whose
        // remainder is not an integer counts as 0.
        const QString prefix = p.value(1).toString();
        qint64 highest = 0;
        for (const QVariantList& r : db.rows(u"select djno from djm where djtype = ? union all "
                                              "select djno from djm2 where djtype = ?"_s,
                                              {p.value(0), p.value(0)})) {
            const QString no = r.value(0).toString();
            if (no.startsWith(prefix, Qt::CaseInsensitive)) {
                highest = std::max(highest, no.mid(prefix.size()).toLongLong());
            }
        }
        if (highest > p.value(2).toLongLong()) {
            rep.faults << u"numbering of %1 at %2, behind %3"_s.arg(p.value(0).toString())
                              .arg(p.value(2).toLongLong())
                              .arg(highest);
        }
    }

    // The stock balance is the sum of the postings of the documents present.
    QStringList posting;
    // Each posting column, NULL read as 0, must equal the sum of sl over the lines of current
    // documents of its type for the same goods, within 0.000001; voided and held documents add
    // nothing.
    for (const Posting& p : kPostings) {
        const QString col = QString::fromLatin1(p.column);
        const QString type = QString::fromLatin1(p.djtype);
        none(db, rep, u"bala."_s + col,
             u"select b.spno, coalesce(b."_s + col +
                 u", 0) as have, coalesce((select sum(d.sl) from djm m join djd d on m.pid = d.pid "
                 "where m.djtype = '"_s +
                 type + u"' and d.spno = b.spno), 0) as want from bala b where abs(have - want) > 0.000001"_s);
        posting << u"'"_s + type + u"'"_s;
    }
    // Lines of a posting type with a goods code must have a bala row; a blank or NULL code is
    // exempt.
    none(db, rep, u"posted goods without a bala row"_s,
         u"select distinct d.spno from djm m join djd d on m.pid = d.pid where m.djtype in ("_s +
             posting.join(u", "_s) +
             u") and coalesce(d.spno, '') <> '' and not exists (select 1 from bala b where b.spno = d.spno)"_s);

    none(db, rep, u"month costed twice"_s,
         u"select xyear, xmonth, count(*) from kjq group by xyear, xmonth having count(*) > 1"_s);

    rep.documents = db.one(u"select count(*) from djm"_s).toInt();
    rep.held = db.one(u"select count(*) from djm3"_s).toInt();
}

void checkLogs(Reader& db, StoreReport& rep, const QStringList& logFiles)
{
    // A held bill a log holds must still be there unless some counter tried to
    // recall it (the logs of several counters have no common order).
    // Likewise a document some counter began to void may be in either place.
    QHash<int, QStringList> held;
    QSet<int> tried;
    QSet<int> voiding;
    QSet<int> voided;
    // A first pass over every log collects the TRY, VOIDING and VOID ids, because an event in one
    // counter's log may fall before or after the related one in another, so the second pass needs
    // them all.
    for (const QString& path : logFiles) {
        for (const QString& line : logLines(path)) {
            const QStringList t = line.split(u' ');
            if (t.value(0) == u"TRY"_s) {
                tried.insert(t.value(1).toInt());
            } else if (t.value(0) == u"VOIDING"_s) {
                voiding.insert(t.value(1).toInt());
            } else if (t.value(0) == u"VOID"_s) {
                voided.insert(t.value(1).toInt());
            }
        }
    }
    for (const QString& path : logFiles) {
        for (const QString& line : logLines(path)) {
            const QStringList t = line.split(u' ');
            const QString what = t.value(0);
            const int pid = t.value(1).toInt();
            if (what == u"SALE"_s) {
                ++rep.logged;
                // SALE pid djno hjje lines: a retail bill with this pid must exist with the same
                // number, the amount within half a cent and the same line count.
                const auto r = db.rows(u"select djno, hjje, (select count(*) from djd d where d.pid = m.pid) "
                                       "from djm m where pid = ? and djtype = '203'"_s,
                                       {pid});
                if (r.isEmpty()) {
                    rep.faults << u"logged bill missing: "_s + line;
                } else if (r[0][0].toString() != t.value(2) || !same(r[0][1].toDouble(), t.value(3).toDouble()) ||
                           r[0][2].toInt() != t.value(4).toInt()) {
                    rep.faults << u"logged bill differs: "_s + line + u" stored "_s + joined(r[0]);
                }
            } else if (what == u"DOC"_s) {
                ++rep.logged;
                // DOC type pid djno hjje lines
                const int docPid = t.value(2).toInt();
                // A voided document is looked for only in djm2, one being voided in djm and then
                // in djm2, and any other only in djm; if it is found in both, each copy is
                // compared.
                QStringList where{u"djm"_s};
                if (voided.contains(docPid)) {
                    where = {u"djm2"_s};
                } else if (voiding.contains(docPid)) {
                    where << u"djm2"_s;
                }
                bool found = false;
                for (const QString& m : where) {
                    const QString d = m == u"djm"_s ? u"djd"_s : u"djd2"_s;
                    const auto r = db.rows(u"select djno, hjje, (select count(*) from "_s + d +
                                               u" d where d.pid = m.pid) from "_s + m +
                                               u" m where pid = ? and djtype = ?"_s,
                                           {docPid, t.value(1)});
                    if (r.isEmpty()) {
                        continue;
                    }
                    found = true;
                    if (r[0][0].toString() != t.value(3) || !same(r[0][1].toDouble(), t.value(4).toDouble()) ||
                        r[0][2].toInt() != t.value(5).toInt()) {
                        rep.faults << u"logged document differs: "_s + line + u" stored "_s + joined(r[0]);
                    }
                }
                if (!found) {
                    rep.faults << u"logged document missing: "_s + line;
                }
            } else if (what == u"VOID"_s) {
                // A VOID id must have left djm and be in djm2 exactly once.
                if (db.one(u"select count(*) from djm where pid = ?"_s, {pid}).toInt() != 0 ||
                    db.one(u"select count(*) from djm2 where pid = ?"_s, {pid}).toInt() != 1) {
                    rep.faults << u"voided document not moved whole: "_s + line;
                }
            } else if (what == u"COST"_s) {
                // The token is a year and month in yyyy-MM form; appending -01 makes it a date,
                // and kjq must hold exactly one row for that month.
                const QDate month = QDate::fromString(t.value(1) + u"-01"_s, u"yyyy-MM-dd"_s);
                if (db.one(u"select count(*) from kjq where xyear = ? and xmonth = ?"_s,
                           {month.year(), month.month()})
                        .toInt() != 1) {
                    rep.faults << u"costed month not recorded once: "_s + line;
                }
            } else if (what == u"QCYE"_s) {
                // QCYE spno qcsl qcje: the opening row as posted, its batch named by the code.
                ++rep.openings;
                const auto r = db.rows(u"select qcsl, qcje, pccode from bala where spno = ?"_s, {t.value(1)});
                // Example: for QCYE G1 5 100 the row needs qcsl 5, qcje 100 and pccode 000G1.
                if (r.isEmpty() || !same(r[0][0].toDouble(), t.value(2).toDouble()) ||
                    !same(r[0][1].toDouble(), t.value(3).toDouble()) ||
                    r[0][2].toString() != u"000"_s + t.value(1)) {
                    rep.faults << u"logged opening balance missing or changed: "_s + line +
                                      (r.isEmpty() ? QString() : u" stored "_s + joined(r[0]));
                }
            } else if (what == u"HOLD"_s) {
                // A later HOLD of the same id replaces the earlier record; the tokens are kept for
                // the final check.
                held.insert(pid, t);
            } else if (what == u"RECALL"_s) {
                ++rep.recalls;
            } else if (what == u"GONE"_s) {
                ++rep.refusedRecalls;
            } else if (what == u"WRONG"_s) {
                rep.faults << u"a recall took another bill than its list showed: "_s + line;
            }
        }
    }
    // HOLD pid hjje lines: a held bill that no counter tried to recall must still be in djm3 with
    // that amount and line count.
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (tried.contains(it.key())) {
            continue;
        }
        const QStringList& t = it.value();
        const auto r = db.rows(u"select hjje, (select count(*) from djd3 d where d.pid = m.pid) from djm3 m "
                               "where pid = ?"_s,
                               {it.key()});
        if (r.isEmpty() || !same(r[0][0].toDouble(), t.value(2).toDouble()) || r[0][1].toInt() != t.value(3).toInt()) {
            rep.faults << u"logged held bill missing or changed: "_s + t.join(u' ');
        }
    }
}

}  // namespace

StoreReport CheckStore(const QString& dbPath, const QStringList& logFiles)
{
    StoreReport rep;
    // The file is checked first because opening a missing SQLite file would create an empty
    // database.
    if (!QFile::exists(dbPath)) {
        rep.faults << u"no database file "_s + dbPath;
        return rep;
    }
    Reader db(dbPath);
    if (!db.ok()) {
        rep.faults << u"cannot open "_s + dbPath;
        return rep;
    }
    // An exception from a query stops the remaining checks, and its message becomes the last
    // fault.
    try {
        checkStructure(db, rep);
        checkLogs(db, rep, logFiles);
    } catch (const std::exception& e) {
        rep.faults << QString::fromUtf8(e.what());
    }
    return rep;
}

QString StoreDigest(const QString& dbPath)
{
    Reader db(dbPath);
    if (!db.ok()) {
        return u"cannot open "_s + dbPath;
    }
    QStringList out;
    // Table names come from the schema itself, never from outside.
    for (const QVariantList& t : db.rows(u"select name from sqlite_master where type = 'table' "
                                          "and name not like 'sqlite%' and name not like 'goods_fts%' "
                                          "order by name"_s)) {
        // SQLite's own tables and the goods_fts tables are left out.
        const QString name = t.value(0).toString();
        out << u"["_s + name + u"]"_s;
        QStringList rows;
        // Tables come in name order, each under a [name] header, and their rows are sorted as
        // text, so two databases with the same contents give the same digest whatever their
        // storage order.
        for (const QVariantList& r : db.rows(u"select * from \""_s + name + u"\""_s)) {
            rows << joined(r);
        }
        rows.sort();
        out << rows;
    }
    return out.join(u'\n');
}
