/*
 * Builds the statements behind the pickers. Tree rows are read at once into (code, name) pairs;
 * list statements come back as SQL text with bound values for the caller to run. Category and
 * brand lists match a code prefix through likeStartsWith, searches OR a contains-pattern across
 * several columns, and a member type matches its code exactly. Every like clause names backslash
 * as its escape character, which the patterns from likeContains rely on. The goods search also
 * narrows by the full-text table when the text is long enough.
 */
#include "PickerQueries.h"

#include "core/DbProc.h"

#include <QStringList>

namespace {

// Qt binds a null QString as NULL, which no "like" matches; the program's texts
// are never NULL.
QVariant text(const QString& s)
{
    // Turns a null string into an empty one, so the bound value is text and not NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

CodeNameRows readRows(Connection& conn, const QString& sql)
{
    CodeNameRows rows;
    Query q(conn);
    // The statement must name its columns code and name. Each row becomes one pair, in the order
    // the statement sorts.
    q.exec(sql);
    while (q.next()) {
        rows.append({q.str(QStringLiteral("code")), q.str(QStringLiteral("name"))});
    }
    q.close();
    return rows;
}

// "a like :p1 escape '\' or b like :p2 escape '\' ...", each placeholder bound
// to the same pattern.
QString containsAny(const QStringList& columns, const QString& pattern, Params& params)
{
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        // Placeholders are numbered from :p1 on each call, and each is appended to the caller's
        // params after any already there. For example, three columns give :p1, :p2 and :p3, all
        // bound to the same pattern, and sizeList's :g entries stay in front of them.
        const QString name = QStringLiteral(":p%1").arg(i + 1);
        parts << QStringLiteral("%1 like %2 escape '\\'").arg(columns[i], name);
        params.push_back({name, pattern});
    }
    return parts.join(QStringLiteral(" or "));
}

const QString kSellerFrom =
    QStringLiteral("select b.*, t.typename from seller b left join sellertype t on b.typeno=t.typeno");

const QString kGoodsFrom = QStringLiteral(
    "select g.*, t.typename, b.brandname, c.colorname, s.sizename from "
    "(((goods g left join goodstype t on g.typeno=t.typeno) left join brand b on g.brandno=b.brandno) "
    "left join colors c on g.colorno=c.colorno) left join sizes s on g.sizeno=s.sizeno");

const QString kModalFrom = QStringLiteral(
    "select distinct spname, spmodal, typename, brandname from "
    "(goods g left join goodstype t on g.typeno=t.typeno) left join brand b on g.brandno=b.brandno");

const QString kMemberFrom = QStringLiteral(
    "select m.*, coalesce(m.qcscore,0)+coalesce(m.hjscore,0) as score, t.typename "
    "from member m left join membertype t on m.typeno=t.typeno");

// The full-text index narrows texts of three characters or more.
constexpr int kTrigram = 3;

}  // namespace

namespace PickerQueries {

CodeLevels categoryLevels(Connection& conn, CategoryKind kind)
{
    CodeLevels levels{};
    GetCodeLevels(conn,
                  kind == CategoryKind::Goods ? QStringLiteral("GOODSTYPE") : QStringLiteral("SELLERTYPE"),
                  levels);
    return levels;
}

CodeNameRows categoryRows(Connection& conn, CategoryKind kind)
{
    // Both branches alias their columns to code and name, as readRows needs.
    return readRows(conn, kind == CategoryKind::Goods
                              ? QStringLiteral("select typeno as code, typename as name from goodstype "
                                               "order by typeno")
                              : QStringLiteral("select typeno as code, typename as name from sellertype "
                                               "order by typeno"));
}

CodeNameRows brandRows(Connection& conn)
{
    return readRows(conn,
                    QStringLiteral("select brandno as code, brandname as name from brand order by brandno"));
}

CodeNameRows sizeRows(Connection& conn)
{
    return readRows(conn, QStringLiteral("select sizeno as code, sizename as name from sizes order by sizeno"));
}

CodeNameRows memberTypeRows(Connection& conn)
{
    return readRows(
        conn, QStringLiteral("select typeno as code, typename as name from membertype order by typeno"));
}

QString likeStartsWith(const QString& s)
{
    // likeContains escapes the text and wraps it in "%"; only the trailing one stays.
    return likeContains(s).mid(1);
}

ListQuery sellerByType(const QString& typeno)
{
    // The prefix match takes the category and every category whose code extends it, which are the
    // ones below it in the level-coded tree. Suppliers with a null typeno never match.
    return {kSellerFrom + QStringLiteral(" where b.typeno like :code escape '\\' order by sellerno"),
            {{QStringLiteral(":code"), likeStartsWith(typeno)}}};
}

ListQuery sellerSearch(const QString& typed)
{
    const QString s = TypedText(typed);
    ListQuery q;
    const QString where = containsAny(
        {QStringLiteral("b.sellerno"), QStringLiteral("b.sellername"), QStringLiteral("b.hlpcode")},
        likeContains(s), q.params);
    q.sql = kSellerFrom + QStringLiteral(" where ") + where + QStringLiteral(" order by sellerno");
    return q;
}

ListQuery goodsByType(const QString& typeno)
{
    return {kGoodsFrom + QStringLiteral(" where g.typeno like :code escape '\\' order by spno"),
            {{QStringLiteral(":code"), likeStartsWith(typeno)}}};
}

ListQuery goodsByBrand(const QString& brandno)
{
    return {kGoodsFrom + QStringLiteral(" where g.brandno like :code escape '\\' order by spno"),
            {{QStringLiteral(":code"), likeStartsWith(brandno)}}};
}

ListQuery goodsSearch(const QString& typed)
{
    const QString s = TypedText(typed);
    ListQuery q;
    const QString where =
        containsAny({QStringLiteral("g.spno"), QStringLiteral("g.spname"), QStringLiteral("g.spmodal"),
                     QStringLiteral("g.barcode"), QStringLiteral("g.hlpcode")},
                    likeContains(s), q.params);
    q.sql = kGoodsFrom + QStringLiteral(" where ");
    // The goods table is large and every keystroke searches it: a text long
    // enough for the trigram index is first narrowed by it. The index folds
    // letter case at least as widely as "like" does, so it never drops a row
    // that the conditions would take, and the conditions still decide each row.
    if (s.toUcs4().size() >= kTrigram) {
        // The rowid condition is ANDed before the parenthesised OR list, so it narrows every
        // alternative. Without the parentheses it would bind only to the first column's condition.
        q.sql += QStringLiteral("g.rowid in (select rowid from goods_fts where goods_fts match :q) and ");
        // The full-text match gets its own expression from ftsPhrase, bound as :q, apart from the
        // like pattern.
        q.params.push_back({QStringLiteral(":q"), ftsPhrase(s)});
    }
    q.sql += QLatin1Char('(') + where + QStringLiteral(") order by spno");
    return q;
}

ListQuery modalByType(const QString& typeno)
{
    return {kModalFrom + QStringLiteral(" where g.typeno like :code escape '\\' order by spmodal"),
            {{QStringLiteral(":code"), likeStartsWith(typeno)}}};
}

ListQuery modalByBrand(const QString& brandno)
{
    return {kModalFrom + QStringLiteral(" where g.brandno like :code escape '\\' order by spmodal"),
            {{QStringLiteral(":code"), likeStartsWith(brandno)}}};
}

ListQuery modalSearch(const QString& typed)
{
    const QString s = TypedText(typed);
    ListQuery q;
    const QString where =
        containsAny({QStringLiteral("spname"), QStringLiteral("spmodal")}, likeContains(s), q.params);
    q.sql = kModalFrom + QStringLiteral(" where ") + where + QStringLiteral(" order by spmodal");
    return q;
}

ListQuery memberByType(const QString& typeno)
{
    // An empty type, null included, lists every member with no condition. Binding it instead would
    // list only members whose typeno equals the empty text.
    if (typeno.isEmpty()) {
        return {kMemberFrom + QStringLiteral(" order by membercode"), {}};
    }
    // An exact match, unlike the prefix matches for suppliers and goods, so only members of this
    // very type are listed.
    return {kMemberFrom + QStringLiteral(" where m.typeno = :code order by membercode"),
            {{QStringLiteral(":code"), text(typeno)}}};
}

ListQuery memberSearch(const QString& typed)
{
    const QString s = TypedText(typed);
    ListQuery q;
    const QString where = containsAny(
        {QStringLiteral("m.membercode"), QStringLiteral("m.membername"), QStringLiteral("m.phone")},
        likeContains(s), q.params);
    q.sql = kMemberFrom + QStringLiteral(" where ") + where + QStringLiteral(" order by membercode");
    return q;
}

ListQuery colorList(const QString& typed)
{
    const QString s = TypedText(typed);
    ListQuery q;
    q.sql = QStringLiteral("select * from colors");
    // An empty typed text adds no where clause, so every colour is listed.
    if (!s.isEmpty()) {
        q.sql +=
            QStringLiteral(" where ") +
            containsAny({QStringLiteral("colorno"), QStringLiteral("colorname")}, likeContains(s), q.params);
    }
    q.sql += QStringLiteral(" order by colorno");
    return q;
}

ListQuery sizeList(Connection& conn, const QString& typed, int sizeGroup)
{
    const QString s = TypedText(typed);
    ListQuery q;
    // 'where 1=1' lets each later condition be appended with ' and ', whether or not an earlier
    // one was added.
    q.sql = QStringLiteral("select * from sizes where 1=1");
    if (sizeGroup > 0) {
        // A group that lists no codes adds no restriction. For example, a group with codes S and M
        // adds ' and sizeno in (:g1, :g2)'.
        const QStringList codes = sizeGroupCodes(conn, sizeGroup);
        if (!codes.isEmpty()) {
            QStringList holders;
            for (int i = 0; i < codes.size(); ++i) {
                holders << QStringLiteral(":g%1").arg(i + 1);
                q.params.push_back({holders.last(), codes[i]});
            }
            q.sql += QStringLiteral(" and sizeno in (%1)").arg(holders.join(QStringLiteral(", ")));
        }
    }
    if (!s.isEmpty()) {
        // One condition in parentheses, so that the group holds for both alternatives.
        q.sql +=
            QStringLiteral(" and (") +
            containsAny({QStringLiteral("sizeno"), QStringLiteral("sizename")}, likeContains(s), q.params) +
            QLatin1Char(')');
    }
    q.sql += QStringLiteral(" order by sizeno");
    return q;
}

}  // namespace PickerQueries
