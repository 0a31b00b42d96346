/*
 * Reads category code-to-name maps for the lists, and builds the supplier list statement with the
 * same prefix pattern the picker's category lists use.
 */
#include "TypeNames.h"

QHash<QString, QString> LoadTypeNames(Connection& conn, TypeTable table)
{
    QHash<QString, QString> names;
    Query q(conn);
    q.exec(table == TypeTable::SellerType ? QStringLiteral("select typeno, typename from sellertype")
                                          : QStringLiteral("select typeno, typename from membertype"));
    while (q.next()) {
        // A repeated typeno keeps the last name read, because insert replaces the earlier entry.
        names.insert(q.str(QStringLiteral("typeno")), q.str(QStringLiteral("typename")));
    }
    return names;
}

ListQuery sellerListQuery(const QString& typeno)
{
    return {QStringLiteral("select * from seller where typeno like :code escape '\\' order by sellerno"),
            {{QStringLiteral(":code"), PickerQueries::likeStartsWith(typeno)}}};
}
