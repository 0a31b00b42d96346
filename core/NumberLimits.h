#pragma once

#include <QString>

#include <optional>

// The ranges every number the user types is held to, in one place: the sale
// screen's dialogs, the checkout's cash box and the document pages' cells all
// apply them, and the logic applies them again before it changes anything.
//
// Money: at most 9,999,999.99 either way, with at most two decimals.
// Quantity: at most 99,999 either way (four decimals, as the editors allow).
// UnitPrice: a purchase price per piece, the range of money with four decimals
// (a third of a price, a cost per piece); what it adds up to is money again.
// Points: a member's points, the same range and decimals as a unit price (an
// adjustment may take a fraction of a point).
// A value that is not finite (NaN, infinity) is never within the limits.
enum class NumberKind { Money, Quantity, UnitPrice, Points };

struct NumberLimit {
    double maxAbs;
    int decimals;
};

NumberLimit numberLimit(NumberKind kind);

// Empty when `value` is within the limits of its kind; otherwise the message to
// show. `what` names the value in the message ("新价格", "优惠金额"); by default
// "金额", "数量", "单价" or "积分".
QString numberLimitError(NumberKind kind, double value, const QString& what = QString());

inline bool withinNumberLimits(NumberKind kind, double value)
{
    return numberLimitError(kind, value).isEmpty();
}

// Throws Refused with the message of numberLimitError when the value is outside.
void requireNumberLimits(NumberKind kind, double value, const QString& what = QString());

// The range alone, for a value the program adds up rather than one typed (a
// member's points after a sale): its decimals are those of what was added.
// Throws Refused with numberLimitError's message when the value is not finite or
// outside the range of its kind.
void requireNumberRange(NumberKind kind, double value, const QString& what = QString());

// A regular expression for an editor of that kind: an optional minus, digits and
// at most the kind's decimals. It lets more digits through than the range allows,
// so that an over-long entry (a barcode scanned into the wrong box) reaches the
// range check and its message instead of being cut to a number that passes.
QString numberInputPattern(NumberKind kind);

// How a list shows a number of that kind: money with two decimals, a unit price
// with two and, where it has them, up to its four; quantities and points in
// their general form (empty).
QString numberDisplayFormat(NumberKind kind);

// The number a page types into a column of the shop's tables, with the name
// the page gives it: a record set writing the column holds it to the same
// limits, whoever filled the row. None for a column no page types a number into.
struct ColumnNumber {
    NumberKind kind;
    QString what;
};
std::optional<ColumnNumber> columnNumber(const QString& table, const QString& column);

// The number a value handed to the logic holds: a number, or a text that reads
// whole as one (a null or empty value reads as 0). Throws Refused when it holds
// no number ("<what>不是有效的数值") or one outside the limits of its kind.
class QVariant;
double requireNumberValue(NumberKind kind, const QVariant& value, const QString& what = QString());
