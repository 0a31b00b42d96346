/*
 * Tests the helper functions declared in MyFun.h. These are text-to-number conversions that raise
 * ConvertError, decimal rounding and fixed-point formatting, level-code arithmetic driven by a
 * CodeLevels table, hotkey mapping from names and from Qt key events to numeric key codes,
 * GBK-width text cutting and padding, and reading and writing jxct.ini in the program folder. Most
 * tests are tables of cases run in a loop under SCOPED_TRACE, so a failure names its input. The
 * ini tests use a fixture that points AppPaths at a fresh temporary folder before each test and
 * clears it afterwards, so every test starts with no settings file.
 */
#include "core/AppPaths.h"
#include "core/MyFun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// toStdString produces UTF-8, so Chinese and full-width inputs stay readable in traces and failure
// output.
std::string show(const QString& s)
{
    return s.toStdString();
}

// Message of the ConvertError that f raises, or "" when it raises none.
template <typename F>
std::string convertErrorOf(F f)
{
    // Exceptions of any other type are not caught here; they escape to the test framework, which
    // fails the test. The empty string for "no error" works because every expected message is
    // non-empty.
    try {
        f();
    } catch (const ConvertError& e) {
        return e.what();
    }
    return std::string();
}

}  // namespace

// ---------------------------------------------------------------- conversions

TEST(MyFun, SafeStrToIntTable)
{
    // Blank or whitespace-only text reads as 0 rather than failing. Spaces, tabs and CR/LF around
    // the number are stripped, a leading + and leading zeros are accepted, and both ends of the
    // 32-bit int range convert exactly.
    const struct {
        QString text;
        int expected;
    } cases[] = {
        {u" 12 "_s, 12},
        {u""_s, 0},
        {u"   "_s, 0},
        {u"\t-7\r\n"_s, -7},
        {u"+5"_s, 5},
        {u"000123"_s, 123},
        {u"2147483647"_s, INT_MAX},
        {u"-2147483648"_s, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text));
        EXPECT_EQ(SafeStrToInt(c.text), c.expected);
    }
}

TEST(MyFun, SafeStrToIntRejectsNonIntegers)
{
    // The message quotes the text after trimming: " 1 2 " loses its outer blanks but keeps the
    // inner one. 2147483648, one above INT_MAX, gives the same invalid-integer error rather than
    // wrapping, and hex prefixes and full-width digits are refused alike.
    const struct {
        QString text;
        std::string message;
    } cases[] = {
        {u"1.5"_s, "'1.5' is not a valid integer value"},
        {u"abc"_s, "'abc' is not a valid integer value"},
        {u" 1 2 "_s, "'1 2' is not a valid integer value"},
        {u"-"_s, "'-' is not a valid integer value"},
        {u"0x10"_s, "'0x10' is not a valid integer value"},
        {u"2147483648"_s, "'2147483648' is not a valid integer value"},
        {u"１２"_s, "'１２' is not a valid integer value"},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text));
        // The conversion's result is discarded; only the thrown message is compared, and an empty
        // string here means no exception.
        EXPECT_EQ(convertErrorOf([&] { SafeStrToInt(c.text); }), c.message);
    }
}

TEST(MyFun, SafeStrToFloatTable)
{
    // As with integers, blank text gives 0.0. A bare leading or trailing decimal point and an
    // exponent with either case of E are accepted.
    const struct {
        QString text;
        double expected;
    } cases[] = {
        {u" 1.5 "_s, 1.5}, {u""_s, 0.0},   {u" \t"_s, 0.0},          {u"-2"_s, -2.0},      {u"1e3"_s, 1000.0},
        {u".5"_s, 0.5},    {u"3."_s, 3.0}, {u"-0.25E-2"_s, -0.0025}, {u"+12.75"_s, 12.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text));
        EXPECT_EQ(SafeStrToFloat(c.text), c.expected);
    }

    // Text that would give infinity or NaN, including an out-of-range 1e999, is refused like
    // malformed text. So are a comma as decimal separator and a trailing non-ASCII character.
    const QString bad[] = {u"abc"_s, u"1,5"_s, u"1.2.3"_s, u"."_s,   u"1e"_s,
                           u"inf"_s, u"nan"_s, u"1e999"_s, u"12元"_s};
    for (const QString& text : bad) {
        SCOPED_TRACE(show(text));
        // Appended piece by piece: GCC 12 warns falsely on "'" + std::string&&.
        std::string expected = "'";
        expected += show(text);
        expected += "' is not a valid floating point value";
        EXPECT_EQ(convertErrorOf([&] { SafeStrToFloat(text); }), expected);
    }
}

TEST(MyFun, IntToStrZeroTable)
{
    // Zeros are added on the left until the text is length characters long, counting the minus
    // sign, so -7 at 4 gives "00-7". Longer numbers are never cut, and a zero or negative length
    // leaves the plain number.
    const struct {
        int value;
        int length;
        const char* expected;
    } cases[] = {
        {7, 4, "0007"},  {12345, 4, "12345"}, {1234, 4, "1234"}, {0, 3, "000"},
        {-7, 4, "00-7"}, {5, 0, "5"},         {5, -3, "5"},      {123, 6, "000123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.length));
        EXPECT_EQ(IntToStrZero(c.value, c.length), QString::fromLatin1(c.expected));
    }
    // Thirteen-digit barcode counters keep every digit.
    EXPECT_EQ(IntToStrZero(qint64{6921003000014}, 13), QStringLiteral("6921003000014"));
    // 3000000001 is above INT_MAX, so this call uses the qint64 overload; its 10 digits padded to
    // 13 gain three leading zeros.
    EXPECT_EQ(IntToStrZero(qint64{3000000001}, 13), QStringLiteral("0003000000001"));
}

// Rounding goes through the value's 18-digit decimal text. A naive
// printf("%.2f") or floor(x * 100 + 0.5) gets several of these wrong
// (0.125, -0.125, 2.5 at 0 decimals, 1007.505, 1000.005).
TEST(MyFun, RoundFloatTable)
{
    // Expected values follow the value's 18-significant-digit text, not its exact binary value.
    // 1.115 and 0.995 still show their below-half digits at 18 digits and round down. An exact
    // half at 18 digits goes away from zero. 1e20 already has no fraction and is returned
    // unchanged, and 1.23e-10 is far below half a hundredth and becomes 0.
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {2.675, 2, 2.67},  // stored slightly below 2.675
        {0.125, 2, 0.13},  // exact half: away from zero
        {-0.125, 2, -0.13},
        {-1.005, 2, -1.0},  // magnitude stored slightly below 1.005
        {1.005, 2, 1.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.5, 0, 1.0},
        {1.5, 0, 2.0},
        {1007.505, 2, 1007.51},  // below 1007.505, but 1007.50500000000000 at 18 digits
        {-1007.505, 2, -1007.51},
        {1000.005, 2, 1000.01},
        {1023.755, 2, 1023.76},
        {1.115, 2, 1.11},
        {8.345, 2, 8.35},
        {0.015, 2, 0.01},
        {0.995, 2, 0.99},
        {99.995, 2, 100.0},
        {9.9999, 2, 10.0},  // carry through every kept digit
        {999.996, 2, 1000.0},
        {1.23456, 4, 1.2346},
        {2.0005, 3, 2.001},
        {4.35, 1, 4.3},
        {0.005, 2, 0.01},
        {0.004, 2, 0.0},
        {0.0, 2, 0.0},
        {1.23e-10, 2, 0.0},
        {123456789012.345, 2, 123456789012.35},
        {1e20, 2, 1e20},
        {12.0, 2, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.digits));
        EXPECT_EQ(RoundFloat(c.value, c.digits), c.expected);
    }
}

TEST(MyFun, RoundFloatToZeroIsPositiveZero)
{
    // EXPECT_EQ alone cannot tell the zeros apart, because -0.0 == 0.0. signbit checks that the
    // rounded result is positive zero.
    const double r = RoundFloat(-0.004, 2);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r));
}

TEST(MyFun, FloatToFixedTable)
{
    // The expected texts match RoundFloat's table (2.675 gives "2.67", 1007.505 gives "1007.51")
    // and always have exactly digits decimals. There is no exponent for 1e6 and no sign on a
    // result that rounds to zero. -0.005 rounds away from zero to "-0.01" and keeps its sign.
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {2.675, 2, "2.67"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {1007.505, 2, "1007.51"},
        {-0.001, 2, "0.00"},  // never "-0.00"
        {-0.004, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {-0.005, 2, "-0.01"},
        {0.0, 2, "0.00"},
        {5.0, 2, "5.00"},
        {12.3, 3, "12.300"},
        {1234567.891, 2, "1234567.89"},  // no thousands separator
        {1e6, 0, "1000000"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {0.4, 0, "0"},
        {-0.4, 0, "0"},
        {9.995, 2, "9.99"},  // 9.99499999999999922 at 18 digits
        {99.995, 2, "100.00"},
        {0.07, 4, "0.0700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.digits));
        EXPECT_EQ(FloatToFixed(c.value, c.digits), QString::fromLatin1(c.expected));
    }
}

TEST(MyFun, VarToDefReadNullAsEmpty)
{
    // A default QVariant and one built from only a type are both null. Each Def function reads
    // them as its type's empty value instead of raising.
    const QVariant nulls[] = {QVariant(), QVariant(QMetaType::fromType<int>()),
                              QVariant(QMetaType::fromType<double>()),
                              QVariant(QMetaType::fromType<QString>())};
    for (const QVariant& v : nulls) {
        SCOPED_TRACE(v.typeName() ? v.typeName() : "invalid");
        EXPECT_EQ(VarToIntDef(v), 0);
        EXPECT_EQ(VarToFloatDef(v), 0.0);
        EXPECT_EQ(VarToStrDef(v), QString());
    }
}

TEST(MyFun, VarToDefConvertValues)
{
    EXPECT_EQ(VarToIntDef(QVariant(42)), 42);
    EXPECT_EQ(VarToIntDef(QVariant(qlonglong(-7))), -7);
    EXPECT_EQ(VarToIntDef(QVariant(3.0)), 3);
    EXPECT_EQ(VarToIntDef(QVariant(2.5)), 2);  // a half goes to the even integer
    EXPECT_EQ(VarToIntDef(QVariant(3.5)), 4);
    // Text is trimmed and may carry a fraction, which is then rounded like a double, so "2.6"
    // gives 3. Non-numeric text raises the integer message.
    EXPECT_EQ(VarToIntDef(QVariant(u" 12 "_s)), 12);
    EXPECT_EQ(VarToIntDef(QVariant(u"2.6"_s)), 3);
    EXPECT_EQ(convertErrorOf([] { VarToIntDef(QVariant(u"abc"_s)); }), "'abc' is not a valid integer value");
    // 2^40 does not fit in an int, so the 64-bit value is refused with a ConvertError. Only the
    // presence of some message is checked.
    EXPECT_FALSE(convertErrorOf([] { VarToIntDef(QVariant(qlonglong(1) << 40)); }).empty());

    EXPECT_EQ(VarToFloatDef(QVariant(1.25)), 1.25);
    EXPECT_EQ(VarToFloatDef(QVariant(qlonglong(3))), 3.0);
    EXPECT_EQ(VarToFloatDef(QVariant(u"-0.5"_s)), -0.5);
    EXPECT_EQ(convertErrorOf([] { VarToFloatDef(QVariant(u"x1"_s)); }),
              "'x1' is not a valid floating point value");

    EXPECT_EQ(VarToStrDef(QVariant(u"商品"_s)), u"商品"_s);
    EXPECT_EQ(VarToStrDef(QVariant(12)), u"12"_s);
    EXPECT_EQ(VarToStrDef(QVariant(1.5)), u"1.5"_s);
    // The double 0.1 + 0.2 differs from 0.3, yet its text is "0.3", so the conversion prints fewer
    // digits than needed to tell the two apart.
    EXPECT_EQ(VarToStrDef(QVariant(0.1 + 0.2)), u"0.3"_s);
    EXPECT_EQ(VarToStrDef(QVariant(u""_s)), QString());
}

TEST(MyFun, IsDigitsTable)
{
    // Empty text counts as all digits. Only ASCII 0 to 9 qualify: signs, blanks, a decimal point,
    // full-width digits and CJK characters all fail.
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u""_s, true},    {u"0123456789"_s, true}, {u"12a"_s, false}, {u" 1"_s, false},
        {u"-1"_s, false}, {u"１２"_s, false},      {u"商"_s, false},  {u"1.0"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text));
        EXPECT_EQ(IsDigits(c.text), c.expected);
    }
}

TEST(MyFun, NumAfterPrefixTable)
{
    // As many leading characters are dropped as fill the prefix's GBK length, and the rest is read
    // with the integer conversion. "零售" is 4 GBK bytes, like "ABCD", so both drop the same two
    // characters. A rest that is blank, or a bill number no longer than its prefix, gives 0.
    const struct {
        QString billNo;
        QString prefix;
        int expected;
    } cases[] = {
        {u"LS000123"_s, u"LS"_s, 123}, {u"000123"_s, u""_s, 123},     {u"LS"_s, u"LS"_s, 0},
        {u"XY000123"_s, u"LS"_s, 123},  // the dropped characters are not compared
        {u"LS 12 "_s, u"LS"_s, 12},    {u"零售0005"_s, u"零售"_s, 5},  // a Chinese prefix counts its bytes
        {u"零售0005"_s, u"ABCD"_s, 5}, {u"L"_s, u"LS"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.billNo) + " / " + show(c.prefix));
        EXPECT_EQ(NumAfterPrefix(c.billNo, c.prefix), c.expected);
    }
    // The error quotes only the text after the prefix; with the one-byte prefix "L" the "S" stays
    // in it and makes it invalid.
    EXPECT_EQ(convertErrorOf([] { NumAfterPrefix(u"LS12a"_s, u"LS"_s); }),
              "'12a' is not a valid integer value");
    EXPECT_EQ(convertErrorOf([] { NumAfterPrefix(u"LS000123"_s, u"L"_s); }),
              "'S000123' is not a valid integer value");
}

TEST(MyFun, BracketCodeTable)
{
    // The cases bear out a rule that needs both brackets somewhere in the text. The result is what
    // lies from the second character up to the first "]", so "x01]y[z" gives "01", while "01]衬衫",
    // with no "[", gives nothing.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {u"[01]衬衫"_s, u"01"_s}, {u"[0102]"_s, u"0102"_s}, {u"[商品]名称"_s, u"商品"_s},
        {u"衬衫"_s, u""_s},       {u"[]衬衫"_s, u""_s},     {u"[01衬衫"_s, u""_s},
        {u"01]衬衫"_s, u""_s},    {u"a]b[c"_s, u""_s},  // "]" before the code would start
        {u"x01]y[z"_s, u"01"_s},                        // the first character is not checked
        {u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text));
        EXPECT_EQ(BracketCode(c.text), c.expected);
    }
}

// ---------------------------------------------------------------- level codes

namespace {
// The first entry is the number of levels in use; the entries after it are each level's length.
// Here that is levels of 2, 2 and 3 characters, so whole codes are 2, 4 and 7 long.
const CodeLevels kLevels223 = {3, 2, 2, 3, 0, 0, 0};
}

TEST(MyFun, CodeMaskTable)
{
    // Each level in use gives one "*" per character followed by a space. A level count of 0 gives
    // an empty mask, and entries past the count are ignored, as the single-level {1, 4, ...}
    // shows.
    const struct {
        CodeLevels levels;
        QString expected;
    } cases[] = {
        {kLevels223, u"** ** *** "_s},
        {{1, 4, 0, 0, 0, 0, 0}, u"**** "_s},
        {{0, 2, 2, 0, 0, 0, 0}, u""_s},
        {{6, 1, 1, 1, 1, 1, 2}, u"* * * * * ** "_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeMask(c.levels), c.expected);
    }
}

TEST(MyFun, LevelCodesWith223)
{
    // A code's level is the one whose running total of lengths equals the code's length, and 0 for
    // any other length. The parent is the code cut to the previous level's total, empty at level 1
    // or when the level is 0. Characters are not checked, so "AB12345" is level 3.
    const struct {
        QString code;
        int level;
        QString parent;
        bool lengthValid;
    } cases[] = {
        {u""_s, 0, u""_s, false},         {u"0"_s, 0, u""_s, false},
        {u"01"_s, 1, u""_s, true},        {u"010"_s, 0, u""_s, false},
        {u"0101"_s, 2, u"01"_s, true},    {u"01010"_s, 0, u""_s, false},
        {u"010100"_s, 0, u""_s, false},   {u"0101001"_s, 3, u"0101"_s, true},
        {u"01010011"_s, 0, u""_s, false}, {u"AB12345"_s, 3, u"AB12"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.code));
        EXPECT_EQ(GetCodeLevel(c.code, kLevels223), c.level);
        EXPECT_EQ(GetParentCode(c.code, kLevels223), c.parent);
        EXPECT_EQ(IsCodeLengthValid(c.code, kLevels223), c.lengthValid);
    }
}

TEST(MyFun, LevelCodesWithOneLevel)
{
    // With a single level of 3, only three-character codes are valid; a six-character code is not
    // taken as a second level.
    const CodeLevels one = {1, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(GetCodeLevel(u"001"_s, one), 1);
    EXPECT_EQ(GetCodeLevel(u"0010"_s, one), 0);
    EXPECT_EQ(GetParentCode(u"001"_s, one), QString());
    EXPECT_TRUE(IsCodeLengthValid(u"001"_s, one));
    EXPECT_FALSE(IsCodeLengthValid(u"001001"_s, one));
}

// ---------------------------------------------------------------- hotkeys

TEST(MyFun, KeyNameToVKTable)
{
    // Each listed name maps to the number beside it. Matching is exact, case-sensitive and
    // untrimmed, and every other name gives 0.
    const struct {
        QString name;
        int vk;
    } cases[] = {
        {u"F1"_s, 0x70},
        {u"F2"_s, 0x71},
        {u"F5"_s, 0x74},
        {u"F9"_s, 0x78},
        {u"F10"_s, 0x79},
        {u"F11"_s, 0x7A},
        {u"F12"_s, 0x7B},
        {u"+"_s, 0x6B},
        {u"*"_s, 0x6A},
        {u"/"_s, 0x6F},
        {u"DEL"_s, 0x2E},
        {u"ESC"_s, 0x1B},
        {u"["_s, 0xDB},
        {u"]"_s, 0xDD},
        // case-sensitive, and nothing else is a hotkey
        {u"f1"_s, 0},
        {u"Del"_s, 0},
        {u"esc"_s, 0},
        {u"F0"_s, 0},
        {u"F13"_s, 0},
        {u""_s, 0},
        {u" F1"_s, 0},
        {u"-"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.name));
        EXPECT_EQ(KeyNameToVK(c.name), c.vk);
    }
}

TEST(MyFun, ShiftNameAndHotkeyChars)
{
    // Only these exact spellings are recognised, giving 0, 1 and 2; any other case or an empty
    // name gives -1.
    EXPECT_EQ(ShiftNameToIndex(u"Shift"_s), 0);
    EXPECT_EQ(ShiftNameToIndex(u"Alt"_s), 1);
    EXPECT_EQ(ShiftNameToIndex(u"Ctrl"_s), 2);
    EXPECT_EQ(ShiftNameToIndex(u"ctrl"_s), -1);
    EXPECT_EQ(ShiftNameToIndex(u"SHIFT"_s), -1);
    EXPECT_EQ(ShiftNameToIndex(u""_s), -1);

    // The accepted characters are exactly the single-character hotkey names in KeyNameToVK's
    // table; "-", braces, the backslash and a CJK character are not.
    for (QChar c : u"*+/[]"_s) {
        EXPECT_TRUE(IsHotkeyChar(c)) << QString(c).toStdString();
    }
    for (QChar c : u"-=a1{}\\ .商"_s) {
        EXPECT_FALSE(IsHotkeyChar(c)) << QString(c).toStdString();
    }
}

TEST(MyFun, QtKeyToVKTable)
{
    // A default-constructed flags value has no modifier set.
    const Qt::KeyboardModifiers none;
    // "+", "*" and "/" map only when KeypadModifier is set; without it they give 0. Control on a
    // function key is ignored. Shifted brackets arrive as braces and map to the bracket codes.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int vk;
    } cases[] = {
        {Qt::Key_F1, none, 0x70},
        {Qt::Key_F12, none, 0x7B},
        {Qt::Key_F5, Qt::ControlModifier, 0x74},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
        {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},
        {Qt::Key_Plus, none, 0},  // main keyboard "+" is another key
        {Qt::Key_Asterisk, Qt::ShiftModifier, 0},
        {Qt::Key_Slash, none, 0},
        {Qt::Key_Delete, none, 0x2E},
        {Qt::Key_Delete, Qt::KeypadModifier, 0x2E},
        {Qt::Key_Escape, none, 0x1B},
        {Qt::Key_BracketLeft, none, 0xDB},
        {Qt::Key_BracketRight, none, 0xDD},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, 0xDB},
        {Qt::Key_BraceRight, Qt::ShiftModifier, 0xDD},
        {Qt::Key_F13, none, 0},
        {Qt::Key_A, none, 0},
        {Qt::Key_Return, none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key));
        EXPECT_EQ(QtKeyToVK(c.key, c.mods), c.vk);
    }
}

// A key pressed must match the button whose hotkey name is stored for it.
TEST(MyFun, QtKeyMatchesKeyName)
{
    // For every stored name, the key event produces the same number as the name. EXPECT_NE first
    // rules out both sides being 0 and matching by accident.
    const struct {
        const char16_t* name;
        int key;
        Qt::KeyboardModifiers mods;
    } pairs[] = {
        {u"F1", Qt::Key_F1, {}},
        {u"F7", Qt::Key_F7, {}},
        {u"F12", Qt::Key_F12, {}},
        {u"+", Qt::Key_Plus, Qt::KeypadModifier},
        {u"*", Qt::Key_Asterisk, Qt::KeypadModifier},
        {u"/", Qt::Key_Slash, Qt::KeypadModifier},
        {u"DEL", Qt::Key_Delete, {}},
        {u"ESC", Qt::Key_Escape, {}},
        {u"[", Qt::Key_BracketLeft, {}},
        {u"]", Qt::Key_BracketRight, {}},
    };
    for (const auto& p : pairs) {
        const QString name = QString::fromUtf16(p.name);
        SCOPED_TRACE(show(name));
        EXPECT_NE(KeyNameToVK(name), 0);
        EXPECT_EQ(QtKeyToVK(p.key, p.mods), KeyNameToVK(name));
    }
}

TEST(MyFun, QtModsToShiftIndexTable)
{
    // Exactly one of Shift, Alt or Ctrl gives its index, and KeypadModifier alongside is ignored.
    // No modifier, any two together, or Meta gives -1.
    const struct {
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {Qt::ShiftModifier, 0},
        {Qt::AltModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::ControlModifier | Qt::KeypadModifier, 2},
        {Qt::NoModifier, -1},
        {Qt::ShiftModifier | Qt::ControlModifier, -1},
        {Qt::AltModifier | Qt::ControlModifier, -1},
        {Qt::MetaModifier, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mods.toInt()));
        EXPECT_EQ(QtModsToShiftIndex(c.mods), c.expected);
    }
}

// ---------------------------------------------------------------- fixed-width text

TEST(MyFun, GbkLengthTable)
{
    EXPECT_EQ(GbkLength(u""_s), 0);
    EXPECT_EQ(GbkLength(u"abc"_s), 3);
    EXPECT_EQ(GbkLength(u"商品"_s), 4);
    EXPECT_EQ(GbkLength(u"a商b"_s), 4);
    // Full-width brackets count 2 bytes each, like CJK characters.
    EXPECT_EQ(GbkLength(u"（）"_s), 4);
    EXPECT_EQ(GbkLength(u"😀"_s), 2);  // outside GBK: one character of 2
}

TEST(MyFun, StrOfCharAndRepeatChar)
{
    // The two functions give the same text for every case, and a zero or negative count gives an
    // empty string.
    const struct {
        QChar c;
        int count;
        QString expected;
    } cases[] = {
        {u'-', 3, u"---"_s}, {u'-', 1, u"-"_s}, {u'-', 0, u""_s}, {u'-', -2, u""_s}, {u'商', 2, u"商商"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrOfChar(c.c, c.count), c.expected);
        EXPECT_EQ(RepeatChar(c.c, c.count), c.expected);
    }
}

TEST(MyFun, CopyTextTable)
{
    // start is a 1-based GBK byte position and count a byte count. In "a商b", "a" is byte 1, "商"
    // bytes 2 and 3 and "b" byte 4, so bytes 3 to 4 give just "b". A character only partly inside
    // the range is dropped at either end, and the result is trimmed.
    const struct {
        QString text;
        int start;
        int count;
        QString expected;
    } cases[] = {
        {u"abcdef"_s, 2, 3, u"bcd"_s},    {u" ab "_s, 1, 4, u"ab"_s},  // trimmed
        {u"a b c"_s, 2, 3, u"b"_s},       {u"a商b"_s, 1, 2, u"a"_s},   // half of 商 is left out
        {u"a商b"_s, 1, 3, u"a商"_s},      {u"a商b"_s, 3, 2, u"b"_s},   // never half a character at the start
                                                                       // either
        {u"商品名称"_s, 3, 4, u"品名"_s}, {u"abc"_s, 2, 100, u"bc"_s}, {u"abc"_s, 5, 2, u""_s},
        {u"abc"_s, 2, 0, u""_s},          {u"abc"_s, 2, -1, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text) + " " + std::to_string(c.start) + "," + std::to_string(c.count));
        EXPECT_EQ(CopyText(c.text, c.start, c.count), c.expected);
    }
}

TEST(MyFun, PadTextTable)
{
    // Alignment 0 pads on the right, 1 on the left, and 2 splits the padding with the odd byte on
    // the right. For example, "合计" is 4 bytes, so width 9 leaves 5 pads, 2 before and 3 after.
    // Text wider than width is cut from its start.
    const struct {
        QString text;
        QChar pad;
        int width;
        int alignment;
        QString expected;
    } cases[] = {
        {u"ab"_s, u' ', 5, 0, u"ab   "_s},
        {u"ab"_s, u' ', 5, 1, u"   ab"_s},
        {u"ab"_s, u' ', 5, 2, u" ab  "_s},
        {u"ab"_s, u' ', 6, 2, u"  ab  "_s},
        {u"ab"_s, u' ', 5, 3, u"ab"_s},  // unknown alignment: unchanged
        {u"abcdef"_s, u' ', 4, 0, u"abcd"_s},
        {u"abcdef"_s, u' ', 4, 1, u"abcd"_s},
        {u"abcdef"_s, u' ', 4, 2, u"abcd"_s},
        {u"ab"_s, u' ', 2, 1, u"ab"_s},
        {u"a商"_s, u' ', 2, 0, u"a "_s},  // cut 商: one pad character
        {u"商品A"_s, u'*', 3, 1, u"商*"_s},
        {u"ab "_s, u'*', 3, 0, u"ab*"_s},      // trimmed blank replaced by one pad
        {u"  a"_s, u'*', 3, 0, u"a*"_s},       // two bytes missing, still one pad
        {u"商品"_s, u'-', 6, 2, u"-商品-"_s},  // Chinese text counts 2 per character
        {u"商品"_s, u' ', 7, 1, u"   商品"_s},
        {u"合计"_s, u'=', 9, 2, u"==合计==="_s},
        {u"abc"_s, u' ', 0, 0, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.text) + " width " + std::to_string(c.width) + " align " +
                     std::to_string(c.alignment));
        EXPECT_EQ(PadText(c.text, c.pad, c.width, c.alignment), c.expected);
    }
}

// ---------------------------------------------------------------- jxct.ini

class MyFunIni : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so a fresh temporary folder, and the ini functions
    // look for jxct.ini there. The ASSERT stops the test if the folder could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        AppPaths::setProgramDir(tmp.path());
    }
    // The temporary folder is removed with the fixture, so the program folder is cleared rather
    // than left pointing at it.
    void TearDown() override { AppPaths::setProgramDir(QString()); }

    QString iniPath() const { return tmp.filePath(QStringLiteral("jxct.ini")); }

    // WriteOnly truncates, so each loop case can restore kSample exactly. The ASSERTs end only
    // this helper, not the calling test.
    void writeBytes(const QByteArray& bytes) const
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // A missing or unopenable file reads as an empty array, so a comparison fails instead of the
    // test aborting.
    QByteArray readBytes() const
    {
        QFile f(iniPath());
        if (!f.open(QIODevice::ReadOnly)) {
            return QByteArray();
        }
        return f.readAll();
    }

    QTemporaryDir tmp;
};

// GBK of "备份" is B1 B8 B7 DD.
static const QByteArray kSample = QByteArrayLiteral(
    "; workstation settings\r\n"
    "[System]\r\n"
    "GroupIndex=2\r\n"
    "\r\n"
    "[print]\n"
    " Mode = 0 \r\n"
    "Size=10\r\n"
    "Printer=\r\n"
    "\r\n"
    "[Backup]\r\n"
    "BkDir=e:\\\xB1\xB8\xB7\xDD\\");

// Both lookups fall back to their default when the file is absent.
TEST_F(MyFunIni, MissingFileGivesDefault)
{
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Mode"_s, u"0"_s), u"0"_s);
    EXPECT_EQ(ReadIniStr(u"System"_s, u"GroupIndex"_s, u"1"_s), u"1"_s);
    EXPECT_FALSE(QFile::exists(iniPath()));  // reading creates nothing
}

TEST_F(MyFunIni, ReadTable)
{
    writeBytes(kSample);
    // kSample mixes CRLF with a bare LF, a padded key and value, an empty value and a final line
    // with no line end. Section and key names match in any case, values are trimmed and decoded
    // from GBK, and a key is found only in its own section.
    const struct {
        QString section;
        QString key;
        QString def;
        QString expected;
    } cases[] = {
        {u"System"_s, u"GroupIndex"_s, u"1"_s, u"2"_s},
        {u"SYSTEM"_s, u"groupindex"_s, u"1"_s, u"2"_s},  // names without regard to case
        {u"Print"_s, u"Mode"_s, u"x"_s, u"0"_s},         // value trimmed
        {u"Print"_s, u"Size"_s, u"10"_s, u"10"_s},
        {u"Print"_s, u"Printer"_s, u"-1"_s, u""_s},     // present but empty
        {u"Print"_s, u"Ask"_s, u"0"_s, u"0"_s},         // missing key
        {u"Print"_s, u"GroupIndex"_s, u"7"_s, u"7"_s},  // key of another section
        {u"Backup"_s, u"BkDir"_s, u"d:\\"_s, u"e:\\备份\\"_s},
        {u"KcQry"_s, u"col0"_s, u"1"_s, u"1"_s},  // missing section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.section) + "/" + show(c.key));
        EXPECT_EQ(ReadIniStr(c.section, c.key, c.def), c.expected);
    }
}

TEST_F(MyFunIni, WriteNewFileIsGbkWithCrlf)
{
    // A missing file is created. Each write adds its section after those already present, with the
    // given name's case, CRLF line ends and the value in GBK.
    WriteIniStr(u"Backup"_s, u"BkDir"_s, u"d:\\备份\\"_s);
    EXPECT_EQ(readBytes(), QByteArrayLiteral("[Backup]\r\nBkDir=d:\\\xB1\xB8\xB7\xDD\\\r\n"));

    WriteIniStr(u"Print"_s, u"Mode"_s, u"1"_s);
    EXPECT_EQ(readBytes(), QByteArrayLiteral("[Backup]\r\nBkDir=d:\\\xB1\xB8\xB7\xDD\\\r\n"
                                             "[Print]\r\nMode=1\r\n"));

    EXPECT_EQ(ReadIniStr(u"Backup"_s, u"BkDir"_s, u""_s), u"d:\\备份\\"_s);
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Mode"_s, u"0"_s), u"1"_s);

    // Only the settings file is left in the folder: no temporary file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"jxct.ini"_s});
}

// Writing one key changes that key's line only; every other byte stays.
TEST_F(MyFunIni, WriteKeepsOtherBytes)
{
    // Each case restores kSample, makes one write, and expects kSample with only the before bytes
    // swapped for after, so a change anywhere else fails. A rewritten line keeps the stored key's
    // spelling and drops the spaces around the equals sign. A new key follows the section's last
    // non-blank line. When the file ends without a line end, CRLF is added before appended text,
    // while a rewritten last line stays without one.
    const struct {
        const char* what;
        QString section;
        QString key;
        QString value;
        QByteArray before;  // bytes of kSample replaced ...
        QByteArray after;   // ... by these
    } cases[] = {
        {"existing key, other case", u"PRINT"_s, u"MODE"_s, u"1"_s, QByteArrayLiteral(" Mode = 0 \r\n"),
         QByteArrayLiteral("Mode=1\r\n")},
        {"existing key", u"System"_s, u"GroupIndex"_s, u"-1"_s, QByteArrayLiteral("GroupIndex=2\r\n"),
         QByteArrayLiteral("GroupIndex=-1\r\n")},
        {"empty value replaced", u"Print"_s, u"Printer"_s, u"0"_s, QByteArrayLiteral("Printer=\r\n"),
         QByteArrayLiteral("Printer=0\r\n")},
        {"new key after the section's last line", u"Print"_s, u"Ask"_s, u"1"_s,
         QByteArrayLiteral("Printer=\r\n"), QByteArrayLiteral("Printer=\r\nAsk=1\r\n")},
        {"last line without line end", u"Backup"_s, u"BkDir"_s, u"d:\\"_s,
         QByteArrayLiteral("BkDir=e:\\\xB1\xB8\xB7\xDD\\"), QByteArrayLiteral("BkDir=d:\\")},
        {"new key in the last section", u"Backup"_s, u"Other"_s, u"商"_s,
         QByteArrayLiteral("BkDir=e:\\\xB1\xB8\xB7\xDD\\"),
         QByteArrayLiteral("BkDir=e:\\\xB1\xB8\xB7\xDD\\\r\nOther=\xC9\xCC\r\n")},
        {"new section", u"KcQry"_s, u"col3"_s, u"0"_s, QByteArrayLiteral("BkDir=e:\\\xB1\xB8\xB7\xDD\\"),
         QByteArrayLiteral("BkDir=e:\\\xB1\xB8\xB7\xDD\\\r\n[KcQry]\r\ncol3=0\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kSample);
        WriteIniStr(c.section, c.key, c.value);
        QByteArray expected = kSample;
        const qsizetype at = expected.indexOf(c.before);
        ASSERT_GE(at, 0);
        expected.replace(at, c.before.size(), c.after);
        EXPECT_EQ(readBytes(), expected);
        // Reading back must return the written value, never the default.
        EXPECT_EQ(ReadIniStr(c.section, c.key, u"default"_s), c.value);
    }
}

TEST_F(MyFunIni, WrittenValuesReadBackTrimmed)
{
    // A value with spaces comes back trimmed, and an empty value is stored as present, so it reads
    // as empty rather than as the default.
    WriteIniStr(u"Print"_s, u"Size"_s, u" 12 "_s);
    WriteIniStr(u"Print"_s, u"Temp"_s, u""_s);
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Size"_s, u"10"_s), u"12"_s);
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Temp"_s, u"0"_s), u""_s);
}

// The tests run as root, for whom a read-only mode bit stops no write. The
// failing writes are therefore made impossible for anyone: the settings file's
// name taken by a folder, and a program folder below a regular file.
TEST_F(MyFunIni, FailedWriteRaises)
{
    // A folder now holds the settings file's name, so it can be neither opened for writing nor
    // replaced.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"jxct.ini"_s));
    EXPECT_THROW(WriteIniStr(u"Print"_s, u"Mode"_s, u"1"_s), IniWriteError);
    // An unreadable settings file reads as missing.
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Mode"_s, u"0"_s), u"0"_s);

    // This regular file is used as a parent folder just below, so nothing can be created beneath
    // it.
    const QString plainFile = tmp.filePath(u"plain.txt"_s);
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AppPaths::setProgramDir(plainFile + u"/sub"_s);
    // A try block rather than EXPECT_THROW lets the exception's message be checked.
    try {
        WriteIniStr(u"Print"_s, u"Mode"_s, u"1"_s);
        ADD_FAILURE() << "no error raised";
    } catch (const IniWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("无法写入文件 "), std::string::npos);
    }
    // The failed write leaves no readable value, so the default comes back.
    EXPECT_EQ(ReadIniStr(u"Print"_s, u"Mode"_s, u"0"_s), u"0"_s);
}
