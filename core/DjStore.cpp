#include "DjStore.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "MyFun.h"

using namespace Qt::StringLiterals;

namespace {

// Connection of an active guard; throws when the guard is no longer active.
Connection& guarded(Transaction& tx)
{
    Connection& conn = tx.connection();
    requireTransaction(tx, conn);
    return conn;
}

bool exists(Connection& conn, const QString& sql, const Params& params)
{
    Query q(conn);
    q.exec(sql, params);
    const bool found = q.next();
    q.close();
    return found;
}

int maxPidPlusOne(Connection& conn, const QString& sql)
{
    return VarToIntDef(conn.scalar(sql)) + 1;
}

}  // namespace

QString BalaColumnOf(const QString& djtype)
{
    for (const BalaPosting& p : kBalaPostings) {
        if (djtype == QLatin1StringView(p.djtype)) {
            return QString::fromLatin1(p.column);
        }
    }
    return QString();
}

// ---------------------------------------------------------------- ids and numbers

int NewPid(Connection& conn)
{
    const int a = maxPidPlusOne(conn, u"select max(pid) from djm"_s);
    const int b = maxPidPlusOne(conn, u"select max(pid) from djm2"_s);
    return qMax(a, b);
}

int NewPid(Transaction& tx)
{
    return NewPid(guarded(tx));
}

int NewHeldPid(Transaction& tx)
{
    return maxPidPlusOne(guarded(tx), u"select max(pid) from djm3"_s);
}

QString GetNextBillNo(Connection& conn, const QString& djtype)
{
    Query q(conn);
    q.exec(u"select prefix, len, maxno from djparams where djtype = :djtype"_s, {{u":djtype"_s, djtype}});
    QString prefix;
    int len = 0;
    int maxno = 0;
    if (q.next()) {
        prefix = q.str(u"prefix"_s);
        len = VarToIntDef(q.value(u"len"_s));
        maxno = VarToIntDef(q.value(u"maxno"_s));
    }
    q.close();
    return prefix + IntToStrZero(maxno + 1, len);
}

QString GetNextBillNo(Transaction& tx, const QString& djtype)
{
    return GetNextBillNo(guarded(tx), djtype);
}

// ---------------------------------------------------------------- stock balance

void PostBala(Transaction& tx, int pid, int mode)
{
    Connection& conn = guarded(tx);
    const Params byPid{{u":pid"_s, pid}};

    const QString djtype = VarToStrDef(conn.scalar(u"select djtype from djm where pid = :pid"_s, byPid));
    const QString column = BalaColumnOf(djtype);
    const QString sign = mode == 2 ? u"+"_s : u"-"_s;

    Query lines(conn);
    lines.exec(u"select spno, sl from djd where pid = :pid order by xh"_s, byPid);
    Query update(conn);
    Query insert(conn);
    bool prepared = false;
    while (lines.next()) {
        // By position: the loop reads every line of the document.
        const QVariant code = lines.value(0);
        const QString spno = code.isNull() ? QString() : code.toString();
        if (spno.isEmpty()) {
            continue;
        }
        if (!prepared) {
            if (column.isEmpty()) {
                throw DbError(u"单据类型[%1]没有对应的库存栏目"_s.arg(djtype));
            }
            // The column comes from the fixed posting table, never from data.
            update.prepare(u"update bala set "_s + column + u" = coalesce("_s + column + u", 0) "_s + sign +
                           u" :sl where spno = :spno"_s);
            // A goods item's first movement makes its row with every other
            // column empty, and this one counted on from 0 as an empty one is.
            insert.prepare(u"insert into bala (spno, "_s + column + u") values (:spno, 0 "_s + sign + u" :sl)"_s);
            prepared = true;
        }
        const QVariant qty = lines.value(1);
        const double sl = qty.isNull() ? 0.0 : qty.toDouble();
        update.bind(u":sl"_s, sl);
        update.bind(u":spno"_s, spno);
        update.exec();
        if (update.rowsAffected() == 0) {
            insert.bind(u":spno"_s, spno);
            insert.bind(u":sl"_s, sl);
            insert.exec();
        }
    }
    lines.close();
}

double GetStockQty(Connection& conn, const QString& spno)
{
    Query q(conn);
    q.exec(u"select qcsl, grsl, fgsl, pdsl, xssl, fxsl, lssl from bala where spno = :spno"_s,
           {{u":spno"_s, spno}});
    double qty = 0;
    if (q.next()) {
        qty = q.num(u"qcsl"_s) + q.num(u"grsl"_s) + q.num(u"fgsl"_s) + q.num(u"pdsl"_s) - q.num(u"xssl"_s) -
              q.num(u"fxsl"_s) - q.num(u"lssl"_s);
    }
    q.close();
    return qty;
}

void EnsureBalaRows(Transaction& tx)
{
    // Goods of current documents only (the archive is not read). Codes compare
    // without letter case, so one row serves every spelling of a code.
    guarded(tx).exec(
        u"insert into bala (spno) "
        "select distinct d.spno from djm m join djd d on m.pid = d.pid "
        "where d.spno <> '' and not exists (select 1 from bala b where b.spno = d.spno)"_s);
}

// ---------------------------------------------------------------- voiding and red reversal

bool VoidDj(Connection& conn, int pid)
{
    // A void must commit or roll back as a whole; inside someone else's
    // transaction it could do neither.
    if (conn.inTransaction()) {
        return false;
    }
    try {
        Transaction tx(conn);
        const Params byPid{{u":pid"_s, pid}};
        // Voided meanwhile by another workstation: there is nothing left to move.
        if (!exists(conn, u"select pid from djm where pid = :pid"_s, byPid)) {
            return false;
        }
        PostBala(tx, pid, 1);
        // Whole rows: djm2/djd2 have the columns of djm/djd in the same order.
        conn.exec(u"insert into djm2 select * from djm where pid = :pid"_s, byPid);
        conn.exec(u"insert into djd2 select * from djd where pid = :pid"_s, byPid);
        conn.exec(u"delete from djd where pid = :pid"_s, byPid);
        conn.exec(u"delete from djm where pid = :pid"_s, byPid);
        tx.commit();
        return true;
    } catch (...) {
        return false;
    }
}

bool RedReverseDj(Connection& conn, int oldPid, int newPid, const QString& newNo, const QString& djtype)
{
    if (conn.inTransaction()) {
        return false;
    }
    try {
        Transaction tx(conn);
        if (!exists(conn, u"select pid from djm where pid = :pid"_s, {{u":pid"_s, oldPid}})) {
            return false;
        }
        // The id and number were drawn before this transaction began; another
        // workstation may have saved with them since. Ids of voided documents
        // stay reserved.
        const Params byNewPid{{u":pid"_s, newPid}};
        if (exists(conn, u"select pid from djm where pid = :pid"_s, byNewPid) ||
            exists(conn, u"select pid from djm2 where pid = :pid"_s, byNewPid)) {
            return false;
        }
        const Params byNo{{u":djtype"_s, djtype}, {u":djno"_s, newNo}};
        if (exists(conn, u"select pid from djm where djtype = :djtype and djno = :djno"_s, byNo) ||
            exists(conn, u"select pid from djm2 where djtype = :djtype and djno = :djno"_s, byNo)) {
            return false;
        }

        // Negated as 0 - x so that a zero stays 0 rather than becoming -0; an
        // empty amount counts as 0.
        conn.exec(
            u"insert into djm (pid, djtype, djno, djdate, sellerno, psn_dj, membercode, hjje, skje, zlje, "
            "score, mm) "
            "select :newpid, djtype, :djno, :djdate, sellerno, psn_dj, membercode, 0 - coalesce(hjje, 0), "
            "0 - coalesce(skje, 0), zlje, score, mm from djm where pid = :oldpid"_s,
            {{u":newpid"_s, newPid},
             {u":djno"_s, newNo},
             {u":djdate"_s, Clock::today()},
             {u":oldpid"_s, oldPid}});
        conn.exec(
            u"insert into djd (pid, xh, spno, sl, price, je, price1, zkd, opertype, cbje, outsl, inprice, "
            "pccode) "
            "select :newpid, xh, spno, 0 - coalesce(sl, 0), price, 0 - coalesce(je, 0), price1, zkd, "
            "opertype, 0 - coalesce(cbje, 0), outsl, inprice, pccode from djd where pid = :oldpid "
            "order by xh"_s,
            {{u":newpid"_s, newPid}, {u":oldpid"_s, oldPid}});

        Query params(conn);
        params.exec(u"select prefix from djparams where djtype = :djtype"_s, {{u":djtype"_s, djtype}});
        if (params.next()) {
            const int n = NumAfterPrefix(newNo, params.str(u"prefix"_s));
            params.close();
            conn.exec(u"update djparams set maxno = :maxno where djtype = :djtype"_s,
                      {{u":maxno"_s, n}, {u":djtype"_s, djtype}});
        }
        params.close();

        PostBala(tx, newPid, 2);
        tx.commit();
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- held bills

void DeleteHeldDj(Transaction& tx, int pid)
{
    Connection& conn = guarded(tx);
    const Params byPid{{u":pid"_s, pid}};
    conn.exec(u"delete from djd3 where pid = :pid"_s, byPid);
    conn.exec(u"delete from djm3 where pid = :pid"_s, byPid);
}
