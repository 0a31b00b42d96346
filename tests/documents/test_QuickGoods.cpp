/*
 * Tests QuickGoods, which turns either a colour-by-size quantity matrix or one goods entry into
 * goods rows and lines of a receipt document. The matrix is built for a category with BuildMatrix,
 * filled through tmp() rows, checked with ValidateMatrix and written with AddFromMatrix. Single
 * goods go through LoadGoods2, ValidateNormal and SaveGoods2. Codes and barcodes follow the rules
 * set with SetCodeRule, and the clash and limit cases expect Refused with goods rows and lines
 * unchanged. New lines are priced at the header's purchase price.
 */
#include "documents/QuickGoods.h"

#include "core/DbError.h"
#include "core/DbProc.h"
#include "documents/DjDocument.h"

#include "support/DjFixture.h"

#include <QStringList>

namespace {

// Fills the slots in list order from index 0; slots past the list keep their default values.
CodeParts parts(std::initializer_list<const char*> list)
{
    CodeParts p;
    int i = 0;
    for (const char* s : list) {
        p[i++] = QString::fromUtf8(s);
    }
    return p;
}

// Seven slots with the style, colour and size fields at odd positions. The empty slots add
// nothing, as the rule tip shows only three parts.
const CodeParts kStyleColourSize = parts({"", "MODAL", "", "COLOR", "", "SIZE", ""});

// Category 0101 has the size group S, M, L; the size XL stands outside it.
// Goods codes are style + colour + size, barcodes automatic numbers of 8 digits
// after the largest one, 00000041.
class QuickGoodsTest : public DjFixture {
protected:
    // Barcodes are blanked so X41's 00000041 is the largest, which makes the first automatic
    // barcode 00000042. Category 0102 gets group 0, which has no size group row.
    void SetUp() override
    {
        DjFixture::SetUp();
        conn().exec(QStringLiteral("update colors set colorname = '红色' where colorno = '01'"));
        conn().exec(QStringLiteral("update colors set colorname = '蓝色' where colorno = '02'"));
        conn().exec(QStringLiteral("insert into sizes (sizeno, sizename) values ('S', '小号'), ('XL', '')"));
        conn().exec(QStringLiteral("insert into sizegroup (pid, f1, f2, f3) values (1, 'S', 'M', 'L')"));
        conn().exec(
            QStringLiteral("insert into goodstype (typeno, typename, groupid) values "
                           "('0101', '衬衫', 1), ('0102', '配件', 0)"));
        conn().exec(QStringLiteral("update goods set barcode = ''"));
        conn().exec(
            QStringLiteral("insert into goods (spno, barcode, spmodal, inprice) values "
                           "('X41', '00000041', 'X', 1)"));
        // Rule 0 composes the goods code from its parts, for example T100 + 01 + M = T10001M. Rule
        // 2 for barcodes numbers them automatically with width 8.
        SetCodeRule(conn(), QStringLiteral("SPNO"), 0, 6, kStyleColourSize);
        SetCodeRule(conn(), QStringLiteral("BARCODE"), 2, 8, CodeParts{});
        dj = makeReceipt();
        // The receipt is put into editing; ChecksInTheirOrder cancels it to reach the browsing
        // refusal.
        dj->Append();
    }

    GoodsStyleHeader header(const QString& modal, double inprice)
    {
        GoodsStyleHeader h;
        h.spmodal = modal;
        h.spname = QStringLiteral("男衬衫");
        h.spdw = QStringLiteral("件");
        h.typeno = QStringLiteral("0101");
        h.season = QStringLiteral("春");
        h.inprice = inprice;
        // Derived prices: inprice 35.5 gives markprice 106.5 and lsprice 71.
        h.markprice = inprice * 3;
        h.lsprice = inprice * 2;
        return h;
    }

    // A matrix row of the colour with quantities by size code.
    void addRow(QuickGoods& q, const QString& colorno, const QList<QPair<QString, int>>& cells)
    {
        // Appends one matrix row; ASSERT_GE only leaves this helper, so the test carries on after
        // a size that is missing.
        RecordSet& t = q.tmp();
        t.append();
        if (!colorno.isEmpty()) {
            // The colour name is read from the colors table by its code; a row without a colour
            // sets none.
            q.setColor(colorno, GetFieldValue(conn(), "colors", "colorno", "colorname", colorno));
        }
        for (const auto& [size, qty] : cells) {
            const int i = static_cast<int>(sizesOf(q).indexOf(size));
            ASSERT_GE(i, 0) << size.toStdString();
            // A size's cell is the field sizeField(i), where i is the size's position in sizesOf.
            t.setValue(QuickGoods::sizeField(i), qty);
        }
        t.post();
    }

    static QStringList sizesOf(const QuickGoods& q)
    {
        // Size codes in matrix column order, for comparing with expected lists and finding a
        // size's column.
        QStringList out;
        for (int i = 0; i < q.sizeCount(); ++i) {
            out << q.sizeNo(i);
        }
        return out;
    }

    QStringList lines()
    {
        QStringList out;
        dj->qryD.forEachRow([&](int row) {
            // One line as spno|sl|price|je; arg prints numbers without trailing zeros, for example
            // 35.5 and 71.
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(dj->qryD.valueAt(row, "spno").toString())
                       .arg(dj->qryD.valueAt(row, "sl").toDouble())
                       .arg(dj->qryD.valueAt(row, "price").toDouble())
                       .arg(dj->qryD.valueAt(row, "je").toDouble());
        });
        return out;
    }

    QStringList goodsRows()
    {
        // Ordered by spno so comparisons don't depend on insert order; expected lists are sorted
        // to match.
        return rows(
            QStringLiteral("select spno, barcode, spmodal, colorno, sizeno, spname, typeno, season, "
                           "inprice, markprice from goods order by spno"));
    }

    std::unique_ptr<DjDocument> dj;
};

// The tip names each rule's kind: 0 joins the parts with '+', while 1 and 2 have texts of their
// own, 2 with its width. Parts in any letter case, such as "modal" and "Size", title like upper
// case, and literal parts such as 69 and - show as written. The matrix is offered only in the
// first two cases.
TEST_F(QuickGoodsTest, RuleTipAndWhetherTheMatrixIsOffered)
{
    const struct {
        int spnoType;
        int spnoWidth;
        CodeParts spnoParts;
        int barType;
        int barWidth;
        CodeParts barParts;
        const char* tip;
        bool matrix;
    } cases[] = {
        {0, 6, kStyleColourSize, 2, 8, {}, "商品编码：款号+颜色+尺码    商品条码：自动编号，宽度8", true},
        {2, 6, {}, 1, 6, kStyleColourSize, "商品编码：自动编号，宽度6    商品条码：手动输入", true},
        {1, 6, kStyleColourSize, 0, 6, parts({"69", "modal", "-", "Size"}),
         "商品编码：手动输入    商品条码：69+款号+-+尺码", false},
        // A rule of no known kind shows nothing and can make no code.
        {7, 6, kStyleColourSize, 7, 6, kStyleColourSize, "商品编码：    商品条码：", false},
    };
    for (const auto& c : cases) {
        SetCodeRule(conn(), QStringLiteral("SPNO"), c.spnoType, c.spnoWidth, c.spnoParts);
        SetCodeRule(conn(), QStringLiteral("BARCODE"), c.barType, c.barWidth, c.barParts);
        QuickGoods q(conn());
        EXPECT_EQ(q.ShowCodeRuleTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(q.MatrixOffered(), c.matrix) << c.tip;
    }
}

TEST_F(QuickGoodsTest, MatrixSizesFollowTheCategory)
{
    QuickGoods q(conn());
    q.BuildMatrix(QString());
    // Without a category every size comes, in code order.
    EXPECT_EQ(sizesOf(q), (QStringList{"L", "M", "S", "XL"})) << "every size, in code order";
    EXPECT_EQ(q.sizeTitle(0), "大号");
    EXPECT_EQ(q.sizeTitle(3), "XL") << "a size without a name is titled by its code";

    q.BuildMatrix(QStringLiteral("0101"));
    EXPECT_EQ(sizesOf(q), (QStringList{"L", "M", "S"}));
    q.BuildMatrix(QStringLiteral("0102"));
    // Group 0 finds no size group row, so all sizes come as for no category.
    EXPECT_EQ(sizesOf(q), (QStringList{"L", "M", "S", "XL"})) << "a category without a size group";

    // A size whose code is the name of a fixed field of the matrix.
    conn().exec(
        QStringLiteral("insert into sizes (sizeno, sizename) values ('hj', '合计码'), ('colorno', '')"));
    // The two new sizes hj and colorno are columns of their own: colorno keeps the row's colour
    // 01, and hj comes to 4 + 5 + 1 = 10.
    q.BuildMatrix(QString());
    addRow(q, QStringLiteral("01"), {{"hj", 4}, {"colorno", 5}, {"L", 1}});
    EXPECT_EQ(q.tmp().asString("colorno"), "01");
    EXPECT_EQ(q.tmp().value("hj").toLongLong(), 10);
    EXPECT_EQ(q.matrixTotal(), 10);
}

TEST_F(QuickGoodsTest, NewStyleFromTheMatrixThenAddedAgain)
{
    QuickGoods q(conn());
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("01"), {{"M", 2}});
    addRow(q, QStringLiteral("02"), {{"L", 3}});
    const QStringList before = goodsRows();

    // Returns the number of goods made. Worked: 2 x 35.5 = 71 and 3 x 35.5 = 106.5, for a total of
    // 177.5, with barcodes 00000042 and 00000043 after X41's.
    EXPECT_EQ(q.AddFromMatrix(*dj, header(QStringLiteral("T100"), 35.5)), 2);
    QStringList expected = before;
    expected << "T10001M|00000042|T100|01|M|男衬衫|0101|春|35.5|106.5"
             << "T10002L|00000043|T100|02|L|男衬衫|0101|春|35.5|106.5";
    expected.sort();
    EXPECT_EQ(goodsRows(), expected);
    EXPECT_EQ(lines(), (QStringList{"T10001M|2|35.5|71", "T10002L|3|35.5|106.5"}));
    EXPECT_EQ(dj->qryD.valueAt(0, "_spname").toString(), "男衬衫");
    EXPECT_EQ(dj->qryD.valueAt(0, "_colorname").toString(), "红色");
    EXPECT_DOUBLE_EQ(dj->qryM.asFloat("hjje"), 177.5);

    // Again with red/M = 1 and a new header: no new row, every row of the style
    // takes the header, and the new line the new price.
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("01"), {{"M", 1}});
    // The lower-case t100 still finds the T100 rows: the count grows by only 2, and both rows take
    // the new name and prices 40 and 120.
    GoodsStyleHeader h = header(QStringLiteral("t100"), 40);
    h.spname = QStringLiteral("新衬衫");
    EXPECT_EQ(q.AddFromMatrix(*dj, h), 1);
    EXPECT_EQ(rows("select count(*) from goods").value(0), QString::number(before.size() + 2));
    EXPECT_EQ(rows("select spno, spname, inprice, markprice from goods where spmodal = 'T100' order by spno"),
              (QStringList{"T10001M|新衬衫|40|120", "T10002L|新衬衫|40|120"}));
    // The third line takes the new purchase price: 1 x 40.
    EXPECT_EQ(lines().value(2), "T10001M|1|40|40");
    EXPECT_EQ(dj->qryD.valueAt(0, "_spname").toString(), "新衬衫")
        << "earlier lines show the goods as changed";

    // The goods stay when the receipt is cancelled.
    dj->Cancel();
    EXPECT_EQ(rows("select count(*) from goods where spmodal = 'T100'").value(0), "2");
    // Cancel drops the receipt's lines but not the goods rows already written.
    EXPECT_TRUE(rows("select * from djd").isEmpty());

    // The receipt's save writes the lines' purchase price and batch code.
    dj->Append();
    dj->setMaster("sellerno", "S01");
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("02"), {{"L", 2}});
    q.AddFromMatrix(*dj, header(QStringLiteral("T100"), 40));
    ASSERT_TRUE(dj->Save());
    // The saved line holds sl 2 and price and inprice 40, plus a pccode compared as stored.
    EXPECT_EQ(rows("select spno, sl, price, inprice, pccode from djd"),
              QStringList{"T10002L|2|40|40|101JH000001-1"});
}

TEST_F(QuickGoodsTest, MatrixRowsWithoutColourOrWithNegativeCells)
{
    QuickGoods q(conn());
    q.BuildMatrix(QString());
    // No colour gives K9XL, style plus size only. Barcodes go in row order, so this row gets
    // 00000042.
    addRow(q, QString(), {{"XL", -2}});
    addRow(q, QStringLiteral("01"), {{"S", 1}, {"L", 0}});
    // The L cell of 0 makes no goods, so 2 rows come back; the -2 cell makes a line of -2 x 10 =
    // -20.
    EXPECT_EQ(q.AddFromMatrix(*dj, header(QStringLiteral("K9"), 10)), 2);
    EXPECT_EQ(rows("select spno, barcode, colorno, sizeno from goods where spmodal = 'K9' order by spno"),
              (QStringList{"K901S|00000043|01|S", "K9XL|00000042||XL"}));
    EXPECT_EQ(lines(), (QStringList{"K9XL|-2|10|-20", "K901S|1|10|10"}));

    // The empty colour is found again: no second row.
    addRow(q, QString(), {{"XL", 1}});
    q.AddFromMatrix(*dj, header(QStringLiteral("K9"), 10));
    EXPECT_EQ(rows("select count(*) from goods where spmodal = 'K9'").value(0), "2");
}

// The order is: browsing receipt first, then style, name, category and last the matrix.
TEST_F(QuickGoodsTest, ChecksInTheirOrder)
{
    QuickGoods q(conn());
    q.BuildMatrix(QStringLiteral("0101"));
    const GoodsStyleHeader full = header(QStringLiteral("T100"), 10);
    auto without = [&](QString GoodsStyleHeader::*field) {
        GoodsStyleHeader h = full;
        h.*field = QString();
        return h;
    };
    GoodsStyleHeader bare = full;
    bare.spmodal.clear();
    bare.spname.clear();
    bare.typeno.clear();

    // An empty matrix, then a matrix whose cells sum to 0.
    EXPECT_EQ(q.ValidateMatrix(*dj, bare).text, QuickText::kNoModal);
    // A full header on an empty matrix is refused on the matrix field.
    EXPECT_EQ(q.ValidateMatrix(*dj, full).field, QuickField::Matrix);
    // Cells of 2 and -2 sum to 0, which gives kNoGoods for the full header.
    addRow(q, QStringLiteral("01"), {{"M", 2}, {"L", -2}});
    const struct {
        GoodsStyleHeader h;
        QString text;
        QuickField field;
    } cases[] = {
        {bare, QuickText::kNoModal, QuickField::Modal},
        {without(&GoodsStyleHeader::spmodal), QuickText::kNoModal, QuickField::Modal},
        {without(&GoodsStyleHeader::spname), QuickText::kNoName, QuickField::Name},
        {without(&GoodsStyleHeader::typeno), QuickText::kNoType, QuickField::Type},
        {full, QuickText::kNoGoods, QuickField::Matrix},
    };
    for (const auto& c : cases) {
        const QuickCheck check = q.ValidateMatrix(*dj, c.h);
        EXPECT_EQ(check.text, c.text);
        EXPECT_EQ(check.field, c.field) << c.text.toStdString();
    }

    // -2 alone is a quantity; a price of 0 is only asked about.
    ASSERT_EQ(q.sizeNo(1), "M");
    q.tmp().edit();
    // Clearing M leaves L at -2: a sum of -2 is accepted.
    q.tmp().setValue(QuickGoods::sizeField(1), QVariant());
    q.tmp().post();
    EXPECT_FALSE(q.ValidateMatrix(*dj, full).refused());
    EXPECT_FALSE(q.ValidateMatrix(*dj, full).askZeroPrice);
    // A purchase price of 0 only sets askZeroPrice; it is not refused.
    EXPECT_TRUE(q.ValidateMatrix(*dj, header(QStringLiteral("T100"), 0)).askZeroPrice);

    // Browsing the receipt comes first, before any field.
    dj->Cancel();
    EXPECT_EQ(q.ValidateMatrix(*dj, bare).text, QuickText::kNotEditing);
    // AddFromMatrix on a browsed receipt throws, and the checks after it find no T100 goods
    // written.
    EXPECT_THROW(q.AddFromMatrix(*dj, full), Refused);
    EXPECT_TRUE(rows("select * from goods where spmodal = 'T100'").isEmpty());
}

TEST_F(QuickGoodsTest, ClashingCodesAreRefusedBeforeAnythingIsWritten)
{
    // An existing T100 row whose code T1001M is also what style T10 makes in colour 01 and size M.
    conn().exec(
        QStringLiteral("insert into goods (spno, barcode, spmodal, colorno, sizeno, spname, inprice) values "
                       "('T1001M', '00000040', 'T100', '01', 'M', '旧款', 5)"));
    // A T10 row that would take the T10 header if anything were written.
    conn().exec(
        QStringLiteral("insert into goods (spno, barcode, spmodal, colorno, sizeno, spname) values "
                       "('T10S', '', 'T10', '', 'S', '旧名')"));
    dj->AddGoodsLine(QStringLiteral("A01"));
    const QStringList goodsBefore = goodsRows();
    const QStringList linesBefore = lines();

    QuickGoods q(conn());
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("02"), {{"L", 1}});
    addRow(q, QStringLiteral("01"), {{"M", 4}});
    try {
        // The 02/L row would be T1002L, a new code, but the clash on the 01/M row stops it being
        // written too.
        q.AddFromMatrix(*dj, header(QStringLiteral("T10"), 10));
        ADD_FAILURE() << "style T10 in colour 01 and size M makes the code of T100's row";
    } catch (const Refused& e) {
        EXPECT_EQ(e.text(), "商品编码：T1001M已存在,保存失败");
    }
    EXPECT_EQ(goodsRows(), goodsBefore) << "the header of T10 was not written either";
    EXPECT_EQ(lines(), linesBefore);

    // A composed barcode another row has, and two new rows that come to one code.
    SetCodeRule(conn(), QStringLiteral("BARCODE"), 0, 8, parts({"", "SIZE"}));
    conn().exec(QStringLiteral("insert into colors (colorno, colorname) values ('0', '零')"));
    conn().exec(QStringLiteral("insert into sizes (sizeno, sizename) values ('1M', '')"));
    const struct {
        const char* colour1;
        const char* size1;
        const char* colour2;
        const char* size2;
        const char* refusal;
    } cases[] = {
        {"01", "L", "", "", "商品条码：L已存在,保存失败"},  // A02's barcode
        {"0", "1M", "01", "M", "商品编码：Z01M已存在,保存失败"},
    };
    // Makes L A02's barcode for the first case.
    conn().exec(QStringLiteral("update goods set barcode = 'L' where spno = 'A02'"));
    const QStringList goodsNow = goodsRows();
    for (const auto& c : cases) {
        QuickGoods g(conn());
        g.BuildMatrix(QString());
        addRow(g, QString::fromUtf8(c.colour1), {{QString::fromUtf8(c.size1), 1}});
        // An empty size2 means the case has one matrix row only.
        if (*c.size2 != '\0') {
            addRow(g, QString::fromUtf8(c.colour2), {{QString::fromUtf8(c.size2), 1}});
        }
        const QString refusal = QString::fromUtf8(c.refusal);
        try {
            g.AddFromMatrix(*dj, header(QStringLiteral("Z"), 10));
            ADD_FAILURE() << c.refusal;
        } catch (const Refused& e) {
            EXPECT_EQ(e.text(), refusal);
        }
        EXPECT_EQ(goodsRows(), goodsNow);
        EXPECT_EQ(lines(), linesBefore);
    }
}

TEST_F(QuickGoodsTest, AutomaticNumbersPastThirtyTwoBits)
{
    // The largest barcode becomes 6900249909070, so the next ones are 6900249909071 and
    // 6900249909072.
    conn().exec(QStringLiteral("update goods set barcode = '6900249909070' where spno = 'X41'"));
    SetCodeRule(conn(), QStringLiteral("SPNO"), 2, 6, CodeParts{});
    // 4294967296 is 2^32; the next numbers, 4294967297 and 4294967298, must not wrap.
    conn().exec(QStringLiteral("update goods set spno = '4294967296' where spno = 'B01'"));
    QuickGoods q(conn());
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("01"), {{"S", 1}, {"M", 1}});
    q.AddFromMatrix(*dj, header(QStringLiteral("W1"), 10));
    // M gets the first numbers because columns go L, M, S.
    EXPECT_EQ(rows("select spno, barcode, sizeno from goods where spmodal = 'W1' order by spno"),
              (QStringList{"4294967297|6900249909071|M", "4294967298|6900249909072|S"}));
}

TEST_F(QuickGoodsTest, LimitsOfTheLinesAreHeldBeforeAnythingIsWritten)
{
    QuickGoods q(conn());
    q.BuildMatrix(QStringLiteral("0101"));
    addRow(q, QStringLiteral("01"), {{"S", 1}, {"M", 99999}});
    const QStringList before = goodsRows();
    // 99999 x 1000 = 99,999,000; the S row of 1, which would fit, is not written either.
    EXPECT_THROW(q.AddFromMatrix(*dj, header(QStringLiteral("BIG"), 1000)), Refused)
        << "99999 at 1000.00 is beyond the largest amount";
    EXPECT_EQ(goodsRows(), before);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(QuickGoodsTest, SingleGoodsItem)
{
    QuickGoods q(conn());
    // Whole quantities: to the nearest, a half to the even number.
    const struct {
        double sl;
        qint64 whole;
    } quantities[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {0.4, 0}, {-0.5, 0}};
    for (const auto& c : quantities) {
        EXPECT_EQ(QuickGoods::WholeQuantity(c.sl), c.whole) << c.sl;
    }

    // The lower-case a01 finds the row A01.
    const std::optional<SingleGoods> loaded = q.LoadGoods2(QStringLiteral("a01"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->spno, "A01");
    EXPECT_EQ(loaded->colorname, "红色");
    EXPECT_EQ(loaded->sizename, "中号");
    EXPECT_EQ(loaded->header.spmodal, "K1");
    EXPECT_FALSE(q.LoadGoods2(QStringLiteral("NONE")).has_value());

    // An existing code is overwritten with the tab's values (its spelling kept).
    SingleGoods g = *loaded;
    g.spno = QStringLiteral("a01");
    g.barcode = QStringLiteral("123");
    g.sizeno = QString();
    g.header.inprice = 15;
    g.header.spname = QStringLiteral("短衬衫");
    g.header.typeno = QStringLiteral("0102");
    // The line takes WholeQuantity(2.5) = 2 at the purchase price 15, so 30.
    g.sl = 2.5;
    EXPECT_FALSE(q.ValidateNormal(*dj, g).refused());
    q.SaveGoods2(*dj, g);
    EXPECT_EQ(
        rows("select spno, barcode, spmodal, colorno, sizeno, spname, inprice from goods where spno = 'A01'"),
        QStringList{"A01|123|K1|01||短衬衫|15"});

    // A new code is inserted.
    SingleGoods n;
    n.spno = QStringLiteral("N1");
    n.header = header(QStringLiteral("NM"), 8);
    // 3.5 rounds to 4, so the line is 4 x 8 = 32.
    n.sl = 3.5;
    q.SaveGoods2(*dj, n);
    EXPECT_EQ(rows("select spno, barcode, colorno, sizeno, spname, inprice from goods where spno = 'N1'"),
              QStringList{"N1||||男衬衫|8"});
    EXPECT_EQ(lines(), (QStringList{"A01|2|15|30", "N1|4|8|32"}));

    // A barcode another row has is refused; nothing is written.
    const QStringList before = goodsRows();
    // 123 is now A01's barcode, so N1 may not take it.
    n.barcode = QStringLiteral("123");
    n.header.inprice = 99;
    try {
        q.SaveGoods2(*dj, n);
        ADD_FAILURE() << "the barcode is A01's";
    } catch (const Refused& e) {
        EXPECT_EQ(e.text(), "商品条码：123已存在,保存失败");
    }
    EXPECT_EQ(goodsRows(), before);
    EXPECT_EQ(lines().size(), 2);
    // Its own barcode is no clash.
    g.sl = 1;
    EXPECT_NO_THROW(q.SaveGoods2(*dj, g));
}

TEST_F(QuickGoodsTest, SingleGoodsChecksInTheirOrder)
{
    QuickGoods q(conn());
    SingleGoods full;
    full.spno = QStringLiteral("N1");
    full.header = header(QStringLiteral("NM"), 8);
    full.sl = 1;
    // Copies the full entry and changes one thing, so each case fails exactly the check it aims
    // at.
    auto with = [&](auto change) {
        SingleGoods g = full;
        change(g);
        return g;
    };
    const struct {
        SingleGoods g;
        QString text;
        QuickField field;
    } cases[] = {
        {with([](SingleGoods& g) {
             g.spno.clear();
             g.header.spmodal.clear();
         }),
         QuickText::kNoSpno, QuickField::Spno},
        {with([](SingleGoods& g) {
             g.header.spmodal.clear();
             // A quantity of 0 is wrong too, but the empty style is reported first.
             g.sl = 0;
         }),
         QuickText::kNoModal, QuickField::Modal},
        {with([](SingleGoods& g) { g.header.spname.clear(); }), QuickText::kNoName, QuickField::Name},
        {with([](SingleGoods& g) { g.header.typeno.clear(); }), QuickText::kNoType, QuickField::Type},
        {with([](SingleGoods& g) { g.sl = 0.5; }), QuickText::kNoSl, QuickField::Sl},
    };
    for (const auto& c : cases) {
        const QuickCheck check = q.ValidateNormal(*dj, c.g);
        EXPECT_EQ(check.text, c.text);
        EXPECT_EQ(check.field, c.field) << c.text.toStdString();
    }
    EXPECT_FALSE(q.ValidateNormal(*dj, full).askZeroPrice);
    EXPECT_TRUE(q.ValidateNormal(*dj, with([](SingleGoods& g) { g.header.inprice = 0; })).askZeroPrice);
    dj->Cancel();
    // A browsed receipt is refused before any field of the entry.
    EXPECT_EQ(q.ValidateNormal(*dj, full).text, QuickText::kNotEditing);
}

}  // namespace
