#pragma once

// The statements behind the pickers: the rows their trees are built from and
// the list each tree node or search text stands for. Every code and search text
// is bound; a search text matches as typed, so "%", "_", "\" and quotes find
// themselves.

#include "core/Db.h"
#include "core/MyFun.h"

#include <QList>
#include <QPair>
#include <QString>

// A list statement and the values bound to its placeholders.
struct ListQuery {
    QString sql;
    Params params;
};

// Rows of (code, name) in code order, as trees take them.
using CodeNameRows = QList<QPair<QString, QString>>;

// The two level-coded category tables.
enum class CategoryKind { Goods, Seller };

namespace PickerQueries {

// ---- tree rows

// The level rule of the category table (codes row "GOODSTYPE" or "SELLERTYPE").
CodeLevels categoryLevels(Connection& conn, CategoryKind kind);
// (typeno, typename) of goodstype or sellertype.
CodeNameRows categoryRows(Connection& conn, CategoryKind kind);
// (brandno, brandname).
CodeNameRows brandRows(Connection& conn);
// (sizeno, sizename).
CodeNameRows sizeRows(Connection& conn);
// (typeno, typename) of the member types.
CodeNameRows memberTypeRows(Connection& conn);

// ---- lists

// "like" pattern for the texts that start with text, which matches as typed.
QString likeStartsWith(const QString& text);

// Suppliers of a category and all categories below it (the root's empty code:
// every supplier with a category); suppliers whose code, name or search code
// contains the text.
ListQuery sellerByType(const QString& typeno);
ListQuery sellerSearch(const QString& text);

// Goods items of a category (prefix, as above) or of a brand (code prefix too);
// goods whose code, name, style number, barcode or search code contains the text.
ListQuery goodsByType(const QString& typeno);
ListQuery goodsByBrand(const QString& brandno);
ListQuery goodsSearch(const QString& text);

// Styles (distinct name, style number, category and brand name) in the same ways;
// the search looks at the name and the style number.
ListQuery modalByType(const QString& typeno);
ListQuery modalByBrand(const QString& brandno);
ListQuery modalSearch(const QString& text);

// Members of one type, with score = qcscore + hjscore (a missing value counts 0);
// an empty type lists every member. The search looks at card number, name and phone.
ListQuery memberByType(const QString& typeno);
ListQuery memberSearch(const QString& text);

// Colours whose code or name contains the text; every colour for an empty text.
ListQuery colorList(const QString& text);
// Sizes as colours; with sizeGroup > 0 and a group that lists sizes, only the
// group's sizes (the group holds for the code and the name match alike).
ListQuery sizeList(Connection& conn, const QString& text, int sizeGroup);

}  // namespace PickerQueries
