/*
 * Turns grid values to and from text: it formats numbers by a display format's range of decimals,
 * parses typed numbers and refuses bad ones with a message for the user, splits two-level titles
 * at "|", and reads the terms of a footer sum. FormatFloatText gets the decimal range from
 * formatDecimals, rounds to the most decimals with FloatToFixed, and then trims trailing zeros
 * down to the least.
 */
#include "DbGridText.h"

#include "core/DbError.h"
#include "core/MyFun.h"
#include "core/ValueTypes.h"

#include <cmath>

namespace {

// Decimals a numeric display format shows: each "0" after the point always, each
// "#" after them only when it is not a trailing zero ("0.00" -> 2 and 2,
// "0.00##" -> 2 to 4, "0" -> none).
struct FormatDecimals {
    int least = 0;
    int most = 0;
};

FormatDecimals formatDecimals(const QString& f)
{
    FormatDecimals d;
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return d;
    }
    for (qsizetype i = dot + 1; i < f.size(); ++i) {
        // A "0" counts only while no "#" has been seen; after a "#", a "0" ends the scan like any
        // other character, so "0.#0" gives 0 to 1.
        if (f[i] == QLatin1Char('0') && d.most == d.least) {
            ++d.least;
            ++d.most;
        } else if (f[i] == QLatin1Char('#')) {
            ++d.most;
        } else {
            break;
        }
    }
    return d;
}

}  // namespace

namespace dbgrid {

double sumValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        return 0.0;
    }
    if (isNumberValue(v)) {
        return v.toDouble();
    }
    bool ok = false;
    // Text such as " 12.5 " counts by its trimmed number, and text that does not parse adds 0.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

bool isDateFormat(const QString& f)
{
    return f.contains(QLatin1Char('y')) || f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('M')) ||
           f.contains(QLatin1Char('H'));
}

}  // namespace dbgrid

bool isNumberValue(const QVariant& v)
{
    return isNumberType(v.typeId());
}

QString upperTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    // With no bar the upper part is empty, and lowerTitle below returns the whole title.
    return bar < 0 ? QString() : title.left(bar);
}

QString lowerTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

QString notANumber(const QString& text)
{
    return QStringLiteral("“%1”不是有效的数字").arg(text.trimmed());
}

double typedNumber(const QString& text)
{
    double d = 0;
    try {
        d = SafeStrToFloat(text);
    } catch (const ConvertError&) {
        throw Refused(notANumber(text));
    }
    // A parsed -0.0 compares equal to 0, so it comes back as a plain 0.0 and loses its sign.
    return d == 0 ? 0.0 : d;
}

QString FormatFloatText(double value, const QString& format)
{
    if (format.isEmpty()) {
        // Whole finite values below 1e15 print as integers, so 3.0 shows as "3"; any other value
        // uses 15 significant digits.
        if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15) {
            return QString::number(static_cast<qint64>(value));
        }
        return QString::number(value, 'g', 15);
    }
    const FormatDecimals d = formatDecimals(format);
    QString text = FloatToFixed(value, d.most);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype keep = text.size();
        // Trailing zeros are cut no further than the least decimals: with "0.00##", 12.5 becomes
        // "12.5000" and is trimmed to "12.50".
        while (keep > dot + 1 + d.least && text[keep - 1] == QLatin1Char('0')) {
            --keep;
        }
        if (keep == dot + 1) {
            --keep;  // no decimals left: no point either
        }
        text.truncate(keep);
    }
    return text;
}
