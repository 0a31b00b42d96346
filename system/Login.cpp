/*
 * Looks up one operator by code for the log-in dialog; no matching row gives nullopt, and only the
 * first row read is used.
 */
#include "Login.h"

#include "core/Db.h"

std::optional<OperatorRow> FindOperator(Connection& conn, const QString& code)
{
    Query q(conn);
    q.exec(QStringLiteral("select operno, opername, pwd from operator where operno = :code"),
           {{QStringLiteral(":code"), code}});
    if (!q.next()) {
        return std::nullopt;
    }
    OperatorRow r;
    r.operno = q.str(QStringLiteral("operno"));
    r.opername = q.str(QStringLiteral("opername"));
    r.pwd = q.str(QStringLiteral("pwd"));
    return r;
}
