#pragma once

// Maintaining the two level-coded category tables, goodstype and sellertype:
// the checks of a new code and of a deletion, writing a category, and the size
// groups a goods category can be linked to.

#include "masterdata/PickerQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

// The first reason a new category code is refused, or "" when it may be added:
// the code exists, fits no level of the rule, has no parent category (compared
// exactly, as the tree places children), or its parent holds goods (suppliers).
QString ValidateNewTypeCode(Connection& conn, CategoryKind kind, const CodeLevels& levels, const QString& code);

// Whether goods (suppliers) are filed under exactly this category code.
bool CategoryHoldsMembers(Connection& conn, CategoryKind kind, const QString& typeno);

// The longest name of a category.
inline constexpr int kCategoryNameLength = 50;

// groupid is written for goods categories only. The code and the name lose
// their control characters; refused (Refused) when either is then empty or
// longer than its column takes.
void InsertCategory(Connection& conn, CategoryKind kind, const QString& typeno, const QString& typename_,
                    int groupid);
void UpdateCategory(Connection& conn, CategoryKind kind, const QString& typeno, const QString& typename_,
                    int groupid);
void DeleteCategory(Connection& conn, CategoryKind kind, const QString& typeno);

// The stored size group of a goods category as text: "" without a row or for
// Null, else the number (also 0, which no group has).
QString CategoryGroupKey(Connection& conn, const QString& typeno);

// A size group as the category form offers it: its non-empty sizes joined by "|".
struct SizeGroupEntry {
    int pid = 0;
    QString text;
};
QString SizeGroupText(const QStringList& sizes);
// Every size group in pid order, those without any size left out.
QList<SizeGroupEntry> SizeGroupEntries(Connection& conn);
