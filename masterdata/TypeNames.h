#pragma once

// The names of supplier and member categories by code, read in one statement,
// for the lists that show a row's category name beside its code.

#include "core/Db.h"
#include "masterdata/PickerQueries.h"

#include <QHash>
#include <QString>

enum class TypeTable { SellerType, MemberType };

// typeno -> typename (codes compared exactly).
QHash<QString, QString> LoadTypeNames(Connection& conn, TypeTable table);

// The suppliers of a category and of all categories below it, by code; the
// root's empty code lists every supplier that has a category.
ListQuery sellerListQuery(const QString& typeno);
