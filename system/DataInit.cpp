#include "DataInit.h"

#include "core/Db.h"
#include "core/DbSetup.h"

QStringList InitStatements(const InitChoice& c)
{
    QStringList s{
        QStringLiteral("delete from djd"),
        QStringLiteral("delete from djd2"),
        QStringLiteral("delete from djd3"),
        QStringLiteral("delete from djsk"),
        QStringLiteral("delete from djsk2"),
        QStringLiteral("delete from djm"),
        QStringLiteral("delete from djm2"),
        QStringLiteral("delete from djm3"),
        QStringLiteral("delete from bala"),
        QStringLiteral("delete from kjq"),
        // Restarts the numbering of kjq.pid and memberadjust.pid at 1.
        QStringLiteral("delete from sqlite_sequence where name='kjq'"),
        QStringLiteral("update djparams set maxno=0"),
        QStringLiteral("update member set qcscore=0,hjscore=0,hjje=0"),
        QStringLiteral("delete from memberadjust"),
        QStringLiteral("delete from sqlite_sequence where name='memberadjust'"),
    };
    if (c.goods) {
        s << QStringLiteral("delete from goods") << QStringLiteral("delete from goodstype");
    }
    if (c.brands) {
        s << QStringLiteral("delete from brand");
    }
    if (c.sellers) {
        s << QStringLiteral("delete from seller") << QStringLiteral("delete from sellertype");
    }
    if (c.colors) {
        s << QStringLiteral("delete from colors");
    }
    if (c.sizes) {
        s << QStringLiteral("delete from sizes") << QStringLiteral("delete from sizegroup");
    }
    if (c.members) {
        s << QStringLiteral("delete from memberadjust") << QStringLiteral("delete from member")
          << QStringLiteral("delete from membertype");
    }
    if (c.operators) {
        // "001" needs no rights: without him nobody could give rights again.
        s << QStringLiteral("delete from rolelist") << QStringLiteral("delete from rolelist2")
          << QStringLiteral("delete from operator where opername<>'admin' and operno<>'001'");
    }
    return s;
}

void InitialiseData(Connection& conn, const InitChoice& choice)
{
    Transaction tx(conn);
    // The positions the month-end keeps go with the documents. Their triggers
    // would delete the documents row by row (minutes for years of bills), so
    // whatever there is of them is dropped, and all of them are made again,
    // empty, inside the same transaction.
    DbSetup::dropSchemaAdditions(conn);
    for (const QString& sql : InitStatements(choice)) {
        conn.exec(sql);
    }
    DbSetup::ensureSchemaAdditions(conn);
    tx.commit();
}
