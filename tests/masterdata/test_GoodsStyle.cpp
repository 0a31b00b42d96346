/*
 * Tests how goods codes are composed from style, colour and size, and how a whole style is saved
 * into the goods table. GoodsCodeRule is checked on its own against a table of rules and the
 * captions that describe them. The fixture builds a GoodsStyle on the test database, reads its
 * code rules and fills a header. Each test then adds or loads rows in its tmp record set and calls
 * SaveStyle. Setting a row's colour or size recomposes its codes, so codes typed into a row must
 * be set after those calls.
 */
#include "core/DbError.h"
#include "masterdata/GoodsStyle.h"

#include "support/Fixtures.h"

#include <QStringList>

namespace {

// Converts UTF-8 literals, since the expected codes and captions hold Chinese text.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Fills parts from the first slot in the given order; slots not given keep their default value.
GoodsCodeRule rule(int codetype, int codewidth, std::initializer_list<const char*> parts)
{
    GoodsCodeRule r;
    r.codetype = codetype;
    r.codewidth = codewidth;
    int i = 0;
    for (const char* p : parts) {
        r.parts[i++] = u(p);
    }
    return r;
}

// In each case compose puts the values in place of the words MODAL, COLOR and SIZE and copies any
// other part as it stands, so A01, 01 and M give A0101M. The replacing is done on the growing
// result, so a style value ZSIZE becomes Z plus L, then the SIZE part adds L, giving ZLL. The
// caption joins the non-empty parts with plus signs, but code types 1 and 2 get a fixed caption
// instead, the automatic one with its width.
TEST(GoodsCodeRule, CompositionAndCaptionTable)
{
    const struct {
        const char* name;
        GoodsCodeRule rule;
        const char *modal, *color, *size;
        const char* code;
        const char* caption;
    } cases[] = {
        {"style colour size", rule(0, 6, {"", "MODAL", "", "COLOR", "", "SIZE", ""}), "A01", "01", "M", "A0101M",
         "商品编码：款号+颜色+尺码"},
        {"empty part skipped", rule(0, 6, {"", "MODAL", "", "", "", "SIZE", ""}), "A01", "01", "M", "A01M",
         "商品编码：款号+尺码"},
        {"word inside the style", rule(0, 6, {"", "MODAL", "", "SIZE"}), "ZSIZE", "", "L", "ZLL",
         "商品编码：款号+尺码"},
        {"word in any case", rule(0, 6, {"", "modal", "", "Size"}), "zsize", "", "L", "zLL",
         "商品编码：款号+尺码"},
        {"literals copied", rule(0, 6, {"X", "MODAL", "-", "SIZE"}), "A01", "01", "M", "XA01-M",
         "商品编码：X+款号+-+尺码"},
        {"empty colour leaves nothing", rule(0, 6, {"", "MODAL", "", "COLOR", "", "SIZE"}), "A01", "", "M",
         "A01M", "商品编码：款号+颜色+尺码"},
        {"typed by hand", rule(1, 6, {"", "MODAL"}), "A01", "01", "M", "A01", "商品编码：手动输入"},
        {"automatic", rule(2, 8, {"", "MODAL"}), "A01", "01", "M", "A01", "商品编码：自动编号，宽度8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.compose(u(c.modal), u(c.color), u(c.size)), u(c.code));
        EXPECT_EQ(CodeRuleCaption(kSpnoRuleTitle, c.rule), u(c.caption));
    }
    // The barcode title gives its own prefix, and a rule with no parts still gets a caption from
    // its code type.
    EXPECT_EQ(CodeRuleCaption(kBarcodeRuleTitle, rule(1, 0, {})), u("商品条码：手动输入"));
}

class GoodsStyleTest : public DbTest {
protected:
    // Colours and sizes must exist before the style is built, and the rules must be read before
    // any row is added so that rows compose with them.
    void SetUp() override
    {
        DbTest::SetUp();
        addColorsAndSizes();
        style = std::make_unique<GoodsStyle>(conn());
        style->readRules();
        header.spmodal = QStringLiteral("A01");
        header.spname = u("衬衫");
        header.typeno = QStringLiteral("01");
        header.lsprice = 99;
    }

    void run(const char* sql) { conn().exec(u(sql)); }
    int count(const char* sql) { return conn().scalar(u(sql)).toInt(); }
    QString str(const char* sql) { return conn().scalar(u(sql)).toString(); }

    // Writes the rule to the database and then reads the rules again, so that later rows use it.
    void setRule(const char* codeno, int codetype, int codewidth)
    {
        GoodsCodeRule r = rule(codetype, codewidth, {"", "MODAL", "", "COLOR", "", "SIZE", ""});
        SetCodeRule(conn(), QString::fromLatin1(codeno), r.codetype, r.codewidth, r.parts);
        style->readRules();
    }

    // A new record of the style in a colour and size, with typed codes where given.
    void addRow(const char* color, const char* size, const char* spno = nullptr, const char* barcode = nullptr)
    {
        RecordSet& t = style->tmp;
        t.append();
        // Colour and size names are given as the code plus a suffix, so each row carries a name
        // without looking it up.
        style->setColor(header.spmodal, u(color), u(color) + u("色"));
        style->setSize(header.spmodal, u(size), u(size) + u("码"));
        // Applied after colour and size, so a typed code replaces the composed one instead of
        // being overwritten by it.
        if (spno != nullptr) {
            t.setValue(QStringLiteral("spno"), u(spno));
        }
        if (barcode != nullptr) {
            t.setValue(QStringLiteral("barcode"), u(barcode));
        }
        t.post();
    }

    // Reads the field from every tmp row in row order, so the tests can compare whole columns.
    QStringList column(const char* field)
    {
        QStringList values;
        style->tmp.forEachRow(
            [&](int row) { values << style->tmp.valueAt(row, QString::fromLatin1(field)).toString(); });
        return values;
    }

    // Returns the error text of a failed save, or an empty string on success, so the tests can
    // compare messages directly.
    QString saveError()
    {
        try {
            style->SaveStyle(header);
        } catch (const std::exception& e) {
            return errorText(e);
        }
        return QString();
    }

    std::unique_ptr<GoodsStyle> style;
    GoodsStyleHeader header;
};

TEST_F(GoodsStyleTest, DeliveredRulesComposeCodesAndWriteEveryHeaderColumn)
{
    header.brandno = QStringLiteral("B1");
    header.season = u("春");
    header.inprice = 40.5;
    addRow("01", "M", nullptr, "6900000000001");
    addRow("02", "L");
    EXPECT_EQ(column("spno"), (QStringList{"A0101M", "A0102L"}));
    ASSERT_EQ(saveError(), QString());

    // Each goods row gets every header field, and markprice and score come out as 0 when the
    // header leaves them unset.
    EXPECT_EQ(count("select count(*) from goods where spmodal='A01' and spname='衬衫' and typeno='01' and "
                    "brandno='B1' and season='春' and inprice=40.5 and lsprice=99 and markprice=0 and score=0"),
              2);
    EXPECT_EQ(str("select barcode from goods where spno='A0101M'"), QStringLiteral("6900000000001"));
    // A barcode typed by hand and left empty is stored as '' (two of them: no clash).
    EXPECT_EQ(count("select count(*) from goods where spno='A0102L' and barcode=''"), 1);
    // Colour and size codes are stored separately on the row as well as inside the composed spno.
    EXPECT_EQ(str("select colorno || sizeno from goods where spno='A0102L'"), QStringLiteral("02L"));
}

TEST_F(GoodsStyleTest, AutomaticCodesCountFromTheLargestAndSkipTypedOnes)
{
    // With automatic numbering, '000123' is the largest numeric code, so numbering starts at 124,
    // and 'X99999' is not counted.
    setRule("SPNO", 2, 6);
    run("insert into goods (spno) values ('000123'), ('X99999')");
    for (const bool typedSecond : {false, true}) {
        SCOPED_TRACE(typedSecond ? "second typed" : "all automatic");
        // Clears the rows so that the second pass saves only its own three records.
        style->tmp.emptyRows();
        header.spmodal = typedSecond ? QStringLiteral("B") : QStringLiteral("A");
        addRow("01", "M");
        addRow("01", "L", typedSecond ? "T2" : nullptr);
        addRow("02", "M");
        ASSERT_EQ(saveError(), QString());
        // In the second pass, counting continues from 126. The typed row still uses up a number,
        // so the rows get 127, T2 and 129, and 128 is never given.
        const QStringList expected = typedSecond ? QStringList{"000127", "T2", "000129"}
                                                 : QStringList{"000124", "000125", "000126"};
        EXPECT_EQ(column("spno"), expected);
    }
    EXPECT_EQ(count("select count(*) from goods where spno in ('000124','000125','000126','000127','T2','000129')"), 6);
}

TEST_F(GoodsStyleTest, ThirteenDigitAutomaticBarcodeKeepsEveryDigit)
{
    setRule("BARCODE", 2, 13);
    run("insert into goods (spno, barcode) values ('Z1', '6921003000014')");
    addRow("01", "M");
    addRow("01", "L");
    ASSERT_EQ(saveError(), QString());
    // Counting continues from the stored 13-digit code: 6921003000014 plus one is 6921003000015,
    // with no digit lost.
    EXPECT_EQ(column("barcode"), (QStringList{"6921003000015", "6921003000016"}));
    EXPECT_EQ(str("select barcode from goods where spno='A0101L'"), QStringLiteral("6921003000016"));
}

TEST_F(GoodsStyleTest, TwoRecordsOfOneColourAndSizeFailAndNothingIsWritten)
{
    setRule("SPNO", 0, 6);
    setRule("BARCODE", 2, 6);
    // Both rows compose A0101M, so the save finds the clash and writes neither row.
    addRow("01", "M");
    addRow("01", "M");
    EXPECT_EQ(saveError(), u("商品编码：A0101M已存在,保存失败"));
    EXPECT_EQ(count("select count(*) from goods"), 0);
    // Both records stay, with the numbers the save gave them.
    EXPECT_EQ(column("spno"), (QStringList{"A0101M", "A0101M"}));
    // Automatic barcodes are given before the clash is found and are kept in tmp, starting from 1
    // because the table was empty.
    EXPECT_EQ(column("barcode"), (QStringList{"000001", "000002"}));
}

TEST_F(GoodsStyleTest, DuplicateBarcodeIsRefused)
{
    run("insert into goods (spno, barcode) values ('Z1', '690')");
    // A typed barcode that is already stored is refused just like a composed code, and the stored
    // row is left alone.
    addRow("01", "M", nullptr, "690");
    EXPECT_EQ(saveError(), u("商品条码：690已存在,保存失败"));
    EXPECT_EQ(count("select count(*) from goods"), 1);
}

TEST_F(GoodsStyleTest, CodeOfUsedGoodsIsNeverChanged)
{
    // Each statement makes A0101M appear in one more table that references goods, and any one of
    // them alone is enough to lock its code.
    const char* uses[] = {
        "insert into djd (pid, xh, spno) values (1, 1, 'A0101M')",
        "insert into bala (spno, qcsl) values ('A0101M', 3)",
        "insert into djd3 (pid, xh, spno) values (1, 1, 'A0101M')",
    };
    for (const char* use : uses) {
        SCOPED_TRACE(use);
        // Clears the tables so that a use from an earlier pass cannot affect this one.
        for (const char* table : {"djd", "bala", "djd3", "goods"}) {
            conn().exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        }
        run("insert into goods (spno, spmodal, colorno, sizeno, spname) values ('A0101M', 'A01', '01', 'M', '旧'), "
            "('A0102M', 'A01', '02', 'M', '旧')");
        run(use);
        // Loads the style's stored rows with colour names taken from the colours table, so 01 and
        // 02 come back as their seeded names.
        style->LoadStyleRows(QStringLiteral("A01"));
        ASSERT_EQ(style->tmp.recordCount(), 2);
        EXPECT_EQ(column("colorname"), (QStringList{u("黑色"), u("白色")}));
        // The first row is in use and gets another size; the second would be free.
        style->tmp.moveTo(0);
        style->setSize(header.spmodal, QStringLiteral("L"), u("大号"));
        style->tmp.post();
        style->tmp.moveTo(1);
        style->setSize(header.spmodal, QStringLiteral("L"), u("大号"));
        style->tmp.post();
        EXPECT_EQ(column("spno"), (QStringList{"A0101L", "A0102L"}));
        // The save is refused as a whole, so even the free row A0102M keeps its old code and name.
        EXPECT_EQ(saveError(), u("商品编码：A0101M已发生业务，保存失败"));
        EXPECT_EQ(count("select count(*) from goods where spname='旧' and spno in ('A0101M','A0102M')"), 2);
    }
}

TEST_F(GoodsStyleTest, StyleSpreadOverTwoCategoriesIsWrittenWhole)
{
    run("insert into goods (spno, spmodal, typeno, colorno, sizeno) values ('A0101M', 'A01', '01', '01', 'M'), "
        "('A0101L', 'A01', '02', '01', 'L')");
    style->LoadStyleRows(QStringLiteral("A01"));
    // Both rows of the style load even though they lie in two categories, ordered by stored code,
    // so A0101L comes first.
    EXPECT_EQ(column("spno2"), (QStringList{"A0101L", "A0101M"}));
    header.typeno = QStringLiteral("03");
    header.lsprice = 120;
    ASSERT_EQ(saveError(), QString());
    // The new category and price reach both rows, not only the row that was already in category
    // 01.
    EXPECT_EQ(count("select count(*) from goods where typeno='03' and lsprice=120"), 2);
}

TEST_F(GoodsStyleTest, RowDeletedMeanwhileFailsTheSave)
{
    run("insert into goods (spno, spmodal, colorno, sizeno) values ('A0101M', 'A01', '01', 'M'), "
        "('A0101L', 'A01', '01', 'L')");
    style->LoadStyleRows(QStringLiteral("A01"));
    run("delete from goods where spno='A0101M'");
    header.lsprice = 150;
    // A row loaded earlier but since deleted fails the save, and the remaining row A0101L is not
    // updated either.
    EXPECT_EQ(saveError(), u("商品编码：A0101M不存在,保存失败"));
    EXPECT_EQ(count("select count(*) from goods where lsprice=150"), 0);
}

TEST_F(GoodsStyleTest, OnlyComposedRulesRecomposeAndOnlyWhenColourOrSizeIsSet)
{
    // Barcode is composed while spno is typed by hand, so only the barcode follows colour and
    // size.
    setRule("BARCODE", 0, 6);
    setRule("SPNO", 1, 6);
    style->tmp.append();
    style->tmp.setValue(QStringLiteral("spno"), QStringLiteral("MINE"));
    style->setColor(QStringLiteral("A01"), QStringLiteral("01"), u("黑色"));
    EXPECT_EQ(style->tmp.asString(QStringLiteral("spno")), QStringLiteral("MINE"));
    // Only the colour is set so far, and the empty size adds nothing: A01 plus 01 gives A0101.
    EXPECT_EQ(style->tmp.asString(QStringLiteral("barcode")), QStringLiteral("A0101"));
    // A changed style number reaches a row only when its colour or size is set again.
    style->setSize(QStringLiteral("B02"), QStringLiteral("M"), u("中号"));
    // The style number given with the size, B02, replaces A01 in the barcode.
    EXPECT_EQ(style->tmp.asString(QStringLiteral("barcode")), QStringLiteral("B0201M"));
    // spnoMissing is true only when a typed spno is empty; once spno is numbered automatically, an
    // empty value no longer counts as missing.
    EXPECT_FALSE(style->spnoMissing());
    style->tmp.setValue(QStringLiteral("spno"), QString());
    EXPECT_TRUE(style->spnoMissing());
    setRule("SPNO", 2, 6);
    EXPECT_FALSE(style->spnoMissing());
}

}  // namespace
