/*
 * Checks the database helpers against a test database, one test per group of helpers: parameters,
 * single-value readers, rights, name checks, in-use checks, size groups, look-ups, code rules and
 * next numbers. Each test starts from the DbTest fixture's database and adds its own rows through
 * the small run/countOf/u helpers. HasMenuRight and HasFormRight read the global OperNo, so each
 * test sets it before asking. The last test fills the goods table with seeded random rows and
 * compares FindGoods with a plain contains-and-smallest-code definition written in the test
 * itself.
 */
#include "core/DbProc.h"
#include "core/MainDM.h"

#include "support/Fixtures.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using DbProcTest = DbTest;

// Runs a statement given as a UTF-8 literal, so the Chinese texts in the inserts reach the
// database intact.
void run(Connection& conn, const char* sql)
{
    conn.exec(QString::fromUtf8(sql));
}

// Reads the first value of a one-value query as an int, for counting rows.
int countOf(Connection& conn, const char* sql)
{
    return conn.scalar(QString::fromUtf8(sql)).toInt();
}

// Turns a UTF-8 literal into a QString, so Chinese expected values compare correctly.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

TEST_F(DbProcTest, ParametersReadAndUpdateOnlyExistingRows)
{
    // Parameter names match without letter case, so "DW" and "dw" read the same row.
    EXPECT_EQ(GetParam(conn(), QStringLiteral("DW")), u("服装专卖店"));
    EXPECT_EQ(GetParam(conn(), QStringLiteral("dw")), u("服装专卖店"));
    EXPECT_EQ(GetParam(conn(), QStringLiteral("NOSUCH")), QString());

    // SetParam only updates an existing row: after writing NOSUCH the table still holds its three
    // starting rows.
    SetParam(conn(), QStringLiteral("KC"), QStringLiteral("2"));
    EXPECT_EQ(GetParam(conn(), QStringLiteral("KC")), QStringLiteral("2"));
    EXPECT_NO_THROW(SetParam(conn(), QStringLiteral("NOSUCH"), QStringLiteral("x")));
    EXPECT_EQ(countOf(conn(), "select count(*) from params"), 3);
    // An empty value is stored as an empty text, not as Null.
    SetParam(conn(), QStringLiteral("DW"), QString());
    EXPECT_EQ(countOf(conn(), "select count(*) from params where pvalue=''"), 1);
}

TEST_F(DbProcTest, SingleValueReaders)
{
    // A null vipprice, a null hjscore and a null groupid test how each reader treats Null.
    run(conn(), "insert into colors (colorno, colorname) values ('01', '黑色')");
    run(conn(), "insert into goods (spno, lsprice, vipprice) values ('A1', 99.5, null)");
    run(conn(), "insert into member (membercode, qcscore, hjscore) values ('M1', 10, null), ('M2', 10, 2.5)");
    run(conn(), "insert into goodstype (typeno, groupid) values ('01', 3), ('02', null)");

    EXPECT_EQ(GetFieldValue(conn(), QStringLiteral("colors"), QStringLiteral("colorno"),
                            QStringLiteral("colorname"), QStringLiteral("01")),
              u("黑色"));
    // A code with no row gives a null QString rather than an error.
    EXPECT_EQ(GetFieldValue(conn(), QStringLiteral("colors"), QStringLiteral("colorno"),
                            QStringLiteral("colorname"), QStringLiteral("02")),
              QString());
    EXPECT_DOUBLE_EQ(GetGoodsFloat(conn(), QStringLiteral("A1"), QStringLiteral("lsprice")), 99.5);
    // Null reads as 0, and a code holding a quote is looked up as plain text and simply not found.
    EXPECT_DOUBLE_EQ(GetGoodsFloat(conn(), QStringLiteral("A1"), QStringLiteral("vipprice")), 0.0);
    EXPECT_DOUBLE_EQ(GetGoodsFloat(conn(), QStringLiteral("A'1"), QStringLiteral("lsprice")), 0.0);
    // The score is qcscore plus hjscore with Null counted as 0: M1 gives 10 + 0 = 10, M2 gives 10
    // + 2.5 = 12.5, and an unknown member gives 0.
    EXPECT_DOUBLE_EQ(GetMemberScore(conn(), QStringLiteral("M1")), 10.0);
    EXPECT_DOUBLE_EQ(GetMemberScore(conn(), QStringLiteral("M2")), 12.5);
    EXPECT_DOUBLE_EQ(GetMemberScore(conn(), QStringLiteral("M9")), 0.0);
    EXPECT_EQ(GetModuleName(conn(), 10), u("基础资料"));
    EXPECT_EQ(GetModuleName(conn(), 99), QString());
    EXPECT_EQ(GetTypeGroupId(conn(), QStringLiteral("01")), 3);
    // Both a null groupid and a missing type give 0.
    EXPECT_EQ(GetTypeGroupId(conn(), QStringLiteral("02")), 0);
    EXPECT_EQ(GetTypeGroupId(conn(), QStringLiteral("03")), 0);

    // HasDocuments turns true as soon as djm holds any row.
    EXPECT_FALSE(HasDocuments(conn()));
    run(conn(), "insert into djm (pid, djtype) values (1, '101')");
    EXPECT_TRUE(HasDocuments(conn()));

    // HasMenuRight reads the global OperNo, so it must be set before asking; 1002 belongs to
    // operator 003 only.
    OperNo = QStringLiteral("002");
    run(conn(), "insert into rolelist (operno, menuid) values ('002', 1001), ('003', 1002)");
    EXPECT_TRUE(HasMenuRight(conn(), 1001));
    EXPECT_FALSE(HasMenuRight(conn(), 1002));
}

// A form opened from a button of another form asks for the right of the
// navigation items that open it.
TEST_F(DbProcTest, FormRightIsTheRightOfTheItemsNamingTheClass)
{
    // Item 1901 carries flag 1 and item 1902 names the class in lower case, to show that a hidden
    // item still counts and that class names match exactly.
    run(conn(), "insert into menus (menuid, moduleid, menuname, classname, showtype, menutype, flag) values "
                "(1901, 10, '旧类型', 'TfrmMemberType', 'MD', 'F', 1), "
                "(1902, 10, '别名', 'tfrmsellertype', 'MD', 'F', 0)");
    run(conn(), "insert into rolelist (operno, menuid) values ('002', 1009), ('003', 1901), ('004', 1902), "
                "('005', 1008)");
    const struct {
        const char* operno;
        const char* className;
        bool right;
    } cases[] = {
        {"001", "TfrmMemberType", true},   // needs no rights
        {"002", "TfrmMemberType", true},   // its navigation item
        {"003", "TfrmMemberType", true},   // a hidden item naming the class counts too
        {"005", "TfrmMemberType", false},  // another item only
        {"004", "TfrmSellerType", false},  // class names match exactly
        {"005", "TfrmMemberMdy", true},    // no item names it: no right to ask for
    };
    // OperNo is global, so each case sets it before the check; the stream text names the failing
    // case.
    for (const auto& c : cases) {
        OperNo = u(c.operno);
        EXPECT_EQ(HasFormRight(conn(), u(c.className)), c.right) << c.operno << " " << c.className;
    }
}

TEST_F(DbProcTest, NamesOfTablesAndColumnsComeFromTheKnownList)
{
    run(conn(), "insert into colors (colorno, colorname) values ('01', 'a')");
    const struct {
        const char* table;
        const char* field;
    } refused[] = {
        {"colors where 1=1 or colorno", "colorno"},
        {"colors", "colorname from goods --"},
        {"nosuch", "colorno"},
        {"colors", "spno"},
        {"operator", "pwd"},
    };
    // Each pair is refused with DbError before any query runs, by both RecordExists and
    // GetFieldValue, whether it tries to inject SQL, names an unknown table, names a column of
    // another table or asks for operator.pwd.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.table + std::string(" / ") + c.field);
        EXPECT_THROW(RecordExists(conn(), u(c.table), u(c.field), QStringLiteral("01")), DbError);
        EXPECT_THROW(GetFieldValue(conn(), u(c.table), u(c.field), u(c.field), QStringLiteral("01")),
                     DbError);
    }
    // GetGoodsFloat checks its column name against the same known list.
    EXPECT_THROW(GetGoodsFloat(conn(), QStringLiteral("A1"), QStringLiteral("lsprice from colors --")),
                 DbError);
    // Known names are matched without letter case, so "Colors" and "COLORNO" are accepted.
    EXPECT_TRUE(
        RecordExists(conn(), QStringLiteral("Colors"), QStringLiteral("COLORNO"), QStringLiteral("01")));
}

TEST_F(DbProcTest, RecordAndNameChecks)
{
    run(conn(), "insert into goods (spno) values ('K01')");
    run(conn(), "insert into seller (sellerno, sellername) values ('S1', '华东'), ('S2', '华北')");
    run(conn(), "insert into member (membercode, membername) values ('M1', '张三'), ('M2', '李四')");

    // Codes compare without letter case, as everywhere in the shop's data.
    EXPECT_TRUE(RecordExists(conn(), QStringLiteral("goods"), QStringLiteral("spno"), QStringLiteral("k01")));
    EXPECT_TRUE(
        RecordExists2(conn(), QStringLiteral("goods"), QStringLiteral("spno"), QStringLiteral("K01")));
    // Only whole codes match: "K0" is not a prefix hit, and a quote inside the value just finds
    // nothing.
    EXPECT_FALSE(RecordExists(conn(), QStringLiteral("goods"), QStringLiteral("spno"), QStringLiteral("K0")));
    EXPECT_FALSE(
        RecordExists2(conn(), QStringLiteral("goods"), QStringLiteral("spno"), QStringLiteral("K'01")));

    // A name counts as taken only when a row with another code holds it: S1 keeping its own name
    // is false, S1 taking S2's name is true, and a new code S3 with an existing name is true.
    EXPECT_FALSE(SellerNameExists(conn(), QStringLiteral("S1"), u("华东")));
    EXPECT_TRUE(SellerNameExists(conn(), QStringLiteral("S1"), u("华北")));
    EXPECT_TRUE(SellerNameExists(conn(), QStringLiteral("S3"), u("华东")));
    EXPECT_FALSE(SellerNameExists(conn(), QStringLiteral("S3"), u("华南")));
    // Member names follow the same rule as seller names.
    EXPECT_FALSE(MemberNameExists(conn(), QStringLiteral("M1"), u("张三")));
    EXPECT_TRUE(MemberNameExists(conn(), QStringLiteral("M1"), u("李四")));
    EXPECT_TRUE(MemberNameExists(conn(), QStringLiteral("M3"), u("张三")));
    EXPECT_FALSE(MemberNameExists(conn(), QStringLiteral("M3"), u("王五")));
}

// Each row makes one reference; the check must be false before it and true after.
TEST_F(DbProcTest, InUseChecksReachEveryReferencingTable)
{
    using Check = std::function<bool(Connection&, const QString&)>;
    // Rows stay in the database from case to case, so every case uses its own value and the
    // "before" check of a later case is not made true by an earlier insert.
    const struct {
        const char* name;
        Check check;
        const char* value;
        const char* reference;
    } cases[] = {
        {"operator/djm", OperatorInUse, "op1", "insert into djm (pid, psn_dj) values (1, 'op1')"},
        {"operator/djm2", OperatorInUse, "op2", "insert into djm2 (pid, psn_dj) values (2, 'op2')"},
        {"operator/djmfee", OperatorInUse, "op3", "insert into djmfee (pid, psn_dj) values (3, 'op3')"},
        {"operator/djmfee2", OperatorInUse, "op4", "insert into djmfee2 (pid, psn_dj) values (4, 'op4')"},
        {"sktype/djsk", SkTypeInUse, "SK1", "insert into djsk (pid, xh, skno) values (1, 1, 'SK1')"},
        {"sktype/djsk2", SkTypeInUse, "SK2", "insert into djsk2 (pid, xh, skno) values (2, 1, 'SK2')"},
        {"membertype", MemberTypeInUse, "T1", "insert into member (membercode, typeno) values ('M1', 'T1')"},
        {"brand", BrandInUse, "B1", "insert into goods (spno, brandno) values ('G1', 'B1')"},
        {"colour", ColorInUse, "C1", "insert into goods (spno, colorno) values ('G2', 'C1')"},
        {"size/goods", SizeInUse, "Z1", "insert into goods (spno, sizeno) values ('G3', 'Z1')"},
        {"size/group first", SizeInUse, "Z2", "insert into sizegroup (pid, f1) values (1, 'Z2')"},
        {"size/group last", SizeInUse, "Z3", "insert into sizegroup (pid, f1, f20) values (2, 'Q', 'Z3')"},
        {"size/group after a gap", SizeInUse, "Z4",
         "insert into sizegroup (pid, f1, f7) values (3, '', 'Z4')"},
        {"goods/djd", GoodsInUse, "G11", "insert into djd (pid, xh, spno) values (1, 1, 'G11')"},
        {"goods/djd2", GoodsInUse, "G12", "insert into djd2 (pid, xh, spno) values (1, 1, 'G12')"},
        {"goods/bala alone", GoodsInUse, "G13", "insert into bala (spno, qcsl) values ('G13', 5)"},
        {"goods/held bill", GoodsOnHeldBill, "G14", "insert into djd3 (pid, xh, spno) values (1, 1, 'G14')"},
        {"seller/djm", SellerInUse, "S1", "insert into djm (pid, sellerno) values (11, 'S1')"},
        {"seller/djm2", SellerInUse, "S2", "insert into djm2 (pid, sellerno) values (12, 'S2')"},
        {"member/djm", MemberInUse, "M11", "insert into djm (pid, membercode) values (21, 'M11')"},
        {"member/djm2", MemberInUse, "M12", "insert into djm2 (pid, membercode) values (22, 'M12')"},
    };
    // The check with an extra "x" stays false, which shows that values match whole and not by
    // prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.check(conn(), u(c.value)));
        run(conn(), c.reference);
        EXPECT_TRUE(c.check(conn(), u(c.value)));
        EXPECT_FALSE(c.check(conn(), u(c.value) + QStringLiteral("x")));
    }
}

// The list is built as a parenthesised, quoted SQL value list from f1 onward and ends at the first
// empty position.
TEST_F(DbProcTest, SizeGroupListStopsAtTheFirstEmptyPosition)
{
    run(conn(), "insert into sizegroup (pid, f1) values (1, 'F')");
    run(conn(), "insert into sizegroup (pid, f1, f2) values (2, '', 'S')");
    run(conn(), "insert into sizegroup (pid, f1, f2, f3, f4) values (3, 'S', 'M', '', 'XL')");
    run(conn(), "insert into sizegroup (pid, f1, f2, f3) values (4, 'S', 'M', 'L')");
    const struct {
        int pid;
        const char* list;
    } cases[] = {{1, "('F')"}, {2, ""}, {3, "('S','M')"}, {4, "('S','M','L')"}, {5, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(SizeGroupList(conn(), c.pid), u(c.list)) << "group " << c.pid;
    }
}

// FindSize returns how many sizes contain the text in code or name, inside the group's size list,
// and fills the outputs with the first of them.
TEST_F(DbProcTest, FindSizeKeepsTheGroupForCodeAndName)
{
    run(conn(),
        "insert into sizes (sizeno, sizename) values ('S', '小'), ('M', '中'), ('L', '大'), ('XL', '加大')");
    run(conn(), "insert into sizegroup (pid, f1, f2) values (1, 'S', 'M')");
    run(conn(), "insert into sizegroup (pid, f1, f2) values (2, 'L', 'XL')");
    // Group 3 has a gap after S, so only S belongs to it; group 4 starts with a gap, so it lists
    // no sizes.
    run(conn(), "insert into sizegroup (pid, f1, f2, f3) values (3, 'S', '', 'XL')");
    run(conn(), "insert into sizegroup (pid, f1, f2) values (4, '', 'S')");
    const struct {
        const char* text;
        int groupid;
        int count;
        const char* sizeno;  // "-" when the outputs must stay as they were
        const char* sizename;
    } cases[] = {
        {"大", 1, 0, "-", "-"},  // a size outside the group whose name matches is not found
        {"大", 2, 2, "L", "大"}, {"大", 0, 2, "L", "大"},   {"", 1, 2, "M", "中"}, {"", 0, 4, "L", "大"},
        {"L", 0, 2, "L", "大"},  {"x", 2, 1, "XL", "加大"},  // codes compare without letter case
        {"", 3, 1, "S", "小"},                               // the gap hides XL
        {"", 4, 4, "L", "大"},                               // a group without sizes restricts nothing
        {"", 99, 4, "L", "大"},  {"%", 0, 0, "-", "-"},     {"'", 0, 0, "-", "-"},
    };
    // The outputs start as "-", so cases that expect "-" prove that a search with no match leaves
    // them untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " group " + std::to_string(c.groupid));
        QString sizeno = QStringLiteral("-");
        QString sizename = QStringLiteral("-");
        // With no group (0), "大" matches L (大) and XL (加大): count 2, and L is reported because it
        // comes first by code.
        EXPECT_EQ(FindSize(conn(), u(c.text), c.groupid, sizeno, sizename), c.count);
        EXPECT_EQ(sizeno, u(c.sizeno));
        EXPECT_EQ(sizename, u(c.sizename));
    }
}

TEST_F(DbProcTest, LookUpsMatchTypedTextLiterally)
{
    // The stored texts hold %, _, a backslash, quotes, a null barcode and empty strings, so each
    // special character can be searched for as plain text.
    run(conn(),
        "insert into goods (spno, spname, spmodal, barcode, hlpcode) values "
        "('A1', '50%棉', 'K1', '6901234567890', 'ab'), "
        "('A2', 'a_b', 'K1', null, 'x''y'), "
        "('A3', 'C\\D', 'K2', '', 'q\"z'), "
        "('A4', '衬衫2345', 'K3', '', '')");
    run(conn(),
        "insert into seller (sellerno, sellername, hlpcode) values ('S1', 'O''Neil', 'on'), ('S2', '100%', "
        "'')");
    run(conn(), "insert into colors (colorno, colorname) values ('01', 'red_1'), ('02', 'red-1')");
    const struct {
        const char* text;
        int count;
        const char* first;
    } goods[] = {
        {"%", 1, "A1"},
        {"_", 1, "A2"},
        {"\\", 1, "A3"},
        {"'", 1, "A2"},
        {"\"", 1, "A3"},
        {"50%", 1, "A1"},
        {"a_b", 1, "A2"},
        {"a%b", 0, "-"},
        {"C\\D", 1, "A3"},
        {"x'y", 1, "A2"},
        {"q\"z", 1, "A3"},
        {"%棉", 1, "A1"},
        {"AB", 1, "A1"},
        {"k1", 2, "A1"},
        {"", 4, "A1"},
        {"''", 0, "-"},
        {"1234", 1, "A1"},
        {"6901234567890", 1, "A1"},
        // part of one item's barcode and of another item's name
        {"234", 2, "A1"},
    };
    // Typed text is matched literally as "contains" over code, name, style, barcode and help code,
    // letters without case; the count comes back and spno gets the first code.
    for (const auto& c : goods) {
        SCOPED_TRACE(c.text);
        QString spno = QStringLiteral("-");
        EXPECT_EQ(FindGoods(conn(), u(c.text), spno), c.count);
        EXPECT_EQ(spno, u(c.first));
    }
    // A NUL brought in by a scanner or a paste is dropped, whether the text is
    // long enough for the full-text index or not.
    for (const QString& withNul : {QStringLiteral("6901234\u0000567890"), QStringLiteral("\u0000AB"),
                                   QStringLiteral("\u0000\u0000\u0000AB")}) {
        // Each text holding NUL still finds exactly A1, whether it is long enough to use the
        // full-text index or not.
        QString spno = QStringLiteral("-");
        EXPECT_EQ(FindGoods(conn(), withNul, spno), 1);
        EXPECT_EQ(spno, QStringLiteral("A1"));
    }

    QString no = QStringLiteral("-"), name = QStringLiteral("-");
    // FindSeller returns the count and fills code and name of the first match; "ON" finds S1
    // through its help code "on".
    EXPECT_EQ(FindSeller(conn(), QStringLiteral("'"), no, name), 1);
    EXPECT_EQ(no, QStringLiteral("S1"));
    EXPECT_EQ(name, QStringLiteral("O'Neil"));
    EXPECT_EQ(FindSeller(conn(), QStringLiteral("%"), no, name), 1);
    EXPECT_EQ(no, QStringLiteral("S2"));
    EXPECT_EQ(FindSeller(conn(), QStringLiteral("ON"), no, name), 1);
    EXPECT_EQ(no, QStringLiteral("S1"));
    // "_" is literal and matches no seller, and the outputs keep S1 from the call before.
    EXPECT_EQ(FindSeller(conn(), QStringLiteral("_"), no, name), 0);
    EXPECT_EQ(no, QStringLiteral("S1"));
    EXPECT_EQ(FindSeller(conn(), QString(), no, name), 2);

    // Only red_1 holds a literal underscore; "red" matches both colours.
    EXPECT_EQ(FindColor(conn(), QStringLiteral("_"), no, name), 1);
    EXPECT_EQ(no, QStringLiteral("01"));
    EXPECT_EQ(name, QStringLiteral("red_1"));
    EXPECT_EQ(FindColor(conn(), QStringLiteral("red"), no, name), 2);
    no = QStringLiteral("-");
    // No colour holds "%", so the outputs stay "-".
    EXPECT_EQ(FindColor(conn(), QStringLiteral("%"), no, name), 0);
    EXPECT_EQ(no, QStringLiteral("-"));
}

TEST_F(DbProcTest, FindModalCountsStyleNumbers)
{
    // Ten goods share the style K2001, so it must be counted once.
    for (int i = 0; i < 10; ++i) {
        conn().exec(QStringLiteral("insert into goods (spno, spmodal) values (:no, 'K2001')"),
                    {{QStringLiteral(":no"), QStringLiteral("K2001-%1").arg(i)}});
    }
    // K1001 and k1001 differ only in letter case and count as one style.
    run(conn(), "insert into goods (spno, spmodal) values ('B1', 'K1001'), ('B2', 'k1001'), ('B3', 'X%1')");
    const struct {
        const char* text;
        int count;
        const char* first;
    } cases[] = {{"K2001", 1, "K2001"}, {"001", 2, "K1001"}, {"k", 2, "K1001"},
                 {"%", 1, "X%1"},       {"_", 0, "-"},       {"", 3, "K1001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString spmodal = QStringLiteral("-");
        EXPECT_EQ(FindModal(conn(), u(c.text), spmodal), c.count);
        // Which letter case comes back for K1001 is not fixed, so the result is compared in upper
        // case.
        EXPECT_EQ(spmodal.toUpper(), u(c.first));
    }
}

TEST_F(DbProcTest, CodeLevelsReadAtMostSixLevels)
{
    // MANY has more levels than the array holds, NONE has none, and NULLS holds a null length.
    run(conn(),
        "insert into codes (codeno, maxstep, len1, len2, len3, len4, len5, len6) values "
        "('MANY', 9, 1, 2, 3, 4, 5, 6), ('NONE', 0, 7, 7, 7, 7, 7, 7), ('NULLS', 2, 4, null, 1, 1, 1, 1)");
    const struct {
        const char* codeno;
        CodeLevels expected;
    } cases[] = {
        {"GOODSTYPE", {3, 2, 2, 3, -1, -1, -1}}, {"goodstype", {3, 2, 2, 3, -1, -1, -1}},
        {"MANY", {6, 1, 2, 3, 4, 5, 6}},         {"NONE", {0, -1, -1, -1, -1, -1, -1}},
        {"NULLS", {2, 4, 0, -1, -1, -1, -1}},    {"MISSING", {-1, -1, -1, -1, -1, -1, -1}},
    };
    // levels starts filled with -1, so every position the call leaves alone is visible in the
    // expected array.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeno);
        CodeLevels levels;
        levels.fill(-1);
        GetCodeLevels(conn(), u(c.codeno), levels);
        // The first entry is the level count capped at 6, and only that many lengths follow: NULLS
        // gives 2 levels, 4 and 0 (Null read as 0), and a missing code changes nothing.
        EXPECT_EQ(levels, c.expected);
    }
}

TEST_F(DbProcTest, CodeRulesRoundTripAndMissingRulesChangeNothing)
{
    int codetype = -1, codewidth = -1;
    CodeParts parts;
    parts.fill(QStringLiteral("?"));
    // SPNO comes from the starting database; parts hold the seven positions of the rule.
    GetCodeRule(conn(), QStringLiteral("SPNO"), codetype, codewidth, parts);
    EXPECT_EQ(codetype, 0);
    EXPECT_EQ(codewidth, 6);
    EXPECT_EQ(parts, (CodeParts{"", "MODAL", "", "COLOR", "", "SIZE", ""}));

    const CodeParts rule{QStringLiteral("P"),     QStringLiteral("SIZE"), QString(),
                         QStringLiteral("MODAL"), QStringLiteral("-"),    QString(),
                         QStringLiteral("'")};
    // Null parts are written as empty text, which the count of null f3 and f6 below confirms.
    SetCodeRule(conn(), QStringLiteral("BARCODE"), 2, 8, rule);
    GetCodeRule(conn(), QStringLiteral("BARCODE"), codetype, codewidth, parts);
    EXPECT_EQ(codetype, 2);
    EXPECT_EQ(codewidth, 8);
    EXPECT_EQ(parts, (CodeParts{"P", "SIZE", "", "MODAL", "-", "", "'"}));
    EXPECT_EQ(countOf(conn(), "select count(*) from codes2 where f3 is null or f6 is null"), 0);

    // A missing rule is neither read nor written.
    codetype = -1;
    codewidth = -1;
    parts.fill(QStringLiteral("?"));
    // The "-1" and "?" start values show that a missing rule leaves every output as it was.
    GetCodeRule(conn(), QStringLiteral("NOSUCH"), codetype, codewidth, parts);
    EXPECT_EQ(codetype, -1);
    EXPECT_EQ(codewidth, -1);
    EXPECT_EQ(parts, (CodeParts{"?", "?", "?", "?", "?", "?", "?"}));
    EXPECT_NO_THROW(SetCodeRule(conn(), QStringLiteral("NOSUCH"), 1, 1, rule));
    // Writing a missing rule adds no row: codes2 still holds only SPNO and BARCODE.
    EXPECT_EQ(countOf(conn(), "select count(*) from codes2"), 2);
}

TEST_F(DbProcTest, NextNumbersCountPastTheLargestNumericCode)
{
    const struct {
        std::vector<const char*> codes;
        // An empty optional means the next number overflows qint64, so both calls must throw
        // ConvertError.
        std::optional<qint64> next;  // none: the number cannot be represented
    } cases[] = {
        {{}, 1},
        {{"000009", "000010"}, 11},
        {{"9", "10"}, 11},  // by value, so never a number that exists
        {{"A0001"}, 1},
        {{"A0001", "000123", "B9"}, 124},
        {{"000000"}, 1},
        {{"6901234567890", "6901234567899", "123"}, 6901234567900},
        {{"9223372036854775806"}, Q_INT64_C(9223372036854775807)},
        {{"9223372036854775807"}, std::nullopt},
        {{"12345678901234567890"}, std::nullopt},
    };
    // Each case starts from an empty goods table so that the cases do not mix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.empty() ? "none" : c.codes.back());
        run(conn(), "delete from goods");
        int i = 0;
        // Each code goes in once as a goods code with an empty barcode, and once as the barcode of
        // a goods code "Z1", "Z2" and so on, which is not numeric; both functions therefore see
        // the same numbers.
        for (const char* code : c.codes) {
            // The same codes as goods codes, and as barcodes of other goods.
            conn().exec(QStringLiteral("insert into goods (spno, barcode) values (:spno, :barcode)"),
                        {{QStringLiteral(":spno"), u(code)}, {QStringLiteral(":barcode"), QString()}});
            conn().exec(QStringLiteral("insert into goods (spno, barcode) values (:spno, :barcode)"),
                        {{QStringLiteral(":spno"), QStringLiteral("Z%1").arg(++i)},
                         {QStringLiteral(":barcode"), u(code)}});
        }
        // A row with an empty barcode and a non-numeric code must not change the result.
        run(conn(), "insert into goods (spno, barcode) values ('ZZ', '')");
        if (c.next) {
            EXPECT_EQ(NextSpNo(conn()), c.next.value());
            EXPECT_EQ(NextBarcode(conn()), c.next.value());
        } else {
            EXPECT_THROW(NextSpNo(conn()), ConvertError);
            EXPECT_THROW(NextBarcode(conn()), ConvertError);
        }
    }
}

// ---------------------------------------------------------------- the goods look-up against its definition

// What the look-up must answer: the rows where any of the five columns contains
// the text, letters compared without ASCII case (as like does), and the smallest
// code in the columns' case-blind order.
struct GoodsRow {
    // A null QString stands for a SQL Null, which no text is contained in.
    QString spno, spname, spmodal, barcode, hlpcode;
};

// Lowers only ASCII A–Z in the UTF-8 bytes; bytes of multi-byte characters are 0x80 or above and
// stay as they are, so é/É and ß/ẞ stay distinct, as the comment above the struct asks.
QByteArray asciiLower(const QString& s)
{
    QByteArray b = s.toUtf8();
    for (char& c : b) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return b;
}

// Brute force over all rows: counts rows with a hit in any non-null column and keeps the code that
// is smallest in the case-blind byte order.
std::pair<int, QString> expectedMatch(const std::vector<GoodsRow>& rows, const QString& text)
{
    const QByteArray t = asciiLower(text);
    int n = 0;
    QString first;
    for (const GoodsRow& r : rows) {
        const QString* cols[] = {&r.spno, &r.spname, &r.spmodal, &r.barcode, &r.hlpcode};
        const bool hit = std::any_of(std::begin(cols), std::end(cols), [&](const QString* col) {
            // An empty text is contained in every non-null column, and spno is never null, so
            // empty text matches every row.
            return !col->isNull() && asciiLower(*col).contains(t);
        });
        if (hit) {
            ++n;
            // The first hit sets first; after that a code replaces it only when it is smaller in
            // lower-case byte order.
            if (n == 1 || asciiLower(r.spno) < asciiLower(first)) {
                first = r.spno;
            }
        }
    }
    return {n, first};
}

// Reads every goods row, keeping Nulls as null QStrings so expectedMatch can skip them.
std::vector<GoodsRow> readGoods(Connection& conn)
{
    std::vector<GoodsRow> rows;
    Query q(conn);
    q.exec(QStringLiteral("select spno, spname, spmodal, barcode, hlpcode from goods"));
    while (q.next()) {
        auto col = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
        rows.push_back({col(0), col(1), col(2), col(3), col(4)});
    }
    return rows;
}

TEST_F(DbProcTest, FindGoodsEqualsThePlainContainsDefinition)
{
    // Letters in both cases (ASCII and not), digits, wildcards, quotes, blanks and
    // Chinese characters, so that the index's wider case folding, the escapes and
    // the short texts that skip the index all get tried.
    const QString alphabet = QString::fromUtf8("aAbBkK0123__%%\\'\"  éÉßẞ衬衫棉红");
    // The fixed seed makes every run use the same rows and texts, so a failure can be repeated.
    QRandomGenerator rng(4711);
    auto randomText = [&](int maxLen) {
        QString s;
        // Length is from 0 to maxLen inclusive, so empty texts occur too.
        const int len = static_cast<int>(rng.bounded(maxLen + 1));
        for (int i = 0; i < len; ++i) {
            s += alphabet[static_cast<int>(rng.bounded(alphabet.size()))];
        }
        return s;
    };
    // About one value in eight becomes Null.
    auto maybeNull = [&](const QString& s) { return rng.bounded(8) == 0 ? QString() : s; };

    Query ins(conn());
    ins.prepare(
        QStringLiteral("insert into goods (spno, spname, spmodal, barcode, hlpcode) "
                       "values (:spno, :spname, :spmodal, :barcode, :hlpcode)"));
    // The tails "#i" and "~i" use characters missing from the alphabet, so no two codes or
    // barcodes can be equal in any letter case.
    auto insertRow = [&](int i) {
        // A unique tail keeps codes and barcodes unique without letter case.
        ins.bind(QStringLiteral(":spno"), randomText(6) + QStringLiteral("#%1").arg(i));
        ins.bind(QStringLiteral(":spname"), maybeNull(randomText(12)));
        ins.bind(QStringLiteral(":spmodal"), maybeNull(randomText(8)));
        ins.bind(QStringLiteral(":barcode"), maybeNull(randomText(10) + QStringLiteral("~%1").arg(i)));
        ins.bind(QStringLiteral(":hlpcode"), maybeNull(randomText(6)));
        ins.exec();
    };
    for (int i = 0; i < 600; ++i) {
        insertRow(i);
    }
    // Changes and deletions after the first fill must reach the index too.
    run(conn(), "update goods set spname = spname || 'K衬' where rowid % 5 = 0");
    // Nulling barcodes, renaming codes, changing only lsprice, and deleting rows each test that
    // the index follows that kind of change.
    run(conn(), "update goods set barcode = null where rowid % 7 = 0");
    run(conn(), "update goods set spno = 'é' || spno, hlpcode = 'Ab%' where rowid % 11 = 0");
    run(conn(), "update goods set lsprice = 1");
    run(conn(), "delete from goods where rowid % 13 = 0");
    for (int i = 600; i < 650; ++i) {
        insertRow(i);
    }
    // The full-text index's own integrity check must pass after all these changes.
    EXPECT_NO_THROW(run(conn(), "insert into goods_fts (goods_fts) values ('integrity-check')"));

    // The expected answers come from the table's final content, read once.
    const std::vector<GoodsRow> rows = readGoods(conn());
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        if (i % 2 == 0) {
            // A piece of a stored value, perhaps in other letter case: mostly found.
            const GoodsRow& r = rows[rng.bounded(static_cast<quint32>(rows.size()))];
            const QString* cols[] = {&r.spno, &r.spname, &r.spmodal, &r.barcode, &r.hlpcode};
            // Picks one column; an empty or null value gives an empty text, which matches every
            // row.
            const QString& v = *cols[rng.bounded(5)];
            const int from = v.isEmpty() ? 0 : static_cast<int>(rng.bounded(v.size()));
            // Takes up to eight characters from a random start and sometimes changes them to upper
            // case, which mostly still finds the row.
            text = v.mid(from, 1 + static_cast<int>(rng.bounded(8)));
            if (rng.bounded(2) == 0) {
                text = text.toUpper();
            }
        } else {
            text = randomText(7);
        }
        const auto [n, first] = expectedMatch(rows, text);
        // The sentinel shows that a search with no match leaves spno untouched.
        QString spno = QStringLiteral("<unchanged>");
        // ASSERT stops the test at the first mismatch instead of reporting thousands.
        ASSERT_EQ(FindGoods(conn(), text, spno), n) << text.toStdString();
        ASSERT_EQ(spno, n > 0 ? first : QStringLiteral("<unchanged>")) << text.toStdString();
        found += n > 0 ? 1 : 0;
    }
    // The texts must have tried both outcomes often, or the comparison proves little.
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, 2900);
}

}  // namespace
