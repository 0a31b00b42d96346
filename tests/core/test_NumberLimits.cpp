/*
 * Checks the limits that editors and logic code apply to numbers and texts. numberLimitError gives
 * the message for a value of a given kind, and an empty message means the value is accepted.
 * withinNumberLimits must agree with it, and requireNumberLimits, requireNumberValue and
 * requireText throw Refused carrying that same message. numberInputPattern is tested as an
 * anchored regular expression. Text cases check that control characters are dropped before the
 * length is counted.
 */
#include "core/DbError.h"
#include "core/NumberLimits.h"
#include "core/TextLimits.h"

#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

// The messages show the range of each kind. Money and UnitPrice run to ±9999999.99, Quantity to
// ±99999, and Points also uses the money range. Non-finite values get a "not a valid number"
// message instead of a range message.
TEST(NumberLimits, RangesDecimalsAndNonFiniteValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        NumberKind kind;
        double value;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {NumberKind::Money, 9999999.99, ""},
        {NumberKind::Money, -9999999.99, ""},
        {NumberKind::Money, 80.69, ""},
        {NumberKind::Money, 0.1 + 0.2, ""},  // 0.30000000000000004 is still cents
        {NumberKind::Money, 10000000, "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {NumberKind::Money, 6921003000014, "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {NumberKind::Money, -10000000, "金额超出范围，必须在-9999999.99到9999999.99之间"},
        {NumberKind::Money, 12.345, "金额最多只能有2位小数"},
        {NumberKind::Money, inf, "金额不是有效的数值"},
        {NumberKind::Money, nan, "金额不是有效的数值"},
        {NumberKind::Quantity, 99999, ""},
        {NumberKind::Quantity, -99999, ""},
        {NumberKind::Quantity, 2.5, ""},
        {NumberKind::Quantity, 100000, "数量超出范围，必须在-99999到99999之间"},
        {NumberKind::Quantity, 692100100002, "数量超出范围，必须在-99999到99999之间"},
        {NumberKind::Quantity, -inf, "数量不是有效的数值"},
        {NumberKind::UnitPrice, 0.3333, ""},
        {NumberKind::UnitPrice, 9999999.1234, ""},  // its fifth decimal is the double's step
        {NumberKind::UnitPrice, -9999999.99, ""},
        {NumberKind::UnitPrice, 9999999.9999, "单价超出范围，必须在-9999999.99到9999999.99之间"},
        {NumberKind::UnitPrice, 12.34567, "单价最多只能有4位小数"},
        {NumberKind::UnitPrice, 10000000, "单价超出范围，必须在-9999999.99到9999999.99之间"},
        {NumberKind::UnitPrice, nan, "单价不是有效的数值"},
        {NumberKind::Points, 123456.5, ""},
        {NumberKind::Points, -0.0001, ""},
        {NumberKind::Points, 0.00001, "积分最多只能有4位小数"},
        {NumberKind::Points, 1e9, "积分超出范围，必须在-9999999.99到9999999.99之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The empty string is both the expected message and the acceptance flag, so the next check
        // requires withinNumberLimits to say yes exactly when no message is expected.
        EXPECT_EQ(numberLimitError(c.kind, c.value), QString::fromUtf8(c.error));
        EXPECT_EQ(withinNumberLimits(c.kind, c.value), *c.error == '\0');
    }
    // A third argument replaces the kind's default name at the start of the message; here 1e8 is
    // out of range and is reported as 现金.
    EXPECT_EQ(numberLimitError(NumberKind::Money, 1e8, QStringLiteral("现金")),
              QStringLiteral("现金超出范围，必须在-9999999.99到9999999.99之间"));
    // FAIL is reached only if no Refused is thrown; the catch checks that the given label starts
    // the message.
    try {
        requireNumberLimits(NumberKind::Quantity, nan, QStringLiteral("数量值"));
        FAIL() << "not refused";
    } catch (const Refused& e) {
        EXPECT_EQ(e.text(), QStringLiteral("数量值不是有效的数值"));
    }
    // The label is optional, and an accepted value throws nothing.
    EXPECT_NO_THROW(requireNumberLimits(NumberKind::Money, 1.5));
}

// The editors' pattern lets an over-long entry through whole (so the range check
// sees it) but no more decimals than the kind has.
TEST(NumberLimits, InputPatternTakesLongEntriesButNotExtraDecimals)
{
    // anchoredPattern forces the whole entry to match, so a pattern that matches only a prefix
    // would not pass.
    const QRegularExpression money(QRegularExpression::anchoredPattern(numberInputPattern(NumberKind::Money)));
    const QRegularExpression qty(QRegularExpression::anchoredPattern(numberInputPattern(NumberKind::Quantity)));
    // A 13-digit entry gets past the pattern and is rejected later by the range check, while
    // exponent form such as 1e5 never matches.
    EXPECT_TRUE(money.match(QStringLiteral("6921003000014")).hasMatch());
    EXPECT_TRUE(money.match(QStringLiteral("-12.34")).hasMatch());
    EXPECT_FALSE(money.match(QStringLiteral("12.345")).hasMatch());
    EXPECT_FALSE(money.match(QStringLiteral("1e5")).hasMatch());
    EXPECT_TRUE(qty.match(QStringLiteral("2.5")).hasMatch());
    // Quantity entries take up to four decimals: 1.2345 matches and 1.23456 does not.
    EXPECT_TRUE(qty.match(QStringLiteral("1.2345")).hasMatch());
    EXPECT_FALSE(qty.match(QStringLiteral("1.23456")).hasMatch());
    const QRegularExpression price(
        QRegularExpression::anchoredPattern(numberInputPattern(NumberKind::UnitPrice)));
    EXPECT_TRUE(price.match(QStringLiteral("0.3333")).hasMatch());
    EXPECT_FALSE(price.match(QStringLiteral("0.33333")).hasMatch());
}

// A value handed to the logic: a number, or a text that reads whole as one.
TEST(NumberLimits, ValuesHandedToTheLogic)
{
    struct Case {
        QVariant value;
        double number;      // when accepted
        const char* error;  // empty: accepted
    };
    // A null QVariant and an empty string both give 0, and surrounding spaces are ignored. "1,5",
    // "abc" and "inf" are refused as not numbers, while "1e300" reads as a number and fails the
    // range instead.
    const Case cases[] = {
        {QVariant(), 0, ""},
        {QStringLiteral(""), 0, ""},
        {QStringLiteral(" 12.5 "), 12.5, ""},
        {7, 7, ""},
        {QStringLiteral("abc"), 0, "数量不是有效的数值"},
        {QStringLiteral("1,5"), 0, "数量不是有效的数值"},
        {QStringLiteral("1e300"), 0, "数量超出范围，必须在-99999到99999之间"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "数量不是有效的数值"},
        {QStringLiteral("inf"), 0, "数量不是有效的数值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        try {
            // For a case that should be refused, the EXPECT_STREQ after this call fails when no
            // exception came, since its error is not empty.
            EXPECT_EQ(requireNumberValue(NumberKind::Quantity, c.value), c.number);
            EXPECT_STREQ(c.error, "");
        } catch (const Refused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
    }
}

// Codes, names and notes: control characters dropped, the length counted in
// characters as the database counts them.
TEST(TextLimits, ControlCharactersDroppedAndLengthInCharacters)
{
    struct Case {
        QString text;
        int max;
        QString stored;     // when accepted
        const char* error;  // empty: accepted
    };
    // NUL, tab, CR, LF, DEL and U+0085 are all removed, which leaves ABCDE. An emoji counts as one
    // character even though it takes two UTF-16 units. A middle dot and a full-width space are
    // kept.
    const Case cases[] = {
        {QStringLiteral("A\u0000B\tC\r\nD\u007f\u0085E"), 5, QStringLiteral("ABCDE"), ""},
        {QStringLiteral("😀😀"), 2, QStringLiteral("😀😀"), ""},
        {QStringLiteral("😀😀😀"), 2, QString(), "名称太长，最多 2 个字符"},
        {QString(3, QChar(0)) + QStringLiteral("ab"), 2, QStringLiteral("ab"), ""},
        {QStringLiteral("abc"), 2, QString(), "名称太长，最多 2 个字符"},
        {QStringLiteral("中文·　全角"), 6, QStringLiteral("中文·　全角"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The length is judged after cleaning, so three NULs plus "ab" fits a maximum of 2 while
        // "abc" does not.
        EXPECT_EQ(textLimitError(c.text, c.max, QStringLiteral("名称")), QString::fromUtf8(c.error));
        try {
            EXPECT_EQ(requireText(c.text, c.max, QStringLiteral("名称")), c.stored);
            EXPECT_STREQ(c.error, "");
        } catch (const Refused& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
    }
    // A null QString stays null rather than becoming an empty one.
    EXPECT_TRUE(withoutControlCharacters(QString()).isNull());
}
