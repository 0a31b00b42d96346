/*
 * Decides whether an operator may use one function button of a menu. It reads the menu's menus2
 * rows whose flag is 0 or null and looks for the requested code among the function codes returned.
 */
#include "SaleRights.h"

#include "core/Db.h"

bool HasFuncRight(Connection& conn, const QString& operno, int menuid, const QString& funccode)
{
    QString sql =
        QStringLiteral("select funccode from menus2 where menuid = :menuid and coalesce(flag, 0) = 0");
    Params params{{QStringLiteral(":menuid"), menuid}};
    // Operator "001" gets every such row of the menu. Any other operator gets only the funcids
    // that its own rolelist2 rows grant for this same menu.
    if (operno != QLatin1String("001")) {
        sql += QStringLiteral(
            " and funcid in (select funcid from rolelist2 where menuid = :menuid2 "
            "and operno = :operno)");
        params.push_back({QStringLiteral(":menuid2"), menuid});
        params.push_back({QStringLiteral(":operno"), operno});
    }
    Query q(conn);
    q.exec(sql, params);
    // The column compares without letter case; the function codes are matched exactly.
    while (q.next()) {
        if (q.str(QStringLiteral("funccode")) == funccode) {
            return true;
        }
    }
    return false;
}
