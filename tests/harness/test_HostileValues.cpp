// Hostile values handed straight to the logic, past every page: numbers that are
// not finite, too large, with too many decimals or no number at all, and texts
// too long or holding control characters. Each entry point refuses them with a
// message before anything is written, or stores the text without its control
// characters; nothing is ever half-written.
#include "core/RecordSet.h"
#include "core/TextLimits.h"
#include "documents/Checkout.h"
#include "documents/DjDocument.h"
#include "documents/HeldBills.h"
#include "documents/QuickGoods.h"
#include "documents/RetailBill.h"
#include "masterdata/CategoryTypes.h"
#include "masterdata/GoodsStyle.h"
#include "masterdata/Members.h"
#include "masterdata/SizeGroups.h"
#include "stock/Qcye.h"
#include "system/Operators.h"
#include "system/Params.h"

#include "support/DjFixture.h"

#include <QVariant>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Doubles that are not finite: each case below expects NaN and both infinities to draw the "not a
// valid number" refusal, never the range refusal.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds one goods type '01' and one member 'M1' to the fixture's database; the style tests point
// their header's typeno at '01', and the points test checks M1's 154 points.
class HostileValues : public DjFixture {
protected:
    void SetUp() override
    {
        DjFixture::SetUp();
        conn().exec(u"insert into goodstype (typeno, typename) values ('01', '男装')"_s);
        // M1 starts at 154 points: each refused adjustment must leave exactly 154, and the
        // accepted one of 6 must give 160.
        conn().exec(u"insert into member (membercode, membername, hjscore) values ('M1', '张三', 154)"_s);
    }
    // Reads the first value of the query as an int; used to assert row counts, most often that a
    // refused call left a table at 0.
    int count(const QString& sql) { return conn().scalar(sql).toInt(); }
};

// ---------------------------------------------------------------- document lines

TEST_F(HostileValues, DocumentLinesAndNoteAreCheckedBeforeTheSave)
{
    // One hostile line value: the column it goes into, the value as a QVariant (a double or a
    // text), and the exact refusal the user must see.
    struct Case {
        const char* field;
        QVariant value;
        const char* refusal;
    };
    const QString qtyRange = u"数量超出范围，必须在-99999到99999之间"_s;
    // Texts such as "abc" and "1e3x" are not wholly a number; 100000.0 is one step past the 99999
    // bound; 1.00001 has five decimals where four are allowed; 10.005 has three where the amount
    // column allows two.
    const Case cases[] = {
        {"sl", kNaN, "数量不是有效的数值"},
        {"sl", kInf, "数量不是有效的数值"},
        {"sl", -kInf, "数量不是有效的数值"},
        {"sl", 1e15, "数量超出范围，必须在-99999到99999之间"},
        {"sl", 9.3e18, "数量超出范围，必须在-99999到99999之间"},
        {"sl", 100000.0, "数量超出范围，必须在-99999到99999之间"},
        {"sl", 1.00001, "数量最多只能有4位小数"},
        {"sl", u"abc"_s, "数量不是有效的数值"},
        {"price", u"abc"_s, "单价不是有效的数值"},
        {"price", kNaN, "单价不是有效的数值"},
        {"price", 1e300, "单价超出范围，必须在-9999999.99到9999999.99之间"},
        {"price", 12.34567, "单价最多只能有4位小数"},
        {"je", 1e300, "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {"je", 10.005, "金额最多只能有2位小数"},
        {"je", u"1e3x"_s, "金额不是有效的数值"},
    };
    // Every case runs once on a count document and once on a receipt, so the trace names which one
    // failed.
    for (const bool count : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(count ? "count " : "receipt ") + c.field + " " +
                         c.value.toString().toStdString());
            // A fresh document for each case, so notices and mode left by one case cannot carry
            // into the next.
            auto doc = count ? makeCount() : makeReceipt();
            // The snapshot is taken before the document is touched; the end of the case compares
            // the whole database to it.
            const QStringList before = snapshot();
            doc->Append();
            // The seller makes the master valid, so the only thing left to refuse is the hostile
            // field.
            doc->setMaster(u"sellerno"_s, u"S01"_s);
            // Posted through the line's checks: the post is refused.
            doc->AppendLine();
            doc->qryD.setValue(u"spno"_s, u"A01"_s);
            doc->qryD.setValue(QString::fromLatin1(c.field), c.value);
            // The line's own check throws Aborted on post, and its text is the first notice.
            EXPECT_THROW(doc->qryD.post(), Aborted);
            EXPECT_EQ(doc->notices().value(0).text, QString::fromUtf8(c.refusal));
            // Cancel drops the refused line and the notices are cleared, because the save below
            // must leave exactly one notice.
            doc->qryD.cancel();
            doc->clearNotices();

            // Filled past the line's checks: the save refuses before it writes.
            doc->FBusy = true;
            doc->AppendLine();
            doc->qryD.setValue(u"spno"_s, u"A01"_s);
            doc->qryD.setValue(QString::fromLatin1(c.field), c.value);
            doc->qryD.post();
            // Cleared before the save so it runs as in normal use.
            doc->FBusy = false;
            EXPECT_FALSE(doc->Save());
            // Exactly one notice, flagged true, with the title and the same refusal text the line
            // check gave.
            EXPECT_EQ(doc->notices(), (QList<DjNotice>{{true, u"提示"_s, QString::fromUtf8(c.refusal)}}));
            // The refused save is expected to leave FDjMode at 1.
            EXPECT_EQ(doc->FDjMode, 1);
            // Nothing written: the database matches the state before the document was opened.
            EXPECT_EQ(snapshot(), before);
        }
    }

    // The note: control characters dropped, a note too long refused.
    auto doc = makeReceipt();
    doc->Append();
    doc->setMaster(u"sellerno"_s, u"S01"_s);
    // One valid line of 2, so the note is the only thing that can be refused.
    doc->AddGoodsLine(u"A01"_s, 2);
    // 51 characters, one past the 50 in the refusal.
    doc->setMaster(u"mm"_s, QString(51, u'备'));
    const QStringList before = snapshot();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(doc->notices().value(0).text, u"摘要太长，最多 50 个字符"_s);
    EXPECT_EQ(snapshot(), before);
    // The _s literal keeps its full length, so the NUL is a character inside the text and not its
    // end; the NUL and the tab are both expected to be dropped.
    doc->setMaster(u"mm"_s, u"到货\u0000齐\t全"_s);
    // The same document saves after the refused save, so the refusal left it usable.
    ASSERT_TRUE(doc->Save());
    // A single djm row shows the refused save wrote nothing.
    EXPECT_EQ(rows(u"select mm from djm"_s), QStringList{u"到货齐全"_s});
}

// ---------------------------------------------------------------- retail bills

// A retail bill's lines filled past the line functions (as a recalled or
// returned bill fills them): neither holding nor saving the bill writes them.
// The payments' texts lose their control characters.
TEST_F(HostileValues, RetailBillsAreCheckedBeforeHoldingOrSaving)
{
    const struct {
        const char* field;
        QVariant value;
    } cases[] = {
        {"sl", 1e15},         {"sl", 100000.0}, {"sl", kNaN},      {"sl", u"abc"_s},  {"price", 1e300},
        {"price", kInf},      {"je", 1e300},    {"je", -kInf},     {"je", u"1e3x"_s}, {"price1", kNaN},
        {"zkd", kInf},
    };
    // Each case builds its own bill with one valid sale line of A01, then overwrites one field of
    // that line.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        RetailBill bill(conn());
        bill.NewDj();
        bill.AddLine({u"A01"_s, 1, 10, 1, 10, 10, RetailBill::kSale});
        // FBusy around the edit lets the hostile value into the line without the line's checks, as
        // the comment above the test describes.
        bill.FBusy = true;
        bill.qryD.edit();
        bill.qryD.setValue(QString::fromLatin1(c.field), c.value);
        bill.qryD.post();
        bill.FBusy = false;
        // Holding must throw Refused with the hold message; returning at all is a failure.
        try {
            HoldDj(bill);
            ADD_FAILURE() << "held";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), u"单据金额无效，不能挂单"_s);
        }
        // Saving with empty payments must throw too, with the save message rather than the hold
        // one.
        try {
            SaveRetailBill(bill, CheckoutPayments());
            ADD_FAILURE() << "saved";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), u"单据金额无效，不能保存"_s);
        }
        // The four tables summed: zero shows neither the hold nor the save wrote a master or a
        // line.
        EXPECT_EQ(count(u"select (select count(*) from djm3) + (select count(*) from djd3) + "
                        "(select count(*) from djm) + (select count(*) from djd)"_s),
                  0);
        // The refused calls leave the bill's one line in place.
        EXPECT_EQ(bill.qryD.recordCount(), 1);
    }
    // Within the limits the bill is held.
    RetailBill bill(conn());
    bill.NewDj();
    // Quantity 99999 sits on the upper bound; amount 999990 (99999 × 10) is inside the ±9999999.99
    // amount range.
    bill.AddLine({u"A01"_s, 99999, 10, 1, 10, 999990, RetailBill::kSale});
    // A successful hold returns a number above zero.
    EXPECT_GT(HoldDj(bill), 0);
    EXPECT_EQ(rows(u"select sl, je from djd3"_s), QStringList{u"99999|999990"_s});

    // The payments' texts are stored without their control characters.
    bill.AddLine({u"A01"_s, 1, 10, 1, 10, 10, RetailBill::kSale});
    CheckoutPayments pay;
    // The due and the one payment are both 10.
    pay.FDue = 10;
    // NUL, ESC and tab placed inside the payment code, name, card and note; the last text is
    // empty.
    pay.rows = {{u"CA\u0000SH"_s, u"现\u0000金"_s, 10, u"卡\u001b号"_s, u"\t备注"_s, QString()}};
    // Sums are recomputed from the rows before the save.
    pay.UpdateSums();
    SaveRetailBill(bill, pay);
    // All four texts stored stripped, the amount as 10.
    EXPECT_EQ(rows(u"select skno, skname, skje, skcode, mm from djsk"_s), QStringList{u"CASH|现金|10|卡号|备注"_s});
}

// ---------------------------------------------------------------- opening balances

TEST_F(HostileValues, OpeningBalancesHoldNumbersOnly)
{
    struct Case {
        const char* field;
        QVariant value;
        const char* refusal;
    };
    const Case cases[] = {
        {"qcsl", kNaN, "期初数量不是有效的数值"},
        {"qcsl", kInf, "期初数量不是有效的数值"},
        {"qcsl", -kInf, "期初数量不是有效的数值"},
        {"qcsl", 1e300, "期初数量超出范围，必须在-99999到99999之间"},
        {"qcsl", 100000.0, "期初数量超出范围，必须在-99999到99999之间"},
        {"qcsl", u"abc"_s, "期初数量不是有效的数值"},
        {"qcje", kInf, "期初金额不是有效的数值"},
        {"qcje", 10.005, "期初金额最多只能有2位小数"},
        {"qcje", u"abc"_s, "期初金额不是有效的数值"},
    };
    // One book is opened for all cases; each case appends and then cancels on the same query.
    QcyeBook book(conn());
    book.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        book.qry.append();
        // A valid code, so only the hostile field is refused.
        book.setCode(u"A01"_s);
        book.qry.setValue(QString::fromLatin1(c.field), c.value);
        try {
            book.qry.post();
            ADD_FAILURE() << "posted";
        } catch (const QcyeRefused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
            EXPECT_TRUE(r.errorIcon());
        }
        // Cancel removes the refused row so the next append starts clean and bala stays empty.
        book.qry.cancel();
        EXPECT_EQ(count(u"select count(*) from bala"_s), 0);
    }
    // Within the limits it is written, a number given as text as the number.
    book.qry.append();
    book.setCode(u"A01"_s);
    // The quantity given as the text "99999": typeof in the check shows it stored as a real
    // number, not as text.
    book.qry.setValue(u"qcsl"_s, u"99999"_s);
    book.qry.setValue(u"qcje"_s, 10.01);
    book.qry.post();
    EXPECT_EQ(rows(u"select qcsl, typeof(qcsl), qcje from bala"_s), QStringList{u"99999|real|10.01"_s});
}

// ---------------------------------------------------------------- points adjustment

TEST_F(HostileValues, PointsAdjustmentRefusesWhatIsNoPoints)
{
    struct Case {
        double score;
        QString note;
        const char* refusal;
    };
    // 0.00001 has five decimals; 9999999 is inside the range alone, but 154 + 9999999 = 10000153
    // is past 9999999.99, so the resulting total is refused; a 51-character note is one past 50.
    const Case cases[] = {
        {kNaN, QString(), "调整积分不是有效的数值"},
        {kInf, QString(), "调整积分不是有效的数值"},
        {-kInf, QString(), "调整积分不是有效的数值"},
        {1e300, QString(), "调整积分超出范围，必须在-9999999.99到9999999.99之间"},
        {0.00001, QString(), "调整积分最多只能有4位小数"},
        {9999999, QString(), "调整后的积分超出范围，必须在-9999999.99到9999999.99之间"},
        {1, QString(51, u'注'), "调整备注太长，最多 50 个字符"},
    };
    // Each case must leave M1 at 154 and no adjustment row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        try {
            AdjustPoints(conn(), u"M1"_s, c.note, c.score);
            ADD_FAILURE() << "booked";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }
        EXPECT_EQ(rows(u"select hjscore from member"_s), QStringList{u"154"_s});
        EXPECT_EQ(count(u"select count(*) from memberadjust"_s), 0);
    }
    // +6 turns 154 into 160, and the note loses its NUL.
    AdjustPoints(conn(), u"M1"_s, u"增加\u0000积分"_s, 6);
    EXPECT_EQ(rows(u"select hjscore from member"_s), QStringList{u"160"_s});
    EXPECT_EQ(rows(u"select adscore, admm from memberadjust"_s), QStringList{u"6|增加积分"_s});
}

// ---------------------------------------------------------------- goods styles

TEST_F(HostileValues, StyleHeadersOfBothWritersAreChecked)
{
    // A case names the change, applies it to a valid header, and gives the refusal both writers
    // must produce.
    struct Case {
        const char* name;
        std::function<void(GoodsStyleHeader&)> change;
        const char* refusal;
    };
    // A name of only a NUL and a style code of only tab, CR and LF are refused as empty, so
    // control characters are dropped before the empty check; names allow 60 characters and units
    // 10.
    const Case cases[] = {
        {"tag price NaN", [](GoodsStyleHeader& h) { h.markprice = kNaN; }, "吊牌价不是有效的数值"},
        {"purchase price inf", [](GoodsStyleHeader& h) { h.inprice = kInf; }, "进货单价不是有效的数值"},
        {"retail price 1e300", [](GoodsStyleHeader& h) { h.lsprice = 1e300; },
         "零售单价超出范围，必须在-9999999.99到9999999.99之间"},
        {"member price -inf", [](GoodsStyleHeader& h) { h.vipprice = -kInf; }, "会员单价不是有效的数值"},
        {"points NaN", [](GoodsStyleHeader& h) { h.score = kNaN; }, "单品积分不是有效的数值"},
        {"name too long", [](GoodsStyleHeader& h) { h.spname = QString(61, u'衣'); },
         "商品名称太长，最多 60 个字符"},
        {"name only a NUL", [](GoodsStyleHeader& h) { h.spname = QString(QChar(0)); }, "商品名称不能为空"},
        {"style only controls", [](GoodsStyleHeader& h) { h.spmodal = u"\t\r\n"_s; }, "款号不能为空"},
        {"unit too long", [](GoodsStyleHeader& h) { h.spdw = QString(11, u'件'); }, "单位太长，最多 10 个字符"},
    };
    // The valid header each case starts from: style K9, a name, type '01' from SetUp and a retail
    // price of 99.
    const auto good = [] {
        GoodsStyleHeader h;
        h.spmodal = u"K9"_s;
        h.spname = u"夹克"_s;
        h.typeno = u"01"_s;
        h.lsprice = 99;
        return h;
    };
    // A style of one goods item in colour 01, size M.
    const auto oneRow = [](GoodsStyle& style, const QString& spno) {
        // The rules are read before the single row is added to tmp.
        style.readRules();
        style.tmp.append();
        style.tmp.setValue(u"spno"_s, spno);
        style.tmp.setValue(u"colorno"_s, u"01"_s);
        style.tmp.setValue(u"sizeno"_s, u"M"_s);
        style.tmp.post();
    };
    // The same hostile header goes through both writers in each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsStyleHeader h = good();
        c.change(h);
        // Goods rows before the case; both writers must leave them unchanged.
        const QStringList before = rows(u"select spno, spname, lsprice from goods order by spno"_s);

        // The style dialog's save.
        GoodsStyle style(conn());
        oneRow(style, u"K901"_s);
        try {
            style.SaveStyle(h);
            ADD_FAILURE() << "saved";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }

        // The receipt's quick entry of one goods item.
        auto doc = makeReceipt();
        doc->Append();
        QuickGoods quick(conn());
        // One goods item K901 in colour 01, size M, quantity 1, carrying the hostile header.
        SingleGoods g;
        g.spno = u"K901"_s;
        g.colorno = u"01"_s;
        g.sizeno = u"M"_s;
        g.header = h;
        g.sl = 1;
        try {
            quick.SaveGoods2(*doc, g);
            ADD_FAILURE() << "saved";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }
        // No goods written by either writer, and no line added to the receipt.
        EXPECT_EQ(rows(u"select spno, spname, lsprice from goods order by spno"_s), before);
        EXPECT_EQ(doc->qryD.recordCount(), 0);
    }

    // Control characters inside the texts and codes are dropped.
    GoodsStyleHeader h = good();
    h.spname = u"夹\u0000克"_s;
    h.spmodal = u"K\u00019"_s;
    GoodsStyle style(conn());
    // The goods code K9, unit separator, 01 is stored as K901.
    oneRow(style, u"K9\u001f01"_s);
    style.SaveStyle(h);
    EXPECT_EQ(rows(u"select spno, spmodal, spname from goods where spno = 'K901'"_s),
              QStringList{u"K901|K9|夹克"_s});
}

// ---------------------------------------------------------------- operators

TEST_F(HostileValues, OperatorsHeldToTheLogInsLengths)
{
    struct Case {
        QString code;
        QString name;
        QString pwd;
        const char* refusal;  // empty: stored as code and name without control characters
    };
    // Codes and names allow 50 characters and passwords 18, tried one past and far past; a name of
    // only a NUL asks for a name; the last two cases are accepted, one with a code exactly 50
    // long.
    const Case cases[] = {
        {QString(51, u'9'), u"甲"_s, QString(), "操作员编码太长，最多 50 个字符"},
        {QString(5000, u'9'), u"甲"_s, QString(), "操作员编码太长，最多 50 个字符"},
        {u"91"_s, QString(51, u'甲'), QString(), "操作员名称太长，最多 50 个字符"},
        {u"92"_s, QString(5000, u'甲'), QString(), "操作员名称太长，最多 50 个字符"},
        {u"93"_s, QString(QChar(0)), QString(), "请输入操作员名称"},
        {u"94"_s, u"乙"_s, QString(19, u'x'), "密码太长，最多 18 个字符"},
        {u"9\u00005"_s, u"丙\u0000丁"_s, QString(18, u'x'), ""},
        {QString(50, u'8'), QString(49, u'戊') + QChar(0x1b), QString(), ""},
    };
    // The operator count before the case; a refusal must leave it unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.left(8).toStdString());
        const int before = count(u"select count(*) from operator"_s);
        // A non-empty refusal marks a case that must be refused.
        if (*c.refusal != '\0') {
            try {
                AddOperator(conn(), c.code, c.name, c.pwd, c.pwd);
                ADD_FAILURE() << "added";
            } catch (const Refused& r) {
                EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
            }
            EXPECT_EQ(count(u"select count(*) from operator"_s), before);
            continue;
        }
        // An accepted case is looked up by its stripped code and must carry its stripped name.
        AddOperator(conn(), c.code, c.name, c.pwd, c.pwd);
        EXPECT_EQ(conn()
                      .scalar(u"select opername from operator where operno = :c"_s,
                              {{u":c"_s, withoutControlCharacters(c.code)}})
                      .toString(),
                  withoutControlCharacters(c.name));
    }
    // A password longer than the log-in takes cannot be set either.
    try {
        // The same 18-character limit holds when a password is changed, tried with 19 characters.
        ChangeOwnPassword(conn(), u"001"_s, QString(), QString(19, u'x'), QString(19, u'x'));
        ADD_FAILURE() << "changed";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), u"密码太长，最多 18 个字符"_s);
    }
}

// ---------------------------------------------------------------- categories and the shop's name

TEST_F(HostileValues, CategoriesAndTheShopsNameHoldNoControlCharacters)
{
    struct Case {
        QString code;
        QString name;
        const char* refusal;  // empty: stored without control characters
    };
    // Codes allow 20 characters and names 50; a code of only a NUL and a name of only tab, CR and
    // LF count as empty; the last case is accepted with its code stored as 04.
    const Case cases[] = {
        {QString(21, u'1'), u"男装"_s, "编码太长，最多 20 个字符"},
        {u"02"_s, QString(51, u'装'), "名称太长，最多 50 个字符"},
        {QString(QChar(0)), u"男装"_s, "编码不能为空"},
        {u"03"_s, u"\t\r\n"_s, "名称不能为空"},
        {u"0\u00014"_s, u"童\u0000装"_s, ""},
    };
    // Goods and seller categories run the same cases; only the table checked differs.
    for (const CategoryKind kind : {CategoryKind::Goods, CategoryKind::Seller}) {
        const QString table = kind == CategoryKind::Goods ? u"goodstype"_s : u"sellertype"_s;
        for (const Case& c : cases) {
            SCOPED_TRACE(table.toStdString() + " " + c.code.toStdString());
            // The table's rows before the case, compared again after a refusal.
            const QStringList before = rows(u"select typeno, typename from "_s + table + u" order by typeno"_s);
            if (*c.refusal != '\0') {
                try {
                    InsertCategory(conn(), kind, c.code, c.name, 0);
                    ADD_FAILURE() << "inserted";
                } catch (const Refused& r) {
                    EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
                }
                EXPECT_EQ(rows(u"select typeno, typename from "_s + table + u" order by typeno"_s), before);
                continue;
            }
            InsertCategory(conn(), kind, c.code, c.name, 0);
            // The update's BEL is dropped as well, so the row reads 04 and the bare name.
            UpdateCategory(conn(), kind, c.code, u"童装\u0007"_s, 0);
            EXPECT_EQ(rows(u"select typeno, typename from "_s + table + u" where typeno = '04'"_s),
                      QStringList{u"04|童装"_s});
        }
    }

    ParamsData d = LoadParams(conn());
    // The shop's name with a NUL inside and ESC at the end is stored stripped.
    d.dw = u"华联\u0000服饰\u001b"_s;
    SaveParams(conn(), d);
    EXPECT_EQ(rows(u"select pvalue from params where pcode = 'DW'"_s), QStringList{u"华联服饰"_s});
}

// ---------------------------------------------------------------- size groups

TEST_F(HostileValues, SizeGroupsHoldSizeCodesOnly)
{
    const struct {
        QStringList codes;
        const char* refusal;  // empty: stored without control characters
    } cases[] = {
        {{u"S"_s, QString(21, u'L')}, "尺码编码太长，最多 20 个字符"},
        {{QString(5000, u'M')}, "尺码编码太长，最多 20 个字符"},
        {{u"S\u0000"_s, u"\u001bM"_s}, ""},
    };
    // An existing group, so the set path has a row to overwrite.
    const int group = AddSizeGroup(conn(), {u"XL"_s});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.join(u' ').left(30).toStdString());
        const QStringList before = rows(u"select * from sizegroup order by pid"_s);
        // Each case goes through both adding a group and setting the existing one.
        for (const bool add : {true, false}) {
            if (*c.refusal != '\0') {
                try {
                    if (add) {
                        AddSizeGroup(conn(), c.codes);
                    } else {
                        SetSizeGroup(conn(), group, c.codes);
                    }
                    ADD_FAILURE() << "stored";
                } catch (const Refused& r) {
                    EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
                }
                // The whole table, the XL group included, is unchanged after a refusal.
                EXPECT_EQ(rows(u"select * from sizegroup order by pid"_s), before);
                continue;
            }
            int pid = group;
            if (add) {
                pid = AddSizeGroup(conn(), c.codes);
            } else {
                SetSizeGroup(conn(), group, c.codes);
            }
            // Each code goes into its own column in order, S in f1 and M in f2, with f3 empty; on
            // the set path this replaces the XL that was in f1.
            EXPECT_EQ(rows(u"select f1, f2, f3 from sizegroup where pid = %1"_s.arg(pid)), QStringList{u"S|M|"_s});
        }
    }
}

// ---------------------------------------------------------------- parameters

// The font size and the code widths are whole numbers of the digits the form's
// boxes take: a width of two thousand million made every automatic code that
// many characters long.
TEST_F(HostileValues, ParametersHoldWhatTheFormsBoxesTake)
{
    const struct {
        const char* name;
        std::function<void(ParamsData&)> change;
        const char* refusal;
    } cases[] = {
        {"size not a number", [](ParamsData& d) { d.size = u"abc"_s; }, "字号不是有效的数值"},
        {"size with a line of its own", [](ParamsData& d) { d.size = u"9\r\n[Print]"_s; }, "字号不是有效的数值"},
        {"size of four digits", [](ParamsData& d) { d.size = u"1000"_s; }, "字号超出范围，必须在0到999之间"},
        {"code width huge", [](ParamsData& d) { d.spno.width = u"2000000000"_s; },
         "商品编码宽度超出范围，必须在0到99之间"},
        {"barcode width negative", [](ParamsData& d) { d.barcode.width = u"-5"_s; }, "商品条码宽度不是有效的数值"},
        {"barcode width with an exponent", [](ParamsData& d) { d.barcode.width = u"1e3"_s; },
         "商品条码宽度不是有效的数值"},
    };
    // Everything a save could change: the codes2 rows, the shop's name and the loaded font size; a
    // refused save must leave all of it as it was.
    const auto stored = [this] {
        return rows(u"select codeno, codetype, codewidth, f1, f2, f3 from codes2 order by codeno"_s) +
               rows(u"select pvalue from params where pcode = 'DW'"_s) + QStringList{LoadParams(conn()).size};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = stored();
        ParamsData d = LoadParams(conn());
        // Valid changes are made too, so a half-written save would show as a changed name or code
        // row.
        d.dw = u"新店名"_s;
        d.spno.codetype = 2;
        c.change(d);
        try {
            SaveParams(conn(), d);
            ADD_FAILURE() << "saved";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }
        EXPECT_EQ(stored(), before);
    }
    // Within them it is saved; a literal part loses its control characters.
    ParamsData d = LoadParams(conn());
    d.size = u"12"_s;
    d.spno.codetype = 2;
    // A width of 99 sits on the upper bound.
    d.spno.width = u"99"_s;
    d.barcode.codetype = 0;
    d.barcode.width = QString();
    // An empty barcode width is expected back as 6, and the literal part stored as AB.
    d.barcode.parts[0] = u"A\u0000B\u001f"_s;
    SaveParams(conn(), d);
    EXPECT_EQ(LoadParams(conn()).size, u"12"_s);
    EXPECT_EQ(rows(u"select codeno, codetype, codewidth, f1 from codes2 order by codeno"_s),
              (QStringList{u"BARCODE|0|6|AB"_s, u"SPNO|2|99|"_s}));
}

// ---------------------------------------------------------------- record set writes

// Every master-data form writes through a record set: whatever filled the row,
// a number column takes a finite number and a text no control characters.
TEST_F(HostileValues, RecordSetWritesOnlyNumbersIntoNumberColumns)
{
    // Not-finite doubles, a word, and "1,5" with a comma are each expected to be refused as
    // invalid numbers.
    const QVariant values[] = {kNaN, kInf, -kInf, u"abc"_s, u"1,5"_s};
    RecordSet rs(&conn());
    rs.setSql(u"select * from membertype order by typeno"_s);
    rs.setUpdateTable(u"membertype"_s, {u"typeno"_s});
    // Write-through makes post write the row at once, which is why a refused post must leave the
    // table at 0 rows.
    rs.setWriteThrough(true);
    rs.open();
    for (const QVariant& v : values) {
        SCOPED_TRACE(v.toString().toStdString());
        rs.append();
        rs.setValue(u"typeno"_s, u"T1"_s);
        rs.setValue(u"typename"_s, u"金卡"_s);
        rs.setValue(u"zkd"_s, v);
        try {
            rs.post();
            ADD_FAILURE() << "written";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), u"要保存的数据中有无效的数值，未保存"_s);
        }
        // Cancel drops the refused row before the next value is tried.
        rs.cancel();
        EXPECT_EQ(count(u"select count(*) from membertype"_s), 0);
    }
    rs.append();
    rs.setValue(u"typeno"_s, u"T1"_s);
    rs.setValue(u"typename"_s, u"金\u0000卡\u007f"_s);
    // Spaces around the number are accepted: it is stored as the real 0.95, and the name loses its
    // NUL and DEL.
    rs.setValue(u"zkd"_s, u" 0.95 "_s);
    rs.post();
    EXPECT_EQ(rows(u"select typename, zkd, typeof(zkd) from membertype"_s), QStringList{u"金卡|0.95|real"_s});
}

// A number a page types into a column is held to the page's limits by the
// record set too, whoever filled the row: a discount rate of 1e-320 earned a
// bill infinite points.
TEST_F(HostileValues, RecordSetHoldsTypedNumbersToThePagesLimits)
{
    const struct {
        const char* table;
        const char* key;
        const char* field;
        QVariant value;
        const char* refusal;  // empty: stored as `stored`
        const char* stored;
    } cases[] = {
        {"member", "membercode", "qcscore", 1e300, "初始积分超出范围，必须在-9999999.99到9999999.99之间", ""},
        {"member", "membercode", "qcscore", 0.00001, "初始积分最多只能有4位小数", ""},
        {"member", "membercode", "qcscore", u"-9999999.99"_s, "", "-9999999.99"},
        {"membertype", "typeno", "jfrate", -1e10, "消费积分超出范围，必须在-9999999.99到9999999.99之间", ""},
        {"membertype", "typeno", "jfrate", 1e-320, "", "0"},
        {"membertype", "typeno", "jfrate", 0.1 + 0.2, "", "0.3"},
        {"membertype", "typeno", "zkd", 100000.0, "商品折扣超出范围，必须在-99999到99999之间", ""},
        {"membertype", "typeno", "zkd", 0.8765, "", "0.8765"},
        {"sktype", "skno", "xh", 1e300, "排序号超出范围，必须在-99999到99999之间", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " " + c.value.toString().toStdString());
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        // Several cases share a table and accepted ones leave their H1 row behind, so each case
        // first deletes it.
        conn().exec(u"delete from "_s + table + u" where "_s + key + u" = 'H1'"_s);
        RecordSet rs(&conn());
        rs.setSql(u"select * from "_s + table);
        rs.setUpdateTable(table, {key});
        rs.setWriteThrough(true);
        rs.open();
        rs.append();
        rs.setValue(key, u"H1"_s);
        rs.setValue(QString::fromLatin1(c.field), c.value);
        // Counts the H1 row, to show that a refused post wrote nothing.
        const QString stored = u"select count(*) from "_s + table + u" where "_s + key + u" = 'H1'"_s;
        if (*c.refusal == '\0') {
            rs.post();
            EXPECT_EQ(rows(u"select %1 from %2 where %3 = 'H1'"_s.arg(QString::fromLatin1(c.field), table, key)),
                      QStringList{QString::fromLatin1(c.stored)});
            continue;
        }
        try {
            rs.post();
            ADD_FAILURE() << "written";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.refusal));
        }
        rs.cancel();
        EXPECT_EQ(count(stored), 0);
    }
    // A change of a stored row is held to them as well.
    RecordSet rs(&conn());
    rs.setSql(u"select * from member where membercode = 'M1'"_s);
    rs.setUpdateTable(u"member"_s, {u"membercode"_s});
    rs.setWriteThrough(true);
    rs.open();
    rs.edit();
    rs.setValue(u"qcscore"_s, 1e300);
    EXPECT_THROW(rs.post(), Refused);
    rs.cancel();
    // M1's qcscore, never set by SetUp, stays empty after the refused edit.
    EXPECT_EQ(rows(u"select qcscore from member where membercode = 'M1'"_s), QStringList{QString()});
}

}  // namespace
