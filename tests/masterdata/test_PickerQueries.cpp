/*
 * Tests the statements behind the pickers. PickerQueries either returns rows straight from the
 * connection or builds a ListQuery of SQL text and named parameters, which the column helper binds
 * and opens in a RecordSet. The tests cover ordering by code, code-prefix filtering for category
 * and brand nodes, which columns each search looks at, typed wildcards and quotes matching
 * literally, member scores, and size groups narrowing the size list. Each test inserts the rows it
 * needs.
 */
#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"

#include "support/Fixtures.h"

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

class PickerQueriesTest : public DbTest {
protected:
    // Runs a statement written in UTF-8 so the test rows can hold Chinese text.
    void run(const char* sql) { conn().exec(u(sql)); }

    // The given column of every row the statement lists, in its order.
    QStringList column(const ListQuery& q, const char* field)
    {
        // Binds each named parameter the query carries before opening it.
        RecordSet rs(&conn());
        rs.setSql(q.sql);
        for (const auto& [name, value] : q.params) {
            rs.setParam(name, value);
        }
        rs.open();
        QStringList out;
        rs.forEachRow([&](int row) { out << rs.valueAt(row, u(field)).toString(); });
        return out;
    }
};

TEST_F(PickerQueriesTest, TreeRowsComeInCodeOrderWithTheLevelRules)
{
    // Rows go in out of code order; the row functions return them sorted by code, with 0101
    // between 01 and 02.
    run("insert into goodstype (typeno, typename) values ('02', '女装'), ('01', '男装'), ('0101', '衬衫')");
    run("insert into sellertype (typeno, typename) values ('A', '本地')");
    run("insert into brand (brandno, brandname) values ('2', '乙'), ('1', '甲')");
    run("insert into membertype (typeno, typename) values ('02', '金卡'), ('01', '普通')");
    // Seller categories get two levels, with code lengths 1 and 4.
    run("update codes set maxstep=2, len1=1, len2=4 where codeno='SELLERTYPE'");

    const CodeNameRows goodsTypes = PickerQueries::categoryRows(conn(), CategoryKind::Goods);
    EXPECT_EQ(goodsTypes, (CodeNameRows{{u("01"), u("男装")}, {u("0101"), u("衬衫")}, {u("02"), u("女装")}}));
    EXPECT_EQ(PickerQueries::categoryRows(conn(), CategoryKind::Seller), (CodeNameRows{{u("A"), u("本地")}}));
    EXPECT_EQ(PickerQueries::brandRows(conn()), (CodeNameRows{{u("1"), u("甲")}, {u("2"), u("乙")}}));
    EXPECT_EQ(PickerQueries::memberTypeRows(conn()),
              (CodeNameRows{{u("01"), u("普通")}, {u("02"), u("金卡")}}));

    // Seven values: the number of levels, then each level's code length, padded with zeros. The
    // Seller row reads the update above back as 2, 1, 4.
    EXPECT_EQ(PickerQueries::categoryLevels(conn(), CategoryKind::Goods), (CodeLevels{3, 2, 2, 3, 0, 0, 0}));
    EXPECT_EQ(PickerQueries::categoryLevels(conn(), CategoryKind::Seller), (CodeLevels{2, 1, 4, 0, 0, 0, 0}));
}

TEST_F(PickerQueriesTest, CategoryAndBrandNodesFilterByCodePrefix)
{
    // S4 has no category code and S5 an empty one.
    run("insert into seller (sellerno, sellername, typeno) values "
        "('S1', 'a', '01'), ('S2', 'b', '0101'), ('S3', 'c', '02'), ('S4', 'd', null), ('S5', 'e', '')");
    // A node lists its own code and every code under it: 01 takes in 0101, while 0101 takes only
    // itself.
    EXPECT_EQ(column(PickerQueries::sellerByType(u("01")), "sellerno"), (QStringList{"S1", "S2"}));
    EXPECT_EQ(column(PickerQueries::sellerByType(u("0101")), "sellerno"), (QStringList{"S2"}));
    // The root lists every supplier that has a category code, the empty one included.
    EXPECT_EQ(column(PickerQueries::sellerByType(QString()), "sellerno"),
              (QStringList{"S1", "S2", "S3", "S5"}));

    run("insert into goodstype (typeno, typename) values ('01', '男装')");
    run("insert into brand (brandno, brandname) values ('1', '甲'), ('10', '乙')");
    run("insert into colors (colorno, colorname) values ('R', '红')");
    run("insert into sizes (sizeno, sizename) values ('M', '中')");
    run("insert into goods (spno, spname, spmodal, typeno, brandno, colorno, sizeno, hlpcode, mm) values "
        "('G1', '衬衫', 'K1', '0101', '1', 'R', 'M', 'CS', '备'), "
        "('G2', '衬衫', 'K1', '0101', '10', 'R', null, null, null), "
        "('G3', '裤子', 'K2', '02', '2', null, null, null, null), "
        "('G4', '衬衫', 'K1', '0101', '1', null, 'S', null, null)");
    // G1, G2 and G4 are under 0101 and so under 01; G3 in 02 is not.
    EXPECT_EQ(column(PickerQueries::goodsByType(u("01")), "spno"), (QStringList{"G1", "G2", "G4"}));
    // Brand "1" lists brand "10" too.
    EXPECT_EQ(column(PickerQueries::goodsByBrand(u("1")), "spno"), (QStringList{"G1", "G2", "G4"}));
    EXPECT_EQ(column(PickerQueries::goodsByBrand(u("10")), "spno"), (QStringList{"G2"}));
    // Names of the joined tables come with each goods row.
    const ListQuery g1 = PickerQueries::goodsSearch(u("G1"));
    EXPECT_EQ(column(g1, "colorname"), (QStringList{u("红")}));
    EXPECT_EQ(column(g1, "sizename"), (QStringList{u("中")}));
    EXPECT_EQ(column(g1, "brandname"), (QStringList{u("甲")}));
    EXPECT_EQ(column(g1, "hlpcode"), (QStringList{"CS"}));
    EXPECT_EQ(column(g1, "mm"), (QStringList{u("备")}));
    // 02 has no goodstype row, so the joined name is empty while the goods row is still listed.
    EXPECT_EQ(column(PickerQueries::goodsByType(u("02")), "typename"), (QStringList{QString()}));

    // Styles: one row per distinct name, style number, category and brand name.
    QStringList brands = column(PickerQueries::modalByType(u("01")), "brandname");
    brands.sort();  // rows of one style number come in no set order
    // G1, G2 and G4 share name, style K1 and category and differ only in brand name. G1 and G4,
    // both brand 1, make one row and G2 another, whatever their colour and size.
    EXPECT_EQ(brands, (QStringList{u("乙"), u("甲")}));
    EXPECT_EQ(column(PickerQueries::modalByBrand(u("10")), "spmodal"), (QStringList{"K1"}));
    // G3's brand 2 has no brand row, yet G3 is still found by its brand code.
    EXPECT_EQ(column(PickerQueries::modalByBrand(u("2")), "spmodal"), (QStringList{"K2"}));
    // Both K1 rows come back, one per brand name.
    EXPECT_EQ(column(PickerQueries::modalSearch(u("衬")), "spmodal"), (QStringList{"K1", "K1"}));
    // k2 finds K2 regardless of letter case.
    EXPECT_EQ(column(PickerQueries::modalSearch(u("k2")), "spname"), (QStringList{u("裤子")}));
}

TEST_F(PickerQueriesTest, SearchesLookAtTheirColumnsOnly)
{
    run("insert into seller (sellerno, sellername, hlpcode, addr) values "
        "('S1', '华联', 'HL', 'x'), ('S2', '新华', 'XH', 'HL路'), ('S3', '远方', 'YF', null)");
    // hl finds S1 by its search code; S2's address holds HL, but addresses are not searched.
    EXPECT_EQ(column(PickerQueries::sellerSearch(u("hl")), "sellerno"), (QStringList{"S1"}));
    // Names are searched: both names hold 华.
    EXPECT_EQ(column(PickerQueries::sellerSearch(u("华")), "sellerno"), (QStringList{"S1", "S2"}));
    EXPECT_EQ(column(PickerQueries::sellerSearch(u("S3")), "sellername"), (QStringList{u("远方")}));

    run("insert into goods (spno, spname, spmodal, barcode, hlpcode, mm) values "
        "('100', '衬衫', 'K-77', '6901', 'CS', 'abc'), ('200', 'Polo衫', 'K-78', '6902', 'PL', null), "
        "('300', '裤子', 'X1', '123456789', 'KZ', null)");
    struct Case {
        const char* text;
        QStringList spnos;
    };
    const Case cases[] = {
        {"100", {"100"}},         // code
        {"衫", {"100", "200"}},   // name
        {"k-7", {"100", "200"}},  // style number, any letter case, through the full-text index
        {"567", {"300"}},         // barcode
        {"kz", {"300"}},          // search code
        {"POLO", {"200"}},        // three letters or more, case folded
        {"abc", {}},              // the remark is not searched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(column(PickerQueries::goodsSearch(u(c.text)), "spno"), c.spnos) << c.text;
    }

    run("insert into membertype (typeno, typename) values ('01', '普通')");
    run("insert into member (membercode, membername, phone, addr, typeno) values "
        "('M1', '张三', '1380000', 'a', '01'), ('M2', '李四', '1399999', '张家', '01')");
    // M2's address holds 张, but only M1's name counts. 1399 matches M2's phone, and m matches both
    // codes regardless of case.
    EXPECT_EQ(column(PickerQueries::memberSearch(u("张")), "membercode"), (QStringList{"M1"}));
    EXPECT_EQ(column(PickerQueries::memberSearch(u("1399")), "membercode"), (QStringList{"M2"}));
    EXPECT_EQ(column(PickerQueries::memberSearch(u("m")), "membercode"), (QStringList{"M1", "M2"}));
}

TEST_F(PickerQueriesTest, TypedWildcardsAndQuotesFindThemselves)
{
    run("insert into colors (colorno, colorname) values "
        "('01', '红'), ('02', '50%棉'), ('03', 'a_b'), ('04', 'axb'), ('05', 'it''s'), ('06', 'c:\\d'), "
        "('07', '\"q\"')");
    struct Case {
        const char* text;
        QStringList codes;
    };
    // Each typed character stands for itself: % and _ match only rows holding them, and a_b does
    // not find axb. Two quotes find nothing, since no name holds two quotes in a row. Empty text
    // lists every colour in code order.
    const Case cases[] = {
        {"%", {"02"}},
        {"_", {"03"}},
        {"a_b", {"03"}},
        {"'", {"05"}},
        {"\\", {"06"}},
        {"\"", {"07"}},
        {"", {"01", "02", "03", "04", "05", "06", "07"}},
        {"''", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(column(PickerQueries::colorList(u(c.text)), "colorno"), c.codes) << c.text;
    }

    // The same through the goods search, long enough for the full-text index.
    run("insert into goods (spno, spname) values ('G1', '100%纯棉'), ('G2', '100x纯棉'), ('G3', "
        "'O''Neil\"s')");
    // G1 holds 0%纯, while G2 has x in place of the percent sign.
    EXPECT_EQ(column(PickerQueries::goodsSearch(u("0%纯")), "spno"), (QStringList{"G1"}));
    EXPECT_EQ(column(PickerQueries::goodsSearch(u("'Neil\"")), "spno"), (QStringList{"G3"}));
    EXPECT_EQ(column(PickerQueries::goodsSearch(u("%")), "spno"), (QStringList{"G1"}));
    // A NUL in the typed text is dropped.
    EXPECT_EQ(column(PickerQueries::goodsSearch(QStringLiteral("0%\u0000纯")), "spno"), (QStringList{"G1"}));
    EXPECT_EQ(column(PickerQueries::colorList(QStringLiteral("a_\u0000b")), "colorno"), (QStringList{"03"}));

    // Category codes are bound too: a code holding a wildcard lists its own rows only.
    run("insert into seller (sellerno, sellername, typeno) values ('S1', 'a', '0_'), ('S2', 'b', '01')");
    EXPECT_EQ(column(PickerQueries::sellerByType(u("0_")), "sellerno"), (QStringList{"S1"}));
    // A quote given as a type code matches no member.
    EXPECT_EQ(column(PickerQueries::memberByType(u("'")), "membercode"), QStringList());
}

TEST_F(PickerQueriesTest, MembersOfATypeOrAllWithTheirScore)
{
    run("insert into membertype (typeno, typename) values ('01', '普通'), ('02', '金卡')");
    run("insert into member (membercode, membername, typeno, qcscore, hjscore, state) values "
        "('M3', 'c', '02', 5, 2.5, '正常'), ('M1', 'a', '01', null, 7, '禁用'), ('M2', 'b', null, 3, null, "
        "'正常')");
    EXPECT_EQ(column(PickerQueries::memberByType(QString()), "membercode"), (QStringList{"M1", "M2", "M3"}));
    // Scores add opening and added points with nulls as zero: M1 is 0 + 7, M2 is 3 + 0, M3 is 5 +
    // 2.5 = 7.5. The member with the other state is listed all the same.
    EXPECT_EQ(column(PickerQueries::memberByType(QString()), "score"), (QStringList{"7", "3", "7.5"}));
    EXPECT_EQ(column(PickerQueries::memberByType(u("01")), "membercode"), (QStringList{"M1"}));
    EXPECT_EQ(column(PickerQueries::memberByType(u("02")), "typename"), (QStringList{u("金卡")}));
    // The member's own type code, also for a member without a type row.
    EXPECT_EQ(column(PickerQueries::memberByType(QString()), "typeno"), (QStringList{"01", "", "02"}));
    // A type's code is not a prefix: "0" lists nobody.
    EXPECT_EQ(column(PickerQueries::memberByType(u("0")), "membercode"), QStringList());
}

TEST_F(PickerQueriesTest, SizeGroupRestrictsCodeAndNameMatchAlike)
{
    run("insert into sizes (sizeno, sizename) values ('L', '中大'), ('M', '中'), ('S', '小'), ('XL', "
        "'特大')");
    // Group 1 holds S and M; group 2 leaves its first position empty.
    run("insert into sizegroup (pid, f1, f2, f3) values (1, 'S', 'M', null), (2, '', 'L', null)");
    struct Case {
        const char* text;
        int group;
        QStringList codes;
    };
    const Case cases[] = {
        {"", 0, {"L", "M", "S", "XL"}},
        {"", 1, {"M", "S"}},
        {"中", 1, {"M"}},  // L's name has it too, but L is not in the group
        {"中", 0, {"L", "M"}},
        {"L", 1, {}},                    // nor does the code match escape the group
        {"大", 2, {"L", "XL"}},          // a group whose first position is empty offers every size
        {"", 9, {"L", "M", "S", "XL"}},  // a group that does not exist
    };
    // Each case lists sizes for a text and a group. Within a group the text is matched against
    // code and name alike, and a group that is missing or has an empty first position offers every
    // size.
    for (const Case& c : cases) {
        EXPECT_EQ(column(PickerQueries::sizeList(conn(), u(c.text), c.group), "sizeno"), c.codes)
            << c.text << " group " << c.group;
    }
}

}  // namespace
