#include "KeptPosition.h"

#include "core/DbSetup.h"

using namespace Qt::StringLiterals;

namespace {
// The newest cutoffs kept: the month being costed, the next one, and one before
// them for a month calculated again after its record was deleted.
constexpr int kKeptCutoffs = 3;
}  // namespace

QString linesBeforeSql(const KeptPosition& from, const QString& join, const QString& where)
{
    const QString lines = u"select d.spno as spno, m.djtype as djtype, d.sl as sl, null as ksl, d.je as je, "
                          "null as kje, d.cbje as cbje, null as kcbje from djm m join djd d on d.pid = m.pid"_s +
                          QString(join).replace(u"%1"_s, u"d.spno"_s) + u" where m.djdate < :cutoff"_s + where;
    if (from.isEmpty()) {
        return lines;
    }
    return u"select k.spno as spno, k.djtype as djtype, null as sl, k.sl as ksl, null as je, k.je as kje, "
           "null as cbje, k.cbje as kcbje from kjqyed k"_s +
           QString(join).replace(u"%1"_s, u"k.spno"_s) + u" where k.kid = :kid"_s + where + u" union all "_s +
           lines + u" and m.djdate >= :from"_s;
}

Params linesBeforeParams(const KeptPosition& from, const QString& cutoff)
{
    return {{u":kid"_s, from.kid}, {u":from"_s, from.keepdate}, {u":cutoff"_s, cutoff}};
}

KeptPosition keptPositionAtOrBefore(Connection& conn, const QString& at)
{
    if (!DbSetup::hasSchemaAdditions(conn)) {
        return {};
    }
    Query q(conn);
    q.exec(u"select kid, keepdate from kjqyem where keepdate <= :at order by keepdate desc limit 1"_s,
           {{u":at"_s, at}});
    KeptPosition p;
    if (q.next()) {
        p = {q.integer(u"kid"_s), q.str(u"keepdate"_s)};
    }
    q.close();
    return p;
}

KeptPosition keepPositionAt(Transaction& tx, const QString& cutoff)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    const KeptPosition from = keptPositionAtOrBefore(conn, cutoff);
    if (from.keepdate == cutoff || !DbSetup::hasSchemaAdditions(conn)) {
        return from;
    }
    conn.exec(u"insert into kjqyem (keepdate) values (:c)"_s, {{u":c"_s, cutoff}});
    const KeptPosition kept{conn.scalar(u"select kid from kjqyem where keepdate = :c"_s, {{u":c"_s, cutoff}})
                                .toLongLong(),
                            cutoff};
    // A number a cutoff deleted meanwhile had may come again: its rows go first.
    conn.exec(u"delete from kjqyed where kid = :kid"_s, {{u":kid"_s, kept.kid}});
    Params params = linesBeforeParams(from, cutoff);
    params.emplace_back(u":newkid"_s, kept.kid);
    // One row per code and type as SQL groups them (without letter case); the
    // spelling kept is the least in binary order, whichever part it came from.
    conn.exec(u"insert into kjqyed (kid, spno, djtype, sl, je, cbje) "
              "select :newkid, min(spno collate binary), min(djtype collate binary), exact_acc(sl, ksl), "
              "exact_acc(je, kje), exact_acc(cbje, kcbje) from ("_s +
                  linesBeforeSql(from) + u") group by spno collate nocase, djtype collate nocase"_s,
              params);
    return kept;
}

void pruneKeptPositions(Transaction& tx)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    if (!DbSetup::hasSchemaAdditions(conn)) {
        return;
    }
    conn.exec(u"delete from kjqyem where kid not in (select kid from kjqyem order by keepdate desc limit :n)"_s,
              {{u":n"_s, kKeptCutoffs}});
    conn.exec(u"delete from kjqyed where kid in (select distinct kid from kjqyed where kid not in "
              "(select kid from kjqyem))"_s);
}
