/*
 * Runs the program's small queries on one Connection: parameters, single values, in-use checks
 * before a master record is deleted, existence and uniqueness checks, code rules, look-ups of
 * typed text, size groups and next free numbers. Each function opens its own Query on the
 * connection it is given and binds every value as a parameter; table and column names taken from
 * callers are first matched against the fixed list and then spelled from it. Typed text passes
 * through TypedText, then likeContains or ftsPhrase, before it is bound. The rights checks read
 * the global OperNo, and nothing else is shared between calls.
 */
#include "DbProc.h"

#include "MainDM.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// Every column a caller may name in RecordExists, GetFieldValue and
// GetGoodsFloat, table first. The statement takes the names from this list,
// never from the caller. Password hashes are not offered.
const char* const kKnownColumns[] = {
    "goods spno barcode spname spmodal spdw hlpcode typeno brandno colorno sizeno season markprice inprice "
    "lsprice vipprice xsprice score mm cbsl cbje qcsl qcje lineflag fontflag",
    "goodstype typeno typename groupid",
    "brand brandno brandname",
    "colors colorno colorname",
    "sizes sizeno sizename",
    "sizegroup pid f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12 f13 f14 f15 f16 f17 f18 f19 f20",
    "seller sellerno sellername hlpcode typeno addr phone psn postno bank accno taxno mm qcje",
    "sellertype typeno typename",
    "member membercode membername typeno sex phone addr email sfz birthday createdate overdate qcscore "
    "hjscore "
    "hjje state mm",
    "membertype typeno typename zktype zkd jftype jfrate",
    "memberadjust pid addate ad_psn membercode adscore admm",
    "sktype skno skname xh hotkey shift stopflag jfflag zlflag sysflag btnflag score",
    "djm pid djtype djno djdate sellerno psn_dj membercode hjje skje zlje score mm",
    "djd pid xh spno sl price je price1 zkd opertype cbje outsl inprice pccode",
    "djsk pid xh skno skname skje skcode mm",
    "djm2 pid djtype djno djdate sellerno psn_dj membercode hjje skje zlje score mm",
    "djd2 pid xh spno sl price je price1 zkd opertype cbje outsl inprice pccode",
    "djsk2 pid xh skno skname skje skcode mm",
    "djm3 pid djtype djno djdate sellerno psn_dj membercode hjje skje zlje score mm",
    "djd3 pid xh spno sl price je price1 zkd opertype cbje outsl inprice pccode",
    "djmfee pid psn_dj",
    "djmfee2 pid psn_dj",
    "bala spno qcsl qcje grsl fgsl xssl fxsl lssl pdsl pccode",
    "kjq pid xyear xmonth sdate edate cbflag",
    "djparams djtype prefix len maxno",
    "params pcode pvalue",
    "codes codeno maxstep len1 len2 len3 len4 len5 len6",
    "codes2 codeno codetype codewidth f1 f2 f3 f4 f5 f6 f7",
    "operator operno opername",
    "modules moduleid modulename imageindex",
    "menus menuid moduleid menuname classname showtype menutype imageindex flag",
    "menus2 menuid funcid funcname funccode hotkey flag",
    "rolelist operno menuid",
    "rolelist2 operno menuid funcid",
};

// Builds the map on the first call only; later calls return the same one. The first word of each
// line is the key and the rest are its columns, so "brand brandno brandname" gives "brand" mapped
// to [brandno, brandname].
const QHash<QString, QStringList>& knownColumns()
{
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> map;
        for (const char* line : kKnownColumns) {
            // SkipEmptyParts keeps repeated or trailing spaces from adding empty column names.
            QStringList words = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString table = words.takeFirst();
            map.insert(table, words);
        }
        return map;
    }();
    return columns;
}

// The table's name as the list spells it; SQL names ignore letter case.
QString knownTable(const QString& table)
{
    // Matching ignores case and surrounding blanks: " Goods " becomes "goods". Any name not in the
    // list throws DbError instead of reaching the statement.
    const QString key = table.trimmed().toLower();
    if (!knownColumns().contains(key)) {
        throw DbError(QStringLiteral("Unknown table name '%1'").arg(table));
    }
    return key;
}

// Expects `table` already in the list's spelling, as knownTable returns it. A table missing from
// the map yields an empty list, so every field of it throws.
QString knownColumn(const QString& table, const QString& field)
{
    const QStringList& columns = knownColumns()[table];
    const QString key = field.trimmed().toLower();
    const auto it = std::find(columns.cbegin(), columns.cend(), key);
    if (it == columns.cend()) {
        throw DbError(QStringLiteral("Unknown field name '%1' in table '%2'").arg(field, table));
    }
    // Returns the list's own lowercase spelling, so the statement text never contains the caller's
    // string.
    return *it;
}

// Qt binds a null QString as NULL; the program's texts are never NULL, so an
// empty text must stay an empty text in comparisons and writes.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// True when the statement yields at least one row; only the first row is read, and the query is
// closed before returning.
bool anyRow(Connection& conn, const QString& sql, const Params& params)
{
    Query q(conn);
    q.exec(sql, params);
    const bool found = q.next();
    q.close();
    return found;
}

// Runs the statements in order with the one parameter; the first that finds a
// row answers true.
bool anyRowOf(Connection& conn, std::initializer_list<const char*> statements, const QString& name,
              const QString& value)
{
    // Each statement uses the one placeholder `name`, bound through text(). The loop stops at the
    // first hit, so later tables are not queried.
    for (const char* sql : statements) {
        if (anyRow(conn, QString::fromLatin1(sql), {{name, text(value)}})) {
            return true;
        }
    }
    return false;
}

// Placeholders :<prefix>1 .. :<prefix>n, each bound to value (a placeholder is
// bound once per use).
void bindEach(Params& params, const QString& prefix, int count, const QVariant& value)
{
    // With prefix "p" and count 3 this adds :p1, :p2 and :p3, each bound to the same value; the
    // numbering starts at 1 to match containsAny.
    for (int i = 1; i <= count; ++i) {
        params.push_back({QStringLiteral(":%1%2").arg(prefix).arg(i), value});
    }
}

// "a like :p1 escape '\' or b like :p2 escape '\' ..." over the given columns.
QString containsAny(const QStringList& columns, const QString& prefix)
{
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        // For [sellerno, sellername] with prefix "p" this gives "sellerno like :p1 escape '\' or
        // sellername like :p2 escape '\'". The backslash escape matches what likeContains writes.
        parts << QStringLiteral("%1 like :%2%3 escape '\\'").arg(columns[i], prefix).arg(i + 1);
    }
    return parts.join(QStringLiteral(" or "));
}

// The trigram index can only narrow texts of three characters or more.
constexpr int kTrigram = 3;

// One more than the largest code of the column that consists of digits only,
// compared by numeric value. Codes with other characters take no part, so a
// shop that once typed a code by hand keeps its numbering.
qint64 nextNumber(Connection& conn, const QString& column)
{
    Query q(conn);
    // The glob drops any code holding a non-digit. Ordering by the length of the code without
    // leading zeros, then by its text, is numeric order: "0099" trims to "99" (length 2) and loses
    // to "100" (length 3). A code of zeros only trims to an empty text and sorts last.
    q.exec(QStringLiteral("select %1 as code from goods where %1<>'' and %1 not glob '*[^0-9]*' "
                          "order by length(ltrim(%1, '0')) desc, ltrim(%1, '0') desc limit 1")
               .arg(column));
    if (!q.next()) {
        // With no code made of digits only, numbering starts at 1.
        return 1;
    }
    const QString code = q.str(QStringLiteral("code"));
    q.close();
    bool ok = true;
    const qint64 value = code.toLongLong(&ok);
    // toLongLong fails on more digits than a qint64 holds, and the largest qint64 cannot be
    // followed by one more; both cases throw ConvertError.
    if (!ok || value == std::numeric_limits<qint64>::max()) {
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(code).toStdString());
    }
    return value + 1;
}

}  // namespace

QString TypedText(const QString& text)
{
    QString s = text;
    // Every look-up passes the typed text through here first, so NUL characters are removed before
    // any pattern or phrase is made.
    s.remove(QChar(u'\0'));
    return s;
}

QString ftsPhrase(const QString& text)
{
    QString inner = TypedText(text);
    // Doubling each inner quote and wrapping the whole in quotes makes the FTS match treat the
    // text as one phrase rather than query syntax: ab"c becomes "ab""c".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString likeContains(const QString& text)
{
    const QString s = TypedText(text);
    QString escaped;
    escaped.reserve(s.size() + 8);
    for (const QChar c : s) {
        // Backslash, percent and underscore get a backslash in front, so they match literally
        // under escape '\': 5%_a becomes %5\%\_a%. An empty text becomes %%, which matches every
        // value that is not NULL.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// ---------------------------------------------------------------- parameters and single values

QString GetParam(Connection& conn, const QString& pcode)
{
    Query q(conn);
    q.exec(QStringLiteral("select pvalue from params where pcode=:pcode"),
           {{QStringLiteral(":pcode"), text(pcode)}});
    // A pcode with no row gives a null QString.
    return q.next() ? q.str(QStringLiteral("pvalue")) : QString();
}

void SetParam(Connection& conn, const QString& pcode, const QString& pvalue)
{
    // Only updates: a pcode with no row in params changes nothing, and no row is added.
    conn.exec(QStringLiteral("update params set pvalue=:pvalue where pcode=:pcode"),
              {{QStringLiteral(":pvalue"), text(pvalue)}, {QStringLiteral(":pcode"), text(pcode)}});
}

QString GetFieldValue(Connection& conn, const QString& table, const QString& keyField, const QString& field,
                      const QString& keyValue)
{
    const QString t = knownTable(table);
    // Both names come from the list and only the key value is bound. No row or a NULL value
    // returns a null QString.
    const QString sql = QStringLiteral("select %1 from %2 where %3=:no")
                            .arg(knownColumn(t, field), t, knownColumn(t, keyField));
    Query q(conn);
    q.exec(sql, {{QStringLiteral(":no"), text(keyValue)}});
    if (!q.next()) {
        return QString();
    }
    const QVariant v = q.value(0);
    return v.isNull() ? QString() : v.toString();
}

double GetGoodsFloat(Connection& conn, const QString& spno, const QString& field)
{
    const QString goods = QStringLiteral("goods");
    Query q(conn);
    // The field must be a goods column from the list; an unknown goods code or a NULL value
    // returns 0.0.
    q.exec(QStringLiteral("select %1 from goods where spno=:spno").arg(knownColumn(goods, field)),
           {{QStringLiteral(":spno"), text(spno)}});
    if (!q.next()) {
        return 0.0;
    }
    const QVariant v = q.value(0);
    return v.isNull() ? 0.0 : v.toDouble();
}

double GetMemberScore(Connection& conn, const QString& membercode)
{
    Query q(conn);
    // coalesce lets a NULL part count as 0; a member that is not found also scores 0.
    q.exec(QStringLiteral("select coalesce(qcscore,0)+coalesce(hjscore,0) as score from member "
                          "where membercode=:membercode"),
           {{QStringLiteral(":membercode"), text(membercode)}});
    return q.next() ? q.num(QStringLiteral("score")) : 0.0;
}

QString GetModuleName(Connection& conn, int moduleid)
{
    Query q(conn);
    q.exec(QStringLiteral("select modulename from modules where moduleid=:moduleid"),
           {{QStringLiteral(":moduleid"), moduleid}});
    return q.next() ? q.str(QStringLiteral("modulename")) : QString();
}

int GetTypeGroupId(Connection& conn, const QString& typeno)
{
    Query q(conn);
    q.exec(QStringLiteral("select groupid from goodstype where typeno=:typeno"),
           {{QStringLiteral(":typeno"), text(typeno)}});
    // An unknown type gives group 0.
    return q.next() ? static_cast<int>(q.integer(QStringLiteral("groupid"))) : 0;
}

bool HasMenuRight(Connection& conn, int menuid)
{
    // Reads the current operator from OperNo. Unlike HasFormRight, no operator is granted without
    // a rolelist row.
    return anyRow(conn,
                  QStringLiteral("select 1 from rolelist where menuid=:menuid and operno=:operno limit 1"),
                  {{QStringLiteral(":menuid"), menuid}, {QStringLiteral(":operno"), text(OperNo)}});
}

bool HasFormRight(Connection& conn, const QString& className)
{
    // OperNo "001" is granted every form without a query.
    if (OperNo == QLatin1String("001")) {
        return true;
    }
    Query q(conn);
    // The left join yields one row per menu that opens the class, with granted NULL where the
    // operator has no rolelist row for that menu.
    q.exec(QStringLiteral("select m.classname, r.menuid as granted from menus m left join rolelist r "
                          "on r.menuid=m.menuid and r.operno=:operno where m.classname=:classname"),
           {{QStringLiteral(":operno"), text(OperNo)}, {QStringLiteral(":classname"), text(className)}});
    // Class names are matched exactly, as the navigation opens them.
    bool named = false;
    while (q.next()) {
        if (q.str(QStringLiteral("classname")) != className) {
            continue;
        }
        named = true;
        if (!q.value(QStringLiteral("granted")).isNull()) {
            return true;
        }
    }
    // A class that no menu names is allowed; one named only by menus the operator lacks is
    // refused.
    return !named;
}

bool HasDocuments(Connection& conn)
{
    // Any row in djm counts, whatever its type.
    return anyRow(conn, QStringLiteral("select 1 from djm limit 1"), {});
}

// ---------------------------------------------------------------- in-use checks

bool OperatorInUse(Connection& conn, const QString& opername)
{
    // Compares the operator's name, not a code, against psn_dj in all four document tables.
    return anyRowOf(conn,
                    {"select 1 from djm where psn_dj=:opername limit 1",
                     "select 1 from djm2 where psn_dj=:opername limit 1",
                     "select 1 from djmfee where psn_dj=:opername limit 1",
                     "select 1 from djmfee2 where psn_dj=:opername limit 1"},
                    QStringLiteral(":opername"), opername);
}

bool SkTypeInUse(Connection& conn, const QString& skno)
{
    // A payment type counts as used once it appears in either payment table.
    return anyRowOf(
        conn, {"select 1 from djsk where skno=:skno limit 1", "select 1 from djsk2 where skno=:skno limit 1"},
        QStringLiteral(":skno"), skno);
}

bool MemberTypeInUse(Connection& conn, const QString& typeno)
{
    return anyRowOf(conn, {"select 1 from member where typeno=:typeno limit 1"}, QStringLiteral(":typeno"),
                    typeno);
}

bool BrandInUse(Connection& conn, const QString& brandno)
{
    return anyRowOf(conn, {"select 1 from goods where brandno=:brandno limit 1"}, QStringLiteral(":brandno"),
                    brandno);
}

bool ColorInUse(Connection& conn, const QString& colorno)
{
    return anyRowOf(conn, {"select 1 from goods where colorno=:colorno limit 1"}, QStringLiteral(":colorno"),
                    colorno);
}

bool SizeInUse(Connection& conn, const QString& sizeno)
{
    // The goods table is checked first; the size groups are searched only when no goods use the
    // size.
    if (anyRowOf(conn, {"select 1 from goods where sizeno=:sizeno limit 1"}, QStringLiteral(":sizeno"),
                 sizeno)) {
        return true;
    }
    // Any position of any size group; the code compares as the sizes table's codes do.
    QStringList conditions;
    Params params;
    // Builds "f1=:s1 or ... or f20=:s20"; bindEach binds the same code to all twenty placeholders.
    for (int i = 1; i <= 20; ++i) {
        conditions << QStringLiteral("f%1=:s%1").arg(i);
    }
    bindEach(params, QStringLiteral("s"), 20, text(sizeno));
    return anyRow(conn,
                  QStringLiteral("select 1 from sizegroup where %1 limit 1")
                      .arg(conditions.join(QStringLiteral(" or "))),
                  params);
}

bool GoodsInUse(Connection& conn, const QString& spno)
{
    // Documents in djd and djd2 and balance rows count; lines of held bills in djd3 are left to
    // GoodsOnHeldBill.
    return anyRowOf(
        conn,
        {"select 1 from djd where spno=:spno limit 1", "select 1 from djd2 where spno=:spno limit 1",
         "select 1 from bala where spno=:spno limit 1"},
        QStringLiteral(":spno"), spno);
}

bool GoodsOnHeldBill(Connection& conn, const QString& spno)
{
    // Lets a caller tell goods on a held bill apart from goods in documents.
    return anyRowOf(conn, {"select 1 from djd3 where spno=:spno limit 1"}, QStringLiteral(":spno"), spno);
}

bool SellerInUse(Connection& conn, const QString& sellerno)
{
    // A seller counts as used by any document in djm or djm2.
    return anyRowOf(conn,
                    {"select 1 from djm where sellerno=:sellerno limit 1",
                     "select 1 from djm2 where sellerno=:sellerno limit 1"},
                    QStringLiteral(":sellerno"), sellerno);
}

bool MemberInUse(Connection& conn, const QString& membercode)
{
    // A member counts as used by any document in djm or djm2.
    return anyRowOf(conn,
                    {"select 1 from djm where membercode=:membercode limit 1",
                     "select 1 from djm2 where membercode=:membercode limit 1"},
                    QStringLiteral(":membercode"), membercode);
}

// ---------------------------------------------------------------- existence and uniqueness

bool RecordExists(Connection& conn, const QString& table, const QString& field, const QString& value)
{
    const QString t = knownTable(table);
    // Unknown table or field names throw DbError rather than answering false.
    return anyRow(conn, QStringLiteral("select 1 from %1 where %2=:no limit 1").arg(t, knownColumn(t, field)),
                  {{QStringLiteral(":no"), text(value)}});
}

bool RecordExists2(Connection& conn, const QString& table, const QString& field, const QString& value)
{
    // Gives the same answer as RecordExists for the same arguments.
    return RecordExists(conn, table, field, value);
}

bool SellerNameExists(Connection& conn, const QString& sellerno, const QString& sellername)
{
    // Excludes the seller's own code, so saving a seller under its unchanged name does not report
    // a duplicate.
    return anyRow(
        conn,
        QStringLiteral("select 1 from seller where sellername=:sellername and sellerno<>:sellerno limit 1"),
        {{QStringLiteral(":sellername"), text(sellername)}, {QStringLiteral(":sellerno"), text(sellerno)}});
}

bool MemberNameExists(Connection& conn, const QString& membercode, const QString& membername)
{
    // Excludes the member's own code, as SellerNameExists does.
    return anyRow(
        conn,
        QStringLiteral(
            "select 1 from member where membername=:membername and membercode<>:membercode limit 1"),
        {{QStringLiteral(":membername"), text(membername)},
         {QStringLiteral(":membercode"), text(membercode)}});
}

// ---------------------------------------------------------------- code rules

void GetCodeLevels(Connection& conn, const QString& codeno, CodeLevels& levels)
{
    Query q(conn);
    // With no row for the code, `levels` is left as the caller passed it.
    q.exec(QStringLiteral("select * from codes where codeno=:codeno"),
           {{QStringLiteral(":codeno"), text(codeno)}});
    if (!q.next()) {
        return;
    }
    // The array has room for six levels; a larger count is cut there so that no
    // reader of the array runs past its end.
    const qint64 steps = q.integer(QStringLiteral("maxstep"));
    // The lower bound only keeps the value inside int. A maxstep of 8 becomes 6 and reads len1 to
    // len6; zero or a negative count reads no lengths.
    levels[0] = static_cast<int>(std::clamp<qint64>(steps, std::numeric_limits<int>::min(), 6));
    for (int i = 1; i <= levels[0]; ++i) {
        levels[i] = static_cast<int>(q.integer(QStringLiteral("len%1").arg(i)));
    }
}

void GetCodeRule(Connection& conn, const QString& codeno, int& codetype, int& codewidth, CodeParts& parts)
{
    Query q(conn);
    q.exec(QStringLiteral("select * from codes2 where codeno=:codeno"),
           {{QStringLiteral(":codeno"), text(codeno)}});
    // With no row for the code, all outputs keep the caller's values.
    if (!q.next()) {
        return;
    }
    codetype = static_cast<int>(q.integer(QStringLiteral("codetype")));
    codewidth = static_cast<int>(q.integer(QStringLiteral("codewidth")));
    for (int i = 0; i < 7; ++i) {
        // Columns f1 to f7 fill parts[0] to parts[6].
        parts[i] = q.str(QStringLiteral("f%1").arg(i + 1));
    }
}

void SetCodeRule(Connection& conn, const QString& codeno, int codetype, int codewidth, const CodeParts& parts)
{
    // Only updates: a codeno with no row in codes2 writes nothing.
    Params params{{QStringLiteral(":codetype"), codetype},
                  {QStringLiteral(":codewidth"), codewidth},
                  {QStringLiteral(":codeno"), text(codeno)}};
    for (int i = 0; i < 7; ++i) {
        params.push_back({QStringLiteral(":f%1").arg(i + 1), text(parts[i])});
    }
    conn.exec(
        QStringLiteral("update codes2 set codetype=:codetype, codewidth=:codewidth, f1=:f1, f2=:f2, f3=:f3, "
                       "f4=:f4, f5=:f5, f6=:f6, f7=:f7 where codeno=:codeno"),
        params);
}

// ---------------------------------------------------------------- look-ups

int FindGoods(Connection& conn, const QString& typed, QString& spno)
{
    // Returns how many goods match, and the smallest matching spno when there is at least one.
    const QString s = TypedText(typed);
    static const QStringList columns{QStringLiteral("g.spno"), QStringLiteral("g.spname"),
                                     QStringLiteral("g.spmodal"), QStringLiteral("g.barcode"),
                                     QStringLiteral("g.hlpcode")};
    Params params;
    // Five columns take five placeholders, :p1 to :p5, all bound to the same pattern.
    bindEach(params, QStringLiteral("p"), static_cast<int>(columns.size()), likeContains(s));
    QString sql = QStringLiteral("select count(*) as n, min(g.spno) as first from goods g where ");
    // Every scanned barcode and typed code comes here, so a text long enough for
    // the trigram index is first narrowed by it. The index folds letter case more
    // widely than like does, so the like conditions still decide each row.
    if (s.toUcs4().size() >= kTrigram) {
        // The length is counted in code points through toUcs4, so a character outside the BMP
        // counts once: "ab" skips the index, "abc" uses it.
        sql += QStringLiteral("g.rowid in (select rowid from goods_fts where goods_fts match :q) and ");
        params.push_back({QStringLiteral(":q"), ftsPhrase(s)});
    }
    sql += QLatin1Char('(') + containsAny(columns, QStringLiteral("p")) + QLatin1Char(')');

    Query q(conn);
    q.exec(sql, params);
    // An aggregate without group by always yields one row, so the result of next() is not checked.
    // When n is 0, spno keeps the caller's value.
    q.next();
    const int n = static_cast<int>(q.integer(QStringLiteral("n")));
    if (n > 0) {
        spno = q.str(QStringLiteral("first"));
    }
    return n;
}

namespace {

// Runs a look-up ordered by code: the count of rows, and the two columns of the
// first row into the outputs when there is one.
int lookUp(Connection& conn, const QString& sql, const Params& params, QString& code, QString& name)
{
    Query q(conn);
    q.exec(sql, params);
    int n = 0;
    // Every row is read in order to count them; only the first fills the outputs, and a NULL name
    // becomes a null QString.
    while (q.next()) {
        if (n == 0) {
            code = q.value(0).toString();
            name = q.value(1).isNull() ? QString() : q.value(1).toString();
        }
        ++n;
    }
    return n;
}

}  // namespace

int FindSeller(Connection& conn, const QString& typed, QString& sellerno, QString& sellername)
{
    const QString s = TypedText(typed);
    Params params;
    // Three placeholders for the three columns. An empty text matches every seller with any of
    // these columns not NULL.
    bindEach(params, QStringLiteral("p"), 3, likeContains(s));
    const QString sql = QStringLiteral("select sellerno, sellername from seller where %1 order by sellerno")
                            .arg(containsAny({QStringLiteral("sellerno"), QStringLiteral("sellername"),
                                              QStringLiteral("hlpcode")},
                                             QStringLiteral("p")));
    return lookUp(conn, sql, params, sellerno, sellername);
}

int FindColor(Connection& conn, const QString& typed, QString& colorno, QString& colorname)
{
    // Two placeholders for the two columns; matches either the code or the name.
    const QString s = TypedText(typed);
    Params params;
    bindEach(params, QStringLiteral("p"), 2, likeContains(s));
    const QString sql =
        QStringLiteral("select colorno, colorname from colors where %1 order by colorno")
            .arg(containsAny({QStringLiteral("colorno"), QStringLiteral("colorname")}, QStringLiteral("p")));
    return lookUp(conn, sql, params, colorno, colorname);
}

int FindSize(Connection& conn, const QString& typed, int groupid, QString& sizeno, QString& sizename)
{
    const QString s = TypedText(typed);
    QString sql = QStringLiteral("select sizeno, sizename from sizes where 1=1");
    Params params;
    if (groupid > 0) {
        // A group that is missing or has no codes adds no restriction, so every size stays a
        // candidate.
        const QStringList codes = sizeGroupCodes(conn, groupid);
        if (!codes.isEmpty()) {
            QStringList holders;
            for (int i = 0; i < codes.size(); ++i) {
                holders << QStringLiteral(":g%1").arg(i + 1);
                params.push_back({holders.last(), codes[i]});
            }
            sql += QStringLiteral(" and sizeno in (%1)").arg(holders.join(QStringLiteral(", ")));
        }
    }
    // Empty text adds no condition, so every size of the group, or every size at all, is counted.
    if (!s.isEmpty()) {
        // One condition in parentheses, so that the group holds for both alternatives.
        bindEach(params, QStringLiteral("p"), 2, likeContains(s));
        sql += QStringLiteral(" and (%1)")
                   .arg(containsAny({QStringLiteral("sizeno"), QStringLiteral("sizename")},
                                    QStringLiteral("p")));
    }
    sql += QStringLiteral(" order by sizeno");
    return lookUp(conn, sql, params, sizeno, sizename);
}

int FindModal(Connection& conn, const QString& typed, QString& spmodal)
{
    const QString s = TypedText(typed);
    Query q(conn);
    // count(distinct) counts models, not goods; NULL models fail the like and are not counted. The
    // first is the smallest model text.
    q.exec(QStringLiteral("select count(distinct spmodal) as n, min(spmodal) as first from goods "
                          "where spmodal like :p escape '\\'"),
           {{QStringLiteral(":p"), likeContains(s)}});
    q.next();
    const int n = static_cast<int>(q.integer(QStringLiteral("n")));
    if (n > 0) {
        spmodal = q.str(QStringLiteral("first"));
    }
    return n;
}

// ---------------------------------------------------------------- size groups and numbers

QStringList sizeGroupCodes(Connection& conn, int pid)
{
    // An unknown pid gives an empty list.
    QStringList codes;
    Query q(conn);
    q.exec(QStringLiteral("select * from sizegroup where pid=:pid"), {{QStringLiteral(":pid"), pid}});
    if (q.next()) {
        // The codes are packed from f1: the first empty position ends the group.
        for (int i = 1; i <= 20; ++i) {
            // With f1 "S", f2 "M", f3 empty and f4 "L" the group is [S, M]; f4 is never read.
            const QString code = q.str(QStringLiteral("f%1").arg(i));
            if (code.isEmpty()) {
                break;
            }
            codes << code;
        }
    }
    q.close();
    return codes;
}

QString SizeGroupList(Connection& conn, int pid)
{
    const QStringList codes = sizeGroupCodes(conn, pid);
    if (codes.isEmpty()) {
        return QString();
    }
    // [S, M] becomes ('S','M'); chop removes the trailing comma. No codes returns a null QString.
    QString list = QStringLiteral("(");
    for (const QString& code : codes) {
        list += QLatin1Char('\'') + code + QStringLiteral("',");
    }
    list.chop(1);
    return list + QLatin1Char(')');
}

qint64 NextSpNo(Connection& conn)
{
    // One more than the largest all-digit goods code, as nextNumber reads it.
    return nextNumber(conn, QStringLiteral("spno"));
}

qint64 NextBarcode(Connection& conn)
{
    // Follows the same rule as NextSpNo, but over the barcode column.
    return nextNumber(conn, QStringLiteral("barcode"));
}
