/*
 * Checks and writes categories in goodstype for goods and sellertype for suppliers, the table
 * chosen by CategoryKind. tableOf gives the category table and membersOf gives the table whose
 * rows are filed under a category. ValidateNewTypeCode runs its checks in a fixed order and
 * returns the first refusal text. Insert and update pass the code and name through checkedCategory
 * before writing. The file also reads a goods category's size group and builds the size-group list
 * from the sizegroup table's columns f1 to f20.
 */
#include "CategoryTypes.h"

#include "core/DbProc.h"
#include "core/TextLimits.h"

namespace {

QString tableOf(CategoryKind kind)
{
    return kind == CategoryKind::Goods ? QStringLiteral("goodstype") : QStringLiteral("sellertype");
}

QString membersOf(CategoryKind kind)
{
    return kind == CategoryKind::Goods ? QStringLiteral("goods") : QStringLiteral("seller");
}

QVariant text(const QString& s)
{
    // A null QString is bound as '' rather than NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Codes compare without regard to letter case in the database; the tree hangs
// a category under the node whose code is exactly its parent's.
bool categoryExistsExactly(Connection& conn, CategoryKind kind, const QString& typeno)
{
    // The query may return codes that differ only in letter case. The loop keeps an exact match
    // only: with "A01" stored and "a01" asked for, a row comes back but the function returns
    // false.
    Query q(conn);
    q.exec(QStringLiteral("select typeno from %1 where typeno=:typeno").arg(tableOf(kind)),
           {{QStringLiteral(":typeno"), text(typeno)}});
    while (q.next()) {
        if (q.str(QStringLiteral("typeno")) == typeno) {
            return true;
        }
    }
    return false;
}

// The code and the name as they may be stored: without control characters,
// within their lengths, neither empty (the editor's own messages).
std::pair<QString, QString> checkedCategory(const QString& typeno, const QString& typename_)
{
    // Emptiness is tested on the text requireText returns, not on what was typed.
    const QString code = requireText(typeno, TextLimit::kCode, QStringLiteral("编码"));
    const QString name = requireText(typename_, kCategoryNameLength, QStringLiteral("名称"));
    if (code.isEmpty()) {
        throw Refused(QStringLiteral("编码不能为空"));
    }
    if (name.isEmpty()) {
        throw Refused(QStringLiteral("名称不能为空"));
    }
    return {code, name};
}

}  // namespace

QString ValidateNewTypeCode(Connection& conn, CategoryKind kind, const CodeLevels& levels, const QString& code)
{
    // A duplicate is reported before the code's shape is checked, so an existing code always gets
    // this message.
    if (RecordExists(conn, tableOf(kind), QStringLiteral("typeno"), code)) {
        return QStringLiteral("编码已存在，不能重复");
    }
    if (!IsCodeLengthValid(code, levels)) {
        return QStringLiteral("编码不符合规则");
    }
    // A first-level code has no parent, so the parent checks apply from level 2 down.
    if (GetCodeLevel(code, levels) > 1) {
        const QString parent = GetParentCode(code, levels);
        if (!categoryExistsExactly(conn, kind, parent)) {
            return QStringLiteral("上级编码不存在");
        }
        // A category that already has goods (or suppliers) filed under it cannot gain a child
        // category.
        if (CategoryHoldsMembers(conn, kind, parent)) {
            return kind == CategoryKind::Goods ? QStringLiteral("上级编码已包含商品")
                                               : QStringLiteral("上级编码已包含厂商");
        }
    }
    // A null QString means the code may be added.
    return QString();
}

bool CategoryHoldsMembers(Connection& conn, CategoryKind kind, const QString& typeno)
{
    return RecordExists2(conn, membersOf(kind), QStringLiteral("typeno"), typeno);
}

void InsertCategory(Connection& conn, CategoryKind kind, const QString& typedNo, const QString& typedName,
                    int groupid)
{
    const auto [typeno, typename_] = checkedCategory(typedNo, typedName);
    if (kind == CategoryKind::Goods) {
        // Only goods categories carry groupid; the sellertype insert below has no such column.
        conn.exec(QStringLiteral("insert into goodstype(typeno,typename,groupid) values(:typeno,:typename,:groupid)"),
                  {{QStringLiteral(":typeno"), text(typeno)},
                   {QStringLiteral(":typename"), text(typename_)},
                   {QStringLiteral(":groupid"), groupid}});
    } else {
        conn.exec(QStringLiteral("insert into sellertype(typeno,typename) values(:typeno,:typename)"),
                  {{QStringLiteral(":typeno"), text(typeno)}, {QStringLiteral(":typename"), text(typename_)}});
    }
}

void UpdateCategory(Connection& conn, CategoryKind kind, const QString& typedNo, const QString& typedName,
                    int groupid)
{
    const auto [typeno, typename_] = checkedCategory(typedNo, typedName);
    if (kind == CategoryKind::Goods) {
        conn.exec(QStringLiteral("update goodstype set typename=:typename,groupid=:groupid where typeno=:typeno"),
                  {{QStringLiteral(":typename"), text(typename_)},
                   {QStringLiteral(":groupid"), groupid},
                   {QStringLiteral(":typeno"), text(typeno)}});
    } else {
        conn.exec(QStringLiteral("update sellertype set typename=:typename where typeno=:typeno"),
                  {{QStringLiteral(":typename"), text(typename_)}, {QStringLiteral(":typeno"), text(typeno)}});
    }
}

void DeleteCategory(Connection& conn, CategoryKind kind, const QString& typeno)
{
    // The table name comes from tableOf, so only these two tables can be hit; the code is a bound
    // parameter.
    conn.exec(QStringLiteral("delete from %1 where typeno=:no").arg(tableOf(kind)),
              {{QStringLiteral(":no"), text(typeno)}});
}

QString CategoryGroupKey(Connection& conn, const QString& typeno)
{
    const QVariant v = conn.scalar(QStringLiteral("select groupid from goodstype where typeno=:typeno"),
                                   {{QStringLiteral(":typeno"), text(typeno)}});
    // No row or a NULL groupid gives ""; a stored 7 gives "7".
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

QString SizeGroupText(const QStringList& sizes)
{
    // Drops empty sizes, so {"S", "", "M"} becomes "S|M".
    QStringList shown;
    for (const QString& s : sizes) {
        if (!s.isEmpty()) {
            shown << s;
        }
    }
    return shown.join(QLatin1Char('|'));
}

QList<SizeGroupEntry> SizeGroupEntries(Connection& conn)
{
    QList<SizeGroupEntry> entries;
    Query q(conn);
    q.exec(QStringLiteral("select * from sizegroup order by pid"));
    while (q.next()) {
        QStringList sizes;
        // Reads the twenty size columns f1 to f20 in order.
        for (int i = 1; i <= 20; ++i) {
            sizes << q.str(QStringLiteral("f%1").arg(i));
        }
        const QString shown = SizeGroupText(sizes);
        // A group whose sizes are all empty is not offered.
        if (!shown.isEmpty()) {
            entries.push_back({static_cast<int>(q.integer(QStringLiteral("pid"))), shown});
        }
    }
    return entries;
}
