/*
 * Holds typed numbers to a bound and a count of decimals for each kind, and builds the message for
 * any number that fails. numberLimit gives each kind its bound and decimals. numberLimitError
 * tests finiteness, then the range, then the decimals, and the require functions turn a non-empty
 * message into a Refused exception. columnNumber, numberInputPattern and numberDisplayFormat give
 * pages, editors and lists what they need for the same kinds.
 */
#include "NumberLimits.h"

#include "DbError.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The bounds apply to the magnitude, so -9999999.99 passes just as 9999999.99 does.
constexpr double kMaxMoney = 9999999.99;
constexpr double kMaxQuantity = 99999;
// More integer digits than any limit needs; a 13-digit barcode fits whole.
constexpr int kInputDigits = 15;

// NaN and infinities fail before the comparison. The 1e-9 of slack keeps a bound read back from
// text from being refused.
bool withinRange(const NumberLimit& lim, double value)
{
    // A hair of tolerance so that a value read from a double text sits on the bound.
    return std::isfinite(value) && std::fabs(value) <= lim.maxAbs + 1e-9;
}
}  // namespace

NumberLimit numberLimit(NumberKind kind)
{
    switch (kind) {
    case NumberKind::Money:
        return {kMaxMoney, 2};
    case NumberKind::Quantity:
        return {kMaxQuantity, 4};
    case NumberKind::UnitPrice:
    case NumberKind::Points:
        return {kMaxMoney, 4};
    }
    return {0, 0};
}

QString numberLimitError(NumberKind kind, double value, const QString& what)
{
    QString name = what;
    if (name.isEmpty()) {
        switch (kind) {
        case NumberKind::Money:
            name = QStringLiteral("金额");
            break;
        case NumberKind::Quantity:
            name = QStringLiteral("数量");
            break;
        case NumberKind::UnitPrice:
            name = QStringLiteral("单价");
            break;
        case NumberKind::Points:
            name = QStringLiteral("积分");
            break;
        }
    }
    // Finiteness is tested first. NaN would also fail the range test, but this way it gets the
    // "not a valid number" message instead of a range message.
    if (!std::isfinite(value)) {
        return name + QStringLiteral("不是有效的数值");
    }
    const NumberLimit lim = numberLimit(kind);
    // These texts are written out rather than formatted from lim.maxAbs, so they must change
    // together with kMaxMoney and kMaxQuantity. Unit prices and points use the money text.
    const QString maxText = kind == NumberKind::Quantity ? QStringLiteral("99999") : QStringLiteral("9999999.99");
    if (!withinRange(lim, value)) {
        return name + QStringLiteral("超出范围，必须在-") + maxText + QStringLiteral("到") + maxText +
               QStringLiteral("之间");
    }
    // Decimals are checked by scaling. For Money, 12.345 becomes 1234.5, which is 0.5 from a whole
    // number and above the tolerance, so the message names 2 decimals. 12.34 lands within 1e-6 of
    // 1234 and passes.
    const double scale = std::pow(10.0, lim.decimals);
    const double scaled = value * scale;
    // The tolerance grows with the value: 9999999.1234 is 99999991234.000015
    // once scaled, the double's own step at that size, not a fifth decimal.
    const double tolerance = std::max(1e-6, std::fabs(scaled) * 1e-14);
    if (std::fabs(scaled - std::round(scaled)) > tolerance) {
        return name + QStringLiteral("最多只能有%1位小数").arg(lim.decimals);
    }
    return QString();
}

void requireNumberLimits(NumberKind kind, double value, const QString& what)
{
    const QString err = numberLimitError(kind, value, what);
    if (!err.isEmpty()) {
        throw Refused(err);
    }
}

void requireNumberRange(NumberKind kind, double value, const QString& what)
{
    // Unlike requireNumberLimits, this does not check decimals. Once the range test fails,
    // numberLimitError reaches its finiteness message or its range message, so the thrown text is
    // never empty.
    if (!withinRange(numberLimit(kind), value)) {
        throw Refused(numberLimitError(kind, value, what));
    }
}

std::optional<ColumnNumber> columnNumber(const QString& table, const QString& column)
{
    static const struct {
        const char* table;
        const char* column;
        NumberKind kind;
        const char* what;
    } kColumns[] = {
        {"member", "qcscore", NumberKind::Points, "初始积分"},
        {"membertype", "zkd", NumberKind::Quantity, "商品折扣"},
        {"membertype", "jfrate", NumberKind::Money, "消费积分"},
        {"sktype", "xh", NumberKind::Quantity, "排序号"},
    };
    // Table and column match regardless of case. The first matching row wins, and a pair that is
    // not listed gives nullopt.
    for (const auto& c : kColumns) {
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) {
            return ColumnNumber{c.kind, QString::fromUtf8(c.what)};
        }
    }
    return std::nullopt;
}

QString numberDisplayFormat(NumberKind kind)
{
    switch (kind) {
        case NumberKind::Money:
            return QStringLiteral("0.00");
        case NumberKind::UnitPrice:
            return QStringLiteral("0.00##");
        case NumberKind::Quantity:
        case NumberKind::Points:
            break;
    }
    return QString();
}

QString numberInputPattern(NumberKind kind)
{
    // For Money this yields -?\d{0,15}(\.\d{0,2})?. The decimal count comes from numberLimit, so
    // changing a kind's decimals there also changes its editors.
    return QStringLiteral(R"(-?\d{0,%1}(\.\d{0,%2})?)").arg(kInputDigits).arg(numberLimit(kind).decimals);
}

double requireNumberValue(NumberKind kind, const QVariant& value, const QString& what)
{
    double number = 0;
    if (!value.isNull()) {
        bool ok = false;
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            number = text.isEmpty() ? 0.0 : text.toDouble(&ok);
            ok = ok || text.isEmpty();
        } else {
            number = value.toDouble(&ok);
        }
        if (!ok) {
            // The message of a value that is not finite: no number at all.
            number = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // A null variant skips conversion and is checked as 0, which passes for every kind.
    requireNumberLimits(kind, number, what);
    return number;
}
