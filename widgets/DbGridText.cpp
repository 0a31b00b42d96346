#include "DbGridText.h"

#include "core/DbError.h"
#include "core/MyFun.h"
#include "core/ValueTypes.h"

#include <cmath>

namespace {

// Number of decimals a numeric display format asks for ("0.00" -> 2, "0" -> 0).
int formatDecimals(const QString& f)
{
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return 0;
    }
    int n = 0;
    for (qsizetype i = dot + 1; i < f.size(); ++i) {
        if (f[i] == QLatin1Char('0') || f[i] == QLatin1Char('#')) {
            ++n;
        } else {
            break;
        }
    }
    return n;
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
    return d == 0 ? 0.0 : d;
}

QString FormatFloatText(double value, const QString& format)
{
    if (format.isEmpty()) {
        if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15) {
            return QString::number(static_cast<qint64>(value));
        }
        return QString::number(value, 'g', 15);
    }
    return FloatToFixed(value, formatDecimals(format));
}
