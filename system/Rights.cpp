/*
 * Lists the operators, the navigation items and the function buttons that can carry rights, and
 * reads and writes one operator's rights for the rights page. The item lists are built first with
 * their stored state off; LoadOperatorRights then marks the rights the operator holds, finding
 * items by a hash on their menu id or menu and function id pair. SaveOperatorRights compares the
 * page's ticks with those stored states, position by position, so the ticks must come in the same
 * order as the lists that were loaded. Add and delete statements are prepared only when first
 * needed and reused for every row.
 */
#include "Rights.h"

#include "core/Db.h"

#include <QHash>

namespace {

// The module name is taken as it is, while menu and button names are trimmed. A menu without a
// module still gets a row from the left join.
QString itemText(const Query& q, bool withFunc)
{
    QString t = q.str(QStringLiteral("modulename")) + QStringLiteral("->") +
                q.str(QStringLiteral("menuname")).trimmed();
    if (withFunc) {
        t += QStringLiteral("->") + q.str(QStringLiteral("funcname")).trimmed();
    }
    return t;
}

// Packs the pair into one key: the menu id's low 32 bits go into the high half and the function
// id's low 32 bits into the low half. So any two int pairs give different keys. For example, menu
// 3 and function 7 give 0x0000000300000007.
quint64 funcKey(qint64 menuid, qint64 funcid)
{
    return (static_cast<quint64>(menuid) << 32) ^ static_cast<quint32>(funcid);
}

}  // namespace

QList<OperatorChoice> RightsOperators(Connection& conn)
{
    QList<OperatorChoice> out;
    Query q(conn);
    // "001" is passed as a bound value rather than written into the statement text.
    q.exec(QStringLiteral("select operno, opername from operator where operno<>:admin order by operno"),
           {{QStringLiteral(":admin"), QStringLiteral("001")}});
    while (q.next()) {
        out.append({q.str(QStringLiteral("operno")), q.str(QStringLiteral("opername"))});
    }
    return out;
}

QList<RightItem> MenuRightItems(Connection& conn)
{
    QList<RightItem> out;
    Query q(conn);
    // Only flag 0 menus are listed, ordered by module and then by menu, so items of one module
    // stay together on the page.
    q.exec(QStringLiteral("select m.menuid, m.menuname, d.modulename from menus m "
                          "left join modules d on d.moduleid = m.moduleid "
                          "where m.flag=0 order by m.moduleid, m.menuid"));
    while (q.next()) {
        RightItem it;
        // Ids are narrowed to int to match RightItem's fields.
        it.menuid = static_cast<int>(q.integer(QStringLiteral("menuid")));
        it.text = itemText(q, false);
        out.append(it);
    }
    return out;
}

QList<RightItem> FuncRightItems(Connection& conn)
{
    QList<RightItem> out;
    Query q(conn);
    // The inner join to menus leaves out any button whose menu row is missing. The left join to
    // modules still keeps a menu that has no module.
    q.exec(QStringLiteral("select a.menuid, a.funcid, a.funcname, b.menuname, d.modulename "
                          "from menus2 a join menus b on a.menuid = b.menuid "
                          "left join modules d on d.moduleid = b.moduleid "
                          "where a.flag=0 order by a.menuid, a.funcid"));
    while (q.next()) {
        RightItem it;
        it.menuid = static_cast<int>(q.integer(QStringLiteral("menuid")));
        it.funcid = static_cast<int>(q.integer(QStringLiteral("funcid")));
        it.text = itemText(q, true);
        out.append(it);
    }
    return out;
}

void LoadOperatorRights(Connection& conn, const QString& operno, QList<RightItem>& menus,
                        QList<RightItem>& funcs)
{
    // A right belongs to the first item with its key; rights without an item
    // (an item no longer in use) are left alone.
    QHash<qint64, qsizetype> menuAt;
    // The list is walked from the end so that a later insert with the same key replaces an earlier
    // one. The lowest index therefore wins, which is the "first item" the comment above means.
    // Every stored flag is cleared here, so a right the operator does not hold is never left on
    // from the last operator shown.
    for (qsizetype i = menus.size() - 1; i >= 0; --i) {
        menus[i].stored = false;
        menuAt.insert(menus[i].menuid, i);
    }
    QHash<quint64, qsizetype> funcAt;
    for (qsizetype i = funcs.size() - 1; i >= 0; --i) {
        funcs[i].stored = false;
        funcAt.insert(funcKey(funcs[i].menuid, funcs[i].funcid), i);
    }
    const Params who{{QStringLiteral(":operno"), operno}};
    Query q(conn);
    q.exec(QStringLiteral("select menuid from rolelist where operno=:operno order by menuid"), who);
    while (q.next()) {
        const auto it = menuAt.constFind(q.integer(QStringLiteral("menuid")));
        if (it != menuAt.constEnd()) {
            menus[*it].stored = true;
        }
    }
    q.exec(QStringLiteral("select menuid, funcid from rolelist2 where operno=:operno order by menuid, funcid"),
           who);
    while (q.next()) {
        const auto it =
            funcAt.constFind(funcKey(q.integer(QStringLiteral("menuid")), q.integer(QStringLiteral("funcid"))));
        if (it != funcAt.constEnd()) {
            funcs[*it].stored = true;
        }
    }
    // Closing the query releases the result of the second read.
    q.close();
}

namespace {

// A statement prepared on its first use only: most saves only add or only remove.
class LazyStatement {
public:
    LazyStatement(Connection& conn, QString sql) : m_q(conn), m_sql(std::move(sql)) {}
    Query& get()
    {
        if (!m_prepared) {
            m_q.prepare(m_sql);
            m_prepared = true;
        }
        return m_q;
    }
    void close() { m_q.close(); }

private:
    Query m_q;
    QString m_sql;
    bool m_prepared = false;
};

}  // namespace

void SaveOperatorRights(Connection& conn, const QString& operno, const QList<RightItem>& menus,
                        const QList<bool>& menuTicks, const QList<RightItem>& funcs,
                        const QList<bool>& funcTicks)
{
    // Commit is reached only after every statement has run. An exception from any insert or delete
    // leaves the function before it.
    Transaction tx(conn);
    // A right another workstation added or removed meanwhile is no conflict.
    LazyStatement addMenu(conn, QStringLiteral("insert into rolelist (operno, menuid) values (:operno, :menuid) "
                                               "on conflict do nothing"));
    LazyStatement delMenu(conn, QStringLiteral("delete from rolelist where operno=:operno and menuid=:menuid"));
    // Only positions present in both the items and the ticks are compared, so a shorter tick list
    // leaves the remaining items untouched.
    for (qsizetype i = 0; i < menus.size() && i < menuTicks.size(); ++i) {
        if (menuTicks[i] == menus[i].stored) {
            continue;
        }
        // Each changed item re-binds the same prepared statement. A save that only adds therefore
        // never prepares the delete.
        Query& q = menuTicks[i] ? addMenu.get() : delMenu.get();
        q.bind(QStringLiteral(":operno"), operno);
        q.bind(QStringLiteral(":menuid"), menus[i].menuid);
        q.exec();
    }
    LazyStatement addFunc(conn, QStringLiteral("insert into rolelist2 (operno, menuid, funcid) "
                                               "values (:operno, :menuid, :funcid) on conflict do nothing"));
    LazyStatement delFunc(
        conn, QStringLiteral("delete from rolelist2 where operno=:operno and menuid=:menuid and funcid=:funcid"));
    for (qsizetype i = 0; i < funcs.size() && i < funcTicks.size(); ++i) {
        if (funcTicks[i] == funcs[i].stored) {
            continue;
        }
        Query& q = funcTicks[i] ? addFunc.get() : delFunc.get();
        q.bind(QStringLiteral(":operno"), operno);
        q.bind(QStringLiteral(":menuid"), funcs[i].menuid);
        q.bind(QStringLiteral(":funcid"), funcs[i].funcid);
        q.exec();
    }
    // All four statements are closed before commit, including those never prepared.
    for (LazyStatement* q : {&addMenu, &delMenu, &addFunc, &delFunc}) {
        q->close();
    }
    tx.commit();
}
