/*
 * Drives the line functions of a retail bill (discount, quantity, allowance, price, gift and
 * return) on seeded lines. For each line it checks the kind, quantity, list price price1, rate
 * zkd, price and amount je, and it also checks the master total hjje. Each table case opens a
 * fresh bill with NewDj, enters its lines through seed, moves to its current line, runs its act
 * and compares every line with expectLines. The refusal tests catch Refused and check its text.
 * They also check that qryD is back in Browse on the same record, and often that a text snapshot
 * of all values is unchanged.
 */
#include "documents/RetailBill.h"
#include "documents/ui/LineFunctions.h"

#include "core/DbError.h"

#include "support/Fixtures.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// These are compared with the opertype field and with RetailBill::kGift and kReturn. seed calls
// SetGift or SetReturn only when a seed's kind equals one of those two, so S lines stay as
// AddGoods made them.
const char* const S = "销售";
const char* const G = "赠送";
const char* const R = "退货";

// A line to enter before the function runs: the goods, then its quantity, a
// single-line discount, a price of its own, and last the line kind.
struct Seed {
    const char* spno;
    // seed skips a quantity or rate of 1, so only other values call SetQuantity or SetDiscount.
    double sl = 1;
    double zkd = 1;
    // Any value of 0 or more is passed to SetPrice after the discount. For example, A01 listed at
    // 100 and priced at 120 comes out at a rate of 1.2, which the discount-on-discount case takes
    // on to 1.08.
    double price = -1;  // -1: the price the discount gives
    const char* kind = S;
};

struct Line {
    const char* kind;
    // Expected values of one row, in the order expectLines reads them. price1 is the goods' list
    // price, 100 for A01 and 50 for B01.
    double sl, price1, zkd, price, je;
};

struct LineCase {
    const char* name;
    std::vector<Seed> seed;
    // A row index passed to moveTo, counted from 0 in the order seed added the lines.
    int current;  // the line made current before act
    std::function<void(RetailBill&)> act;
    std::vector<Line> want;
    // Expected master total hjje after the act.
    double hjje;
};

class LineFunctionsTest : public LoggedInTest {
protected:
    // List prices chosen for the cases: 3 x C01 at 33.33 make 99.99, Z01 lists at 0 for the price1
    // 0 cases, and D01 + E01 - F01 cancel out only approximately in binary.
    void SetUp() override
    {
        LoggedInTest::SetUp();
        conn().exec(
            QStringLiteral("insert into goods (spno, spname, lsprice, vipprice, xsprice, score) values "
                           "('A01', '衬衫', 100, 90, 80, 0), ('B01', '长裤', 50, 45, 40, 0), "
                           "('C01', '袜子', 33.33, 30, 20, 0), ('Z01', '样品', 0, 0, 0, 0), "
                           "('D01', '手帕', 10.10, 10, 10, 0), ('E01', '围巾', 20.20, 20, 20, 0), "
                           "('F01', '帽子', 30.30, 30, 30, 0)"));
        bill = std::make_unique<RetailBill>(conn());
        // Opens a bill so the first AddGoods has somewhere to go; run opens another for each case.
        bill->NewDj();
    }

    void seed(const std::vector<Seed>& lines)
    {
        // Steps go quantity, discount, price, then kind. A price set after the discount overrides
        // its rate, and a return takes the quantity already entered and shows it negative, as
        // {"A01", 2, 1, -1, R} coming out at -2 shows.
        for (const Seed& s : lines) {
            bill->AddGoods(QString::fromLatin1(s.spno));
            if (s.sl != 1) {
                // Kind 1 acts on the current line, which the expected rows show is the line
                // AddGoods just added.
                bill->SetQuantity(1, s.sl);
            }
            if (s.zkd != 1) {
                bill->SetDiscount(1, s.zkd);
            }
            if (s.price >= 0) {
                bill->SetPrice(s.price);
            }
            if (QString::fromUtf8(s.kind) == RetailBill::kGift) {
                bill->SetGift();
            } else if (QString::fromUtf8(s.kind) == RetailBill::kReturn) {
                bill->SetReturn();
            }
        }
    }

    double at(int row, const char* field) const
    {
        return bill->qryD.valueAt(row, QString::fromLatin1(field)).toDouble();
    }

    void expectLines(const std::vector<Line>& want, double hjje)
    {
        // ASSERT leaves this helper on a count mismatch, so no row past the end of qryD is read.
        ASSERT_EQ(bill->qryD.recordCount(), static_cast<int>(want.size()));
        for (int row = 0; row < static_cast<int>(want.size()); ++row) {
            const Line& w = want[row];
            SCOPED_TRACE(row);
            EXPECT_EQ(bill->qryD.valueAt(row, QStringLiteral("opertype")).toString(),
                      QString::fromUtf8(w.kind));
            EXPECT_DOUBLE_EQ(at(row, "sl"), w.sl);
            EXPECT_DOUBLE_EQ(at(row, "price1"), w.price1);
            EXPECT_DOUBLE_EQ(at(row, "zkd"), w.zkd);
            EXPECT_DOUBLE_EQ(at(row, "price"), w.price);
            EXPECT_DOUBLE_EQ(at(row, "je"), w.je);
            // A zero shows as "0", never "-0".
            EXPECT_FALSE(at(row, "sl") == 0 && std::signbit(at(row, "sl")));
            EXPECT_FALSE(at(row, "je") == 0 && std::signbit(at(row, "je")));
        }
        // For kWithGift this is 100 + 2 x 50 = 200; the gift's amount of 0 adds nothing.
        EXPECT_DOUBLE_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), hjje);
    }

    // The act is refused with that text, and the current line is still the
    // one it was, not being edited.
    void expectRefused(const std::function<void(RetailBill&)>& act, const char* refusal, int current)
    {
        // Only Refused is caught; any other exception leaves the helper. ADD_FAILURE does not stop
        // the helper, so the state checks below still run when the act is accepted.
        try {
            act(*bill);
            ADD_FAILURE() << "accepted";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(refusal));
        }
        // Browse means no edit is left open on the line after the refusal.
        EXPECT_EQ(bill->qryD.state(), RecordSet::State::Browse);
        EXPECT_EQ(bill->qryD.recNo(), current) << "the current line stays where it was";
    }

    void run(const std::vector<LineCase>& cases)
    {
        for (const LineCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A new bill per case, so no case sees lines left by the one before.
            bill->NewDj();
            seed(c.seed);
            bill->qryD.moveTo(c.current);
            c.act(*bill);
            expectLines(c.want, c.hjje);
        }
    }

    std::unique_ptr<RetailBill> bill;
};

// Two sold lines and a gift: the gift must stay free through the functions that
// work on every line.
const std::vector<Seed> kWithGift = {{"A01"}, {"B01", 2}, {"C01", 1, 1, -1, G}};

// Kinds 1 and 3 act on the current line, and 2 and 4 act on every line. Kinds 1 and 2 set the
// rate, while 3 and 4 multiply it into the rate the line already has. A rate of 0 makes a sold
// line free, and kind 1 on a gift line gives it a price while it stays a gift.
TEST_F(LineFunctionsTest, Discount)
{
    run({
        {"单项折扣 0.9",
         kWithGift,
         0,
         [](RetailBill& b) { b.SetDiscount(1, 0.9); },
         {{S, 1, 100, 0.9, 90, 90}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}},
         190},
        {"单项折扣 0.9 then 单项折上折 0.9",
         kWithGift,
         0,
         [](RetailBill& b) {
             b.SetDiscount(1, 0.9);
             // Discount on discount: 0.9 x 0.9 = 0.81, giving a price of 81 on a list price of
             // 100.
             b.SetDiscount(3, 0.9);
         },
         {{S, 1, 100, 0.81, 81, 81}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}},
         181},
        {"单项折扣 0 gives the line away",
         kWithGift,
         0,
         [](RetailBill& b) { b.SetDiscount(1, 0); },
         {{S, 1, 100, 0, 0, 0}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}},
         100},
        {"全部折扣 0.8 leaves the gift free",
         kWithGift,
         1,
         [](RetailBill& b) { b.SetDiscount(2, 0.8); },
         {{S, 1, 100, 0.8, 80, 80}, {S, 2, 50, 0.8, 40, 80}, {G, 1, 33.33, 0.8, 0, 0}},
         160},
        {"全部折上折 0.9 twice",
         kWithGift,
         1,
         [](RetailBill& b) {
             b.SetDiscount(4, 0.9);
             // The second pass makes 0.9 x 0.9 = 0.81 on every line: B01 at 50 x 0.81 = 40.5 for 2
             // pieces makes 81, so the total is 81 + 81 = 162 and the gift stays at 0.
             b.SetDiscount(4, 0.9);
         },
         {{S, 1, 100, 0.81, 81, 81}, {S, 2, 50, 0.81, 40.5, 81}, {G, 1, 33.33, 0.81, 0, 0}},
         162},
        {"全部折扣 1 removes every discount, the gift stays free",
         {{"A01", 1, 0.5}, {"B01", 2, 0.7}, {"C01", 1, 1, -1, G}},
         2,
         [](RetailBill& b) { b.SetDiscount(2, 1); },
         {{S, 1, 100, 1, 100, 100}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}},
         200},
        {"单项折扣 on a return line",
         {{"A01", 2, 1, -1, R}},
         0,
         [](RetailBill& b) { b.SetDiscount(1, 0.5); },
         {{R, -2, 100, 0.5, 50, -100}},
         -100},
        // A line repriced above its list price has a rate above 1: discount on
        // discount takes it from there.
        {"单项折上折 on a line above its list price",
         {{"A01", 1, 1, 120}, {"B01"}},
         0,
         [](RetailBill& b) { b.SetDiscount(3, 0.9); },
         {{S, 1, 100, 1.08, 108, 108}, {S, 1, 50, 1, 50, 50}},
         158},
        {"全部折上折 with a line above its list price",
         {{"A01", 1, 1, 120}, {"B01", 2}, {"C01", 1, 1, -1, G}},
         1,
         [](RetailBill& b) { b.SetDiscount(4, 0.5); },
         {{S, 1, 100, 0.6, 60, 60}, {S, 2, 50, 0.5, 25, 50}, {G, 1, 33.33, 0.5, 0, 0}},
         110},
        // The operator's own choice on the one line: the gift gets a price and stays a gift.
        {"单项折扣 on a gift line",
         kWithGift,
         2,
         [](RetailBill& b) { b.SetDiscount(1, 1); },
         {{S, 1, 100, 1, 100, 100}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 33.33, 33.33}},
         233.33},
    });
}

// Kind 1 sets the current line's quantity and kind 2 sets every line's; kinds 3 and 4 multiply
// them. A return line keeps its sign, so 3 entered there gives -3. For example, B01 at 3 pieces
// times 0.3333 makes 0.9999, stored as 1 for an amount of 50.
TEST_F(LineFunctionsTest, Quantity)
{
    // One sold line, one return line and one gift line, so the starting total is 100 - 50 + 0 =
    // 50.
    const std::vector<Seed> lines = {{"A01"}, {"B01", 1, 1, -1, R}, {"C01", 1, 1, -1, G}};
    run({
        {"单项数量 0 makes the amount 0",
         lines,
         0,
         [](RetailBill& b) { b.SetQuantity(1, 0); },
         {{S, 0, 100, 1, 100, 0}, {R, -1, 50, 1, 50, -50}, {G, 1, 33.33, 1, 0, 0}},
         -50},
        {"单项数量 3 on a return line stays negative",
         lines,
         1,
         [](RetailBill& b) { b.SetQuantity(1, 3); },
         {{S, 1, 100, 1, 100, 100}, {R, -3, 50, 1, 50, -150}, {G, 1, 33.33, 1, 0, 0}},
         -50},
        {"单项数量 0 on a return line",
         lines,
         1,
         [](RetailBill& b) { b.SetQuantity(1, 0); },
         {{S, 1, 100, 1, 100, 100}, {R, 0, 50, 1, 50, 0}, {G, 1, 33.33, 1, 0, 0}},
         100},
        {"全部数量 2",
         lines,
         2,
         [](RetailBill& b) { b.SetQuantity(2, 2); },
         {{S, 2, 100, 1, 100, 200}, {R, -2, 50, 1, 50, -100}, {G, 2, 33.33, 1, 0, 0}},
         100},
        {"单项倍数 1.5",
         lines,
         0,
         [](RetailBill& b) { b.SetQuantity(3, 1.5); },
         {{S, 1.5, 100, 1, 100, 150}, {R, -1, 50, 1, 50, -50}, {G, 1, 33.33, 1, 0, 0}},
         100},
        {"单项倍数 on a return line",
         lines,
         1,
         [](RetailBill& b) { b.SetQuantity(3, 2); },
         {{S, 1, 100, 1, 100, 100}, {R, -2, 50, 1, 50, -100}, {G, 1, 33.33, 1, 0, 0}},
         0},
        {"全部倍数 3",
         lines,
         0,
         [](RetailBill& b) { b.SetQuantity(4, 3); },
         {{S, 3, 100, 1, 100, 300}, {R, -3, 50, 1, 50, -150}, {G, 3, 33.33, 1, 0, 0}},
         150},
        {"单项倍数 rounds the quantity",
         {{"B01", 3}},
         0,
         [](RetailBill& b) { b.SetQuantity(3, 0.3333); },
         {{S, 1, 50, 1, 50, 50}},
         50},
    });
}

// The cases show how the price is derived. Kind 1 takes the allowance off the current line's
// amount and divides the rest by the quantity. Kind 2 takes it off the total of the sold and
// returned lines and divides the rest by their list amount, putting one rate on each line. For
// example, A01 at 0.5 (50) plus B01 (50) make 100 against a list amount of 150, and (100 - 10) /
// 150 = 0.6, so the prices become 60 and 30.
TEST_F(LineFunctionsTest, Allowance)
{
    run({
        // 89.99 / 3 = 29.9966...: the amount taken off is 9.99, not 10.
        {"单项优惠 10 on 3 x 33.33",
         {{"C01", 3}},
         0,
         [](RetailBill& b) { b.SetAllowance(1, 10); },
         {{S, 3, 33.33, 0.9, 30, 90}},
         90},
        {"单项优惠 on quantity 0 keeps the price",
         {{"A01", 0, 1, 77.77}},
         0,
         [](RetailBill& b) { b.SetAllowance(1, 0); },
         {{S, 0, 100, 0.78, 77.77, 0}},
         0},
        {"单项优惠 on price1 0 keeps the rate",
         {{"Z01", 2, 0.8, 5}},
         0,
         [](RetailBill& b) { b.SetAllowance(1, 1); },
         {{S, 2, 0, 0.8, 4.5, 9}},
         9},
        {"合计优惠 20 leaves the gift free and out of the list amount",
         kWithGift,
         0,
         [](RetailBill& b) { b.SetAllowance(2, 20); },
         {{S, 1, 100, 0.9, 90, 90}, {S, 2, 50, 0.9, 45, 90}, {G, 1, 33.33, 1, 0, 0}},
         180},
        {"合计优惠 equal to the total",
         kWithGift,
         0,
         [](RetailBill& b) { b.SetAllowance(2, 200); },
         {{S, 1, 100, 0, 0, 0}, {S, 2, 50, 0, 0, 0}, {G, 1, 33.33, 1, 0, 0}},
         0},
        {"合计优惠 puts one rate on every line",
         {{"A01", 1, 0.5}, {"B01"}},
         0,
         [](RetailBill& b) { b.SetAllowance(2, 10); },
         {{S, 1, 100, 0.6, 60, 60}, {S, 1, 50, 0.6, 30, 30}},
         90},
        // 10.10 + 20.20 - 30.30 is not exactly 0 in binary; it must not be divided by.
        {"合计优惠 on list amounts that cancel out",
         {{"D01"}, {"E01"}, {"F01", 1, 1, 20, R}},
         0,
         [](RetailBill& b) { b.SetAllowance(2, 0); },
         {{S, 1, 10.10, 0, 0, 0}, {S, 1, 20.20, 0, 0, 0}, {R, -1, 30.30, 0, 0, 0}},
         0},
    });
}

// Both the current-line kind and the total kind refuse a negative allowance with one text.
TEST_F(LineFunctionsTest, NegativeAllowanceIsRefusedAndChangesNothing)
{
    seed(kWithGift);
    for (int kind : {1, 2}) {
        // Row 0 is made current again before each kind, so kind 1 always meets A01.
        bill->qryD.moveTo(0);
        try {
            bill->SetAllowance(kind, -5);
            ADD_FAILURE() << "kind " << kind << " accepted a negative allowance";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QStringLiteral("优惠金额不能小于0"));
        }
        expectLines({{S, 1, 100, 1, 100, 100}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}}, 200);
    }
}

// Values out of range, not finite, or making a line out of range are refused
// before anything changes: the lines and the total stay as they were.
TEST_F(LineFunctionsTest, RefusedValuesLeaveTheBillAsItWas)
{
    // NaN and infinities must be refused by a text, not turned into amounts.
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* name;
        std::function<void(RetailBill&)> act;
        const char* refusal;
    };
    // Quantity kinds 1 and 2 refuse with a different text from multiple kinds 3 and 4, as the
    // expected texts show.
    const Case cases[] = {
        {"quantity NaN", [&](RetailBill& b) { b.SetQuantity(1, nan); }, "数量值不是有效的数值"},
        {"quantity of all lines infinite", [&](RetailBill& b) { b.SetQuantity(2, inf); }, "数量值不是有效的数值"},
        {"a scanned barcode as quantity", [](RetailBill& b) { b.SetQuantity(1, 692100100002); },
         "数量值超出范围，必须在-99999到99999之间"},
        {"a multiple out of range on the second line", [](RetailBill& b) { b.SetQuantity(4, 50000); },
         "数量超出范围，必须在-99999到99999之间"},
        {"multiple NaN", [&](RetailBill& b) { b.SetQuantity(3, nan); }, "数量不是有效的数值"},
        {"price NaN", [&](RetailBill& b) { b.SetPrice(nan); }, "价格不是有效的数值"},
        {"price past the limit", [](RetailBill& b) { b.SetPrice(10000000); },
         "价格超出范围，必须在-9999999.99到9999999.99之间"},
        {"price with a third decimal", [](RetailBill& b) { b.SetPrice(12.345); }, "价格最多只能有2位小数"},
        {"discount NaN", [&](RetailBill& b) { b.SetDiscount(1, nan); }, "折扣值必须在0-1之间"},
        {"discount of all lines infinite", [&](RetailBill& b) { b.SetDiscount(4, inf); },
         "折扣值必须在0-1之间"},
        {"allowance NaN", [&](RetailBill& b) { b.SetAllowance(1, nan); }, "优惠金额不是有效的数值"},
        {"allowance on the total infinite", [&](RetailBill& b) { b.SetAllowance(2, -inf); },
         "优惠金额不是有效的数值"},
    };
    // Seeded once: each refused case must leave the same three lines for the next case.
    seed(kWithGift);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bill->qryD.moveTo(0);
        expectRefused(c.act, c.refusal, 0);
        expectLines({{S, 1, 100, 1, 100, 100}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 1, 0, 0}}, 200);
    }
}

// A quantity, price or allowance that would make a line's price or amount more
// than the bill can hold is refused like a discount is: before any line changes,
// the current line staying where it was.
TEST_F(LineFunctionsTest, LinesTheBillCannotHoldAreRefused)
{
    // H01 at 9,999.99 makes a return that almost cancels a list amount of 10,000.
    conn().exec(QStringLiteral("insert into goods (spno, spname, lsprice) values ('H01', '大衣', 9999.99)"));
    const char* const amount = "金额超出范围，必须在-9999999.99到9999999.99之间";
    const char* const price = "单价超出范围，必须在-9999999.99到9999999.99之间";
    // Worked numbers: 99999 x 120 = 11,999,880; 50000 x 300 = 15,000,000; 9,999,999.99 x 2 pieces
    // = 19,999,999.98. All are past 9,999,999.99, so the amount text is expected. Both allowance
    // cases end in the price text instead.
    const struct {
        const char* name;
        std::vector<Seed> lines;
        int current;
        std::function<void(RetailBill&)> act;
        const char* refusal;
    } cases[] = {
        {"单项数量 at 120 a piece", {{"B01"}, {"A01", 1, 1, 120}}, 1,
         [](RetailBill& b) { b.SetQuantity(1, 99999); }, amount},
        {"全部数量 with one line at 120", {{"A01", 1, 1, 120}, {"B01"}}, 1,
         [](RetailBill& b) { b.SetQuantity(2, 99999); }, amount},
        {"单项倍数", {{"B01"}, {"A01", 1, 1, 300}}, 1, [](RetailBill& b) { b.SetQuantity(3, 50000); }, amount},
        {"全部倍数", {{"A01", 1, 1, 300}, {"B01"}}, 1, [](RetailBill& b) { b.SetQuantity(4, 50000); }, amount},
        {"a return line's quantity", {{"B01"}, {"A01", 2, 1, 120, R}}, 1,
         [](RetailBill& b) { b.SetQuantity(1, 99999); }, amount},
        {"a price on two pieces", {{"B01"}, {"A01", 2}}, 1, [](RetailBill& b) { b.SetPrice(9999999.99); },
         amount},
        {"单项优惠 on a return line", {{"B01"}, {"A01", 1, 1, -1, R}}, 1,
         [](RetailBill& b) { b.SetAllowance(1, 9999999.99); }, price},
        // 20,000 sold at twice the list price, 9,999.99 returned at it: the list
        // amount is 0.01, so the one rate comes to 1,000,001.
        {"合计优惠 on a list amount of a cent", {{"A01", 100, 1, 200}, {"H01", 1, 1, -1, R}}, 0,
         [](RetailBill& b) { b.SetAllowance(2, 0); }, price},
    };
    // Each case opens its own bill, so a refused case cannot leave lines for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bill->NewDj();
        seed(c.lines);
        bill->qryD.moveTo(c.current);
        // Turns every row's values into text joined by '|', one row per line, plus hjje. Any
        // changed field, added row or changed total then shows up in the string comparison.
        const auto snapshot = [this] {
            QStringList rows;
            bill->qryD.forEachRow([&](int row) {
                QStringList values;
                for (const char* f : {"opertype", "sl", "price1", "zkd", "price", "je"}) {
                    values << bill->qryD.valueAt(row, QString::fromLatin1(f)).toString();
                }
                rows << values.join(QLatin1Char('|'));
            });
            rows << bill->qryM.value(QStringLiteral("hjje")).toString();
            return rows.join(QLatin1Char('\n')).toStdString();
        };
        // Taken after moveTo, so it holds the state the act meets.
        const std::string before = snapshot();
        expectRefused(c.act, c.refusal, c.current);
        EXPECT_EQ(snapshot(), before);
    }
}

// Discount on discount refuses a result that is no money the bill can hold,
// not a rate above 1; the bill and its current line stay as they were.
TEST_F(LineFunctionsTest, DiscountOnDiscountRefusesOnlyWhatTheBillCannotHold)
{
    // 11.1 pieces listed at 800,000 and repriced at 900,000 (9,990,000 in all)
    // have the rate 1.125, rounded up to 1.13: discount on discount at 1 gives
    // 904,000 a piece, 10,034,400 in all, which no bill holds.
    conn().exec(QStringLiteral("insert into goods (spno, spname, lsprice) values ('K01', '皮草', 800000)"));
    // B01 first, so K01 is row 1, the row the single-line kind runs on, and row 0 is the small
    // line in the all-lines case.
    const std::vector<Seed> lines = {{"B01"}, {"K01", 11.1, 1, 900000}};
    const struct {
        const char* name;
        int current;
        std::function<void(RetailBill&)> act;
        const char* refusal;
    } cases[] = {
        {"全部折上折", 0, [](RetailBill& b) { b.SetDiscount(4, 1); },
         "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {"单项折上折", 1, [](RetailBill& b) { b.SetDiscount(3, 1); },
         "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {"全部折上折 above 1", 0, [](RetailBill& b) { b.SetDiscount(4, 1.01); }, "折扣值必须在0-1之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bill->NewDj();
        seed(lines);
        bill->qryD.moveTo(c.current);
        expectRefused(c.act, c.refusal, c.current);
        // The unchanged bill: 11.1 x 900,000 = 9,990,000 for K01 plus 50 for B01 make 9,990,050.
        expectLines({{S, 1, 50, 1, 50, 50}, {S, 11.1, 800000, 1.13, 900000, 9990000}}, 9990050);
    }
}

// Random line operations from a fixed seed: a rate typed within 0-1 is never
// refused for its range, and whatever is refused leaves the current line.
TEST_F(LineFunctionsTest, RandomOperationsKeepTheCurrentLineWhenRefused)
{
    // A fixed seed makes the 1000 operations the same on every run.
    std::mt19937 rnd(35);
    // Returns 0 to n - 1 from the next engine value.
    const auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    const QString goods[] = {"A01", "B01", "C01", "D01"};
    for (int op = 0; op < 1000; ++op) {
        // The bill gets at least 2 lines before any function runs; after that, about one operation
        // in 8 adds goods.
        if (bill->qryD.recordCount() < 2 || pick(8) == 0) {
            bill->AddGoods(goods[pick(4)]);
            continue;
        }
        bill->qryD.moveTo(pick(bill->qryD.recordCount()));
        const int current = bill->qryD.recNo();
        // 0.00 to 1.00 in steps of 0.01: always within 0-1, so the range text must never come
        // back.
        const double rate = pick(101) / 100.0;
        try {
            switch (pick(5)) {
                case 0:
                    bill->SetDiscount(1 + pick(4), rate);
                    break;
                case 1:
                    // 0 to 299.99, against list prices of 100 and below.
                    bill->SetPrice(pick(30000) / 100.0);  // often above the list price
                    break;
                case 2:
                    // Quantities 1 to 3 for all four kinds. Refusals such as amount limits may
                    // come, but must keep the current line.
                    bill->SetQuantity(1 + pick(4), 1 + pick(3));
                    break;
                case 3:
                    bill->SetReturn();
                    break;
                default:
                    bill->SetGift();
                    break;
            }
        } catch (const Refused& r) {
            EXPECT_NE(r.text(), QStringLiteral("折扣值必须在0-1之间")) << "op " << op;
            EXPECT_EQ(bill->qryD.recNo(), current) << "op " << op << ": " << r.text().toStdString();
        }
        // Checked whether the operation was refused or not: no edit may stay open.
        EXPECT_EQ(bill->qryD.state(), RecordSet::State::Browse) << "op " << op;
    }
}

// The rate follows the price as price / price1 to two decimals, while the amount comes from the
// price. For example, 12.35 / 50 = 0.247 gives 0.25, and 3 x 12.35 = 37.05. With price1 at 0 the
// rate is kept, and a gift line takes the price and stays a gift.
TEST_F(LineFunctionsTest, Price)
{
    run({
        {"PRICE 0 on price1 50",
         {{"A01"}, {"B01"}},
         1,
         [](RetailBill& b) { b.SetPrice(0); },
         {{S, 1, 100, 1, 100, 100}, {S, 1, 50, 0, 0, 0}},
         100},
        {"PRICE on price1 0 keeps the rate",
         {{"Z01", 1, 0.8}},
         0,
         [](RetailBill& b) { b.SetPrice(5); },
         {{S, 1, 0, 0.8, 5, 5}},
         5},
        {"PRICE 0 on price1 0",
         {{"Z01", 1, 0.8}},
         0,
         [](RetailBill& b) { b.SetPrice(0); },
         {{S, 1, 0, 0.8, 0, 0}},
         0},
        {"PRICE is taken as entered",
         {{"B01", 3}},
         0,
         [](RetailBill& b) { b.SetPrice(12.35); },
         {{S, 3, 50, 0.25, 12.35, 37.05}},
         37.05},
        {"PRICE on a gift line",
         kWithGift,
         2,
         [](RetailBill& b) { b.SetPrice(10); },
         {{S, 1, 100, 1, 100, 100}, {S, 2, 50, 1, 50, 100}, {G, 1, 33.33, 0.3, 10, 10}},
         210},
    });
}

TEST_F(LineFunctionsTest, GiftAndReturn)
{
    run({
        {"BACK twice",
         {{"A01", 2}},
         0,
         [](RetailBill& b) {
             // A second return keeps the line a return at -2; it does not turn it back.
             b.SetReturn();
             b.SetReturn();
         },
         {{R, -2, 100, 1, 100, -200}},
         -200},
        // The rate 0.78 would give 78.00: the refund must equal the sale.
        {"BACK keeps the price sold at",
         {{"A01", 1, 1, 77.77}},
         0,
         [](RetailBill& b) { b.SetReturn(); },
         {{R, -1, 100, 0.78, 77.77, -77.77}},
         -77.77},
        {"BACK on a gift gives its discounted list price back",
         {{"A01", 1, 0.9, -1, G}},
         0,
         [](RetailBill& b) { b.SetReturn(); },
         {{R, -1, 100, 0.9, 90, -90}},
         -90},
        {"BACK on quantity 0",
         {{"A01", 0}},
         0,
         [](RetailBill& b) { b.SetReturn(); },
         {{R, 0, 100, 1, 100, 0}},
         0},
        {"FREE keeps list price and rate",
         {{"A01", 2, 0.8}, {"B01"}},
         0,
         [](RetailBill& b) { b.SetGift(); },
         {{G, 2, 100, 0.8, 0, 0}, {S, 1, 50, 1, 50, 50}},
         50},
        {"FREE on a return line makes the quantity positive",
         {{"A01", 2, 1, -1, R}},
         0,
         [](RetailBill& b) { b.SetGift(); },
         {{G, 2, 100, 1, 0, 0}},
         0},
    });
}

// All-line functions walk the lines, and each must end on the row that was current, here row 1,
// and in Browse.
TEST_F(LineFunctionsTest, LoopsOverAllLinesReturnToTheCurrentLine)
{
    seed(kWithGift);
    const std::vector<std::function<void()>> acts = {
        [&] { bill->SetDiscount(2, 0.9); }, [&] { bill->SetDiscount(4, 0.9); },
        [&] { bill->SetQuantity(2, 1); },   [&] { bill->SetQuantity(4, 2); },
        [&] { bill->SetAllowance(2, 1); },
    };
    for (const auto& act : acts) {
        bill->qryD.moveTo(1);
        act();
        EXPECT_EQ(bill->qryD.recNo(), 1);
        EXPECT_EQ(bill->qryD.state(), RecordSet::State::Browse);
    }
}

// Passes only if none of the six calls throws on a bill with no lines; the total stays 0.
TEST_F(LineFunctionsTest, FunctionsOnAnEmptyBillDoNothing)
{
    bill->SetDiscount(2, 0.5);
    bill->SetQuantity(2, 3);
    bill->SetAllowance(2, 1);
    bill->SetPrice(3);
    bill->SetGift();
    bill->SetReturn();
    EXPECT_TRUE(bill->qryD.isEmpty());
    EXPECT_EQ(bill->qryM.asFloat(QStringLiteral("hjje")), 0);
}

// RunLineFunction returns true for BACK and FREE and applies them to the current line. Other
// codes, a lower-case code or an empty one return false and leave the line sold at quantity 1,
// with no line added or removed.
TEST_F(LineFunctionsTest, DispatchOfTheCodesWithoutDialog)
{
    struct Case {
        const char* code;
        bool handled;
        const char* kind;
        double sl;
    };
    const Case cases[] = {
        {"BACK", true, R, -1}, {"FREE", true, G, 1}, {"back", false, S, 1},  // codes compare exactly
        {"DEL", false, S, 1},  // not a line function of this unit
        {"", false, S, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bill->NewDj();
        bill->AddGoods(QStringLiteral("A01"));
        // The third argument is null for every code here.
        EXPECT_EQ(RunLineFunction(QString::fromLatin1(c.code), *bill, nullptr), c.handled);
        EXPECT_EQ(bill->qryD.asString(QStringLiteral("opertype")), QString::fromUtf8(c.kind));
        EXPECT_EQ(bill->qryD.asFloat(QStringLiteral("sl")), c.sl);
        EXPECT_EQ(bill->qryD.recordCount(), 1);
    }
}

}  // namespace
