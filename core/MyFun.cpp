/*
 * Helpers shared by the forms: text-to-number conversions that read blank text as 0 and raise
 * ConvertError on anything malformed, and decimal rounding done on the number's decimal digits.
 * Fixed-width text is measured in GBK bytes, ASCII one byte and every other character two. The
 * settings file is read and rewritten as a list of lines, so a write changes only the key's line
 * (or adds lines) and every other line keeps its bytes and line end. Level-coded codes are checked
 * and split against a table of level lengths, and hotkey names, Qt keys and modifiers map onto one
 * shared set of key codes and modifier indices.
 */
#include "MyFun.h"

#include "AppPaths.h"
#include "GbkLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Removes leading and trailing characters below code 33 (blanks and control
// characters).
QString trimLow(const QString& s)
{
    // Works on UTF-16 units; an all-blank string gives an empty result.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() < 33) {
        ++b;
    }
    while (e > b && s.at(e - 1).unicode() < 33) {
        --e;
    }
    return s.mid(b, e - b);
}

[[noreturn]] void throwInvalidInteger(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

[[noreturn]] void throwInvalidFloat(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Optional sign followed by at least one digit, nothing else.
bool looksLikeInteger(const QString& t)
{
    // Only ASCII digits pass, so "+", "" and full-width digits are rejected before toLongLong sees
    // them.
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    if (i == t.size()) {
        return false;
    }
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t.at(i))) {
            return false;
        }
    }
    return true;
}

// [sign] digits [. [digits]] | [sign] . digits, then an optional exponent.
bool looksLikeFloat(const QString& t)
{
    // Examples: "1.", ".5" and "1e5" pass; ".", "1e", "e5", "inf" and hexadecimal text do not.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && isAsciiDigit(t.at(i))) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(t.at(i))) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
            ++i;
        }
        int expDigits = 0;
        while (i < n && isAsciiDigit(t.at(i))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == n;
}

// Fixed-point text of value with exactly `digits` decimals. The value is first
// taken as decimal text of 18 significant digits; the first digit dropped after
// that decides the rounding, 5 or more raising the magnitude. Working on the
// decimal digits (not on value * 10^digits) is what makes 0.125 -> 0.13 and
// 1007.505 -> 1007.51 while 2.675, stored slightly below, gives 2.67.
std::string roundedFixedText(double value, int digits)
{
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    digits = std::max(digits, 0);
    constexpr int kSignificant = 18;

    // signbit also catches -0.0, which the zero check further down turns back into plain "0".
    bool negative = std::signbit(value);
    char buf[64];
    // Scientific form with 17 digits after the point gives 18 significant digits: 2.675 becomes
    // 2.67499999999999982e+00, so mantissa "267499999999999982" and exp10 0.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             kSignificant - 1);
    const std::string sci(buf, res.ptr);  // d.ddddddddddddddddde[+-]xx

    std::string mantissa;
    std::size_t pos = 0;
    for (; pos < sci.size() && sci[pos] != 'e'; ++pos) {
        if (sci[pos] >= '0' && sci[pos] <= '9') {
            mantissa.push_back(sci[pos]);
        }
    }
    int exp10 = 0;
    if (pos < sci.size()) {
        const char* first = sci.data() + pos + 1;
        // from_chars takes a minus sign but not a plus, so the plus is stepped over.
        if (*first == '+') {
            ++first;
        }
        std::from_chars(first, sci.data() + sci.size(), exp10);
    }

    // mantissa[i] stands for mantissa[i] * 10^(exp10 - i). Keep the digits whose
    // place is 10^-digits or larger.
    const long long keep = static_cast<long long>(exp10) + digits + 1;
    std::string kept;
    int keptExp = exp10;  // place of kept[0]
    if (keep >= static_cast<long long>(mantissa.size())) {
        kept = mantissa;
    } else if (keep >= 0) {
        kept = mantissa.substr(0, static_cast<std::size_t>(keep));
        if (mantissa[static_cast<std::size_t>(keep)] >= '5') {
            long long i = keep - 1;
            // A run of nines carries: 9.996 to 2 decimals keeps "999", which becomes "1000" with
            // keptExp 1, giving 10.00.
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++kept[static_cast<std::size_t>(i)];
            } else {
                // Also reached when keep is 0 and the first mantissa digit is 5 or more: 0.005 to
                // 2 decimals gives kept "1" at place 10^-2, so 0.01.
                kept.insert(kept.begin(), '1');
                ++keptExp;
            }
        }
    }
    // keep < 0: the first dropped digit is a leading zero, the result is 0.

    auto digitAt = [&](long long place) -> char {
        const long long idx = static_cast<long long>(keptExp) - place;
        if (idx >= 0 && idx < static_cast<long long>(kept.size())) {
            return kept[static_cast<std::size_t>(idx)];
        }
        return '0';
    };

    std::string intPart;
    // Runs from the highest kept place down to the units, which is always included; leading zeros
    // are then stripped, leaving "0" when every digit is zero.
    for (long long place = std::max(keptExp, 0); place >= 0; --place) {
        intPart.push_back(digitAt(place));
    }
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string("0") : intPart.substr(firstNonZero);

    std::string fracPart;
    for (long long place = -1; place >= -static_cast<long long>(digits); --place) {
        fracPart.push_back(digitAt(place));
    }

    // A value that rounds to zero is plain zero, never "-0.00".
    if (kept.find_first_not_of('0') == std::string::npos) {
        negative = false;
    }

    std::string text;
    if (negative) {
        text.push_back('-');
    }
    text += intPart;
    if (digits > 0) {
        text.push_back('.');
        text += fracPart;
    }
    return text;
}

// GBK bytes of one code point: ASCII 1, anything else 2 (characters GBK lacks
// included).
int gbkBytes(char32_t cp)
{
    return cp < 0x80 ? 1 : 2;
}

// Calls f(codePointStart, codePointLength, bytes) for every code point.
template <typename F>
void forEachCodePoint(const QString& s, F f)
{
    // A surrogate pair is one code point; a lone surrogate is taken by itself and counts 2 bytes.
    // f returning false stops the walk.
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        char32_t cp = c.unicode();
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, s.at(i + 1));
            len = 2;
        }
        if (!f(i, len, gbkBytes(cp))) {
            return;
        }
        i += len;
    }
}

// Bytes start to start + count - 1 (from 1) of the GBK form of s, as text. A
// character is taken only when all its bytes lie inside the range, so a
// double-byte character is never cut in half.
QString gbkMid(const QString& s, int start, int count)
{
    // Example: in "ab中c" the bytes are a 1, b 2, 中 3-4 and c 5, so gbkMid(s, 3, 1) gives "" and
    // gbkMid(s, 2, 3) gives "b中". A start below 1 counts from 1, and last is long long so a count
    // of INT_MAX does not overflow.
    if (count <= 0) {
        return QString();
    }
    const long long first = std::max(start, 1);
    const long long last = first + count - 1;
    QString piece;
    long long pos = 1;
    forEachCodePoint(s, [&](qsizetype i, qsizetype len, int bytes) {
        if (pos >= first && pos + bytes - 1 <= last) {
            piece += s.mid(i, len);
        }
        pos += bytes;
        return pos <= last;
    });
    return piece;
}

// ---- jxct.ini ----

QString decodeGbk(const QByteArray& bytes)
{
    // Without a GBK codec each byte becomes one Latin-1 character, so a line still splits at '[',
    // ']' and '='.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return decoder.decode(bytes);
}

// Keeping each line's end lets untouched lines be written back byte for byte.
struct IniLine {
    QByteArray text;  // without the line end
    QByteArray eol;   // "\r\n", "\n" or "" (last line without a line end)
};

// A final line end adds no empty line and empty data gives no lines; a CR not followed by LF stays
// in the text.
QList<IniLine> splitIniLines(const QByteArray& data)
{
    QList<IniLine> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.append({data.mid(start), QByteArray()});
            break;
        }
        QByteArray text = data.mid(start, nl - start);
        if (text.endsWith('\r')) {
            text.chop(1);
            lines.append({text, QByteArrayLiteral("\r\n")});
        } else {
            lines.append({text, QByteArrayLiteral("\n")});
        }
        start = nl + 1;
    }
    return lines;
}

enum class IniLineKind { Other, Section, Key };

struct ParsedIniLine {
    IniLineKind kind = IniLineKind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed
};

ParsedIniLine parseIniLine(const QByteArray& raw)
{
    ParsedIniLine p;
    const QString s = trimLow(decodeGbk(raw));
    // A line starting with '[' is a section only if a ']' follows; the last ']' closes it, so
    // "[a]b]" names "a]b". Any other line is a key when it holds '=', split at the first one, and
    // Other when it does not.
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            p.kind = IniLineKind::Section;
            p.name = trimLow(s.mid(1, close - 1));
            return p;
        }
    }
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        p.kind = IniLineKind::Key;
        p.name = trimLow(s.left(eq));
        p.value = trimLow(s.mid(eq + 1));
    }
    return p;
}

bool sameIniName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header line of the section, -1 when there is none.
qsizetype findIniSection(const QList<IniLine>& lines, const QString& section)
{
    // Only the first section of a name is found, so the keys of a repeated section are neither
    // read nor written.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedIniLine p = parseIniLine(lines.at(i).text);
        if (p.kind == IniLineKind::Section && sameIniName(p.name, section)) {
            return i;
        }
    }
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype iniSectionEnd(const QList<IniLine>& lines, qsizetype header)
{
    // A section runs to the next header or to the end of the file.
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (parseIniLine(lines.at(i).text).kind == IniLineKind::Section) {
            return i;
        }
    }
    return lines.size();
}

[[noreturn]] void throwIniWriteError(const QString& path)
{
    throw IniWriteError(
        QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)).toStdString());
}

}  // namespace

// ---- conversions and formatting ----

int SafeStrToInt(const QString& s)
{
    // Blank text is 0; " 12 " gives 12, while "12.5", "1e3" and anything outside int range, such
    // as 3000000000, raise ConvertError.
    const QString t = trimLow(s);
    if (t.isEmpty()) {
        return 0;
    }
    if (!looksLikeInteger(t)) {
        throwInvalidInteger(t);
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < INT_MIN || n > INT_MAX) {
        throwInvalidInteger(t);
    }
    return static_cast<int>(n);
}

double SafeStrToFloat(const QString& s)
{
    // Blank text is 0; text that overflows to infinity, such as "1e999", raises ConvertError like
    // malformed text.
    const QString t = trimLow(s);
    if (t.isEmpty()) {
        return 0.0;
    }
    if (!looksLikeFloat(t)) {
        throwInvalidFloat(t);
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        throwInvalidFloat(t);
    }
    return d;
}

QString IntToStrZero(int value, int length)
{
    return IntToStrZero(static_cast<qint64>(value), length);
}

QString IntToStrZero(qint64 value, int length)
{
    // Example: -5 at length 4 gives "00-5"; a text already as long as length or longer is kept
    // whole.
    QString text = QString::number(value);
    if (text.size() < length) {
        // A negative value gets its zeros in front of the minus sign.
        text.prepend(QString(length - text.size(), QLatin1Char('0')));
    }
    return text;
}

double RoundFloat(double value, int digits)
{
    // NaN and infinities come back unchanged instead of going through the text form.
    if (!std::isfinite(value)) {
        return value;
    }
    // The result is the double nearest the rounded decimal text: RoundFloat(2.675, 2) gives 2.67
    // and RoundFloat(0.125, 2) gives 0.13.
    const std::string text = roundedFixedText(value, digits);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString FloatToFixed(double value, int digits)
{
    // NaN gives "NAN" and infinities "INF" or "-INF".
    return QString::fromStdString(roundedFixedText(value, digits));
}

int VarToIntDef(const QVariant& v)
{
    if (v.isNull()) {
        return 0;
    }
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // A floating value goes to the nearest integer, a half to the even one.
            const double d = std::nearbyint(v.toDouble());
            if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) {
                throwInvalidInteger(v.toString());
            }
            return static_cast<int>(d);
        }
        // Integer text goes through SafeStrToInt, blank text included (0). Decimal text is read as
        // a double and rounded to the nearest integer, so " 7.6 " gives 8 and "2.5" gives 2. Any
        // other text raises ConvertError.
        case QMetaType::QString: {
            const QString t = v.toString();
            const QString trimmed = trimLow(t);
            if (looksLikeInteger(trimmed) || trimmed.isEmpty()) {
                return SafeStrToInt(t);
            }
            if (looksLikeFloat(trimmed)) {
                return VarToIntDef(QVariant(SafeStrToFloat(t)));
            }
            throwInvalidInteger(trimmed);
        }
        default: {
            // Every other type must convert through toLongLong and fit in int.
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok || n < INT_MIN || n > INT_MAX) {
                throwInvalidInteger(v.toString());
            }
            return static_cast<int>(n);
        }
    }
}

double VarToFloatDef(const QVariant& v)
{
    if (v.isNull()) {
        return 0.0;
    }
    // Text is held to the strict float syntax; other types use QVariant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        return SafeStrToFloat(v.toString());
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        throwInvalidFloat(v.toString());
    }
    return d;
}

QString VarToStrDef(const QVariant& v)
{
    if (v.isNull()) {
        return QString();
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // 15 significant digits: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

bool IsDigits(const QString& s)
{
    // Only ASCII digits count, and an empty string passes.
    return std::all_of(s.cbegin(), s.cend(), isAsciiDigit);
}

// Example: prefix "XS" is 2 bytes, so "XS000123" gives 123, while a Chinese prefix counts 2 bytes
// per character. A blank rest gives 0, and a non-numeric rest raises ConvertError.
int NumAfterPrefix(const QString& billNo, const QString& prefix)
{
    // The first (byte length of prefix) bytes are dropped without comparing them.
    return SafeStrToInt(gbkMid(billNo, GbkLength(prefix) + 1, INT_MAX));
}

QString BracketCode(const QString& s)
{
    // Both brackets must appear somewhere; the code runs from the second character up to the first
    // ']', so "[01]食品" gives "01" and "[]x" gives empty.
    if (!s.contains(QLatin1Char('[')) || !s.contains(QLatin1Char(']'))) {
        return QString();
    }
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    if (close <= 1) {
        return QString();
    }
    return s.mid(1, close - 1);
}

// ---- settings file ----

QString ReadIniStr(const QString& section, const QString& key, const QString& def)
{
    // A missing or unreadable file, section or key gives def, but a key present with an empty
    // value gives an empty string.
    QFile file(AppPaths::iniPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return def;
    }
    const QList<IniLine> lines = splitIniLines(file.readAll());
    file.close();

    const qsizetype header = findIniSection(lines, section);
    if (header < 0) {
        return def;
    }
    const qsizetype end = iniSectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const ParsedIniLine p = parseIniLine(lines.at(i).text);
        if (p.kind == IniLineKind::Key && sameIniName(p.name, key)) {
            return p.value;
        }
    }
    return def;
}

void WriteIniStr(const QString& section, const QString& key, const QString& value)
{
    const QString path = AppPaths::iniPath();

    // Fails before anything is read when there is no GBK codec; past this check the encode lambda
    // below relies on EncodeGbk returning bytes.
    if (!EncodeGbk(QString())) {
        throwIniWriteError(path);
    }
    auto encode = [](const QString& s) -> QByteArray { return *EncodeGbk(s); };

    QList<IniLine> lines;
    // A file that does not exist yet starts as no lines and gets the section and key appended.
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Rewriting a file we cannot read would lose every other setting.
            throwIniWriteError(path);
        }
        lines = splitIniLines(file.readAll());
        file.close();
    }

    const QByteArray crlf = QByteArrayLiteral("\r\n");
    const qsizetype header = findIniSection(lines, section);
    if (header >= 0) {
        const qsizetype end = iniSectionEnd(lines, header);
        qsizetype keyLine = -1;
        for (qsizetype i = header + 1; i < end; ++i) {
            const ParsedIniLine p = parseIniLine(lines.at(i).text);
            if (p.kind == IniLineKind::Key && sameIniName(p.name, key)) {
                keyLine = i;
                // The key keeps its spelling from the file; only its value and any blanks around
                // '=' change, and the line keeps its own line end.
                lines[i].text = encode(p.name + QLatin1Char('=') + value);
                break;
            }
        }
        if (keyLine < 0) {
            // New key after the last non-blank line of the section.
            qsizetype at = header + 1;
            // Example: with "[a]", "x=1", "", "[b]", at becomes 2, so the new key follows "x=1"
            // and the blank line stays before "[b]".
            for (qsizetype i = header + 1; i < end; ++i) {
                if (!trimLow(decodeGbk(lines.at(i).text)).isEmpty()) {
                    at = i + 1;
                }
            }
            // The line before may be the file's last line without a line end; it gets CR LF so
            // that the new key starts its own line.
            if (lines[at - 1].eol.isEmpty()) {
                lines[at - 1].eol = crlf;
            }
            lines.insert(at, {encode(key + QLatin1Char('=') + value), crlf});
        }
    } else {
        if (!lines.isEmpty() && lines.last().eol.isEmpty()) {
            lines.last().eol = crlf;
        }
        // A new section goes at the end of the file.
        lines.append({encode(QLatin1Char('[') + section + QLatin1Char(']')), crlf});
        lines.append({encode(key + QLatin1Char('=') + value), crlf});
    }

    QByteArray data;
    for (const IniLine& line : std::as_const(lines)) {
        data += line.text;
        data += line.eol;
    }

    // Written to a temporary file and renamed over the old one, so a crash
    // never leaves half a settings file behind.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        throwIniWriteError(path);
    }
    if (out.write(data) != data.size() || !out.commit()) {
        throwIniWriteError(path);
    }
}

// ---- level-coded codes ----

namespace {

int levelCount(const CodeLevels& levels)
{
    // levels[0] holds the number of levels, clamped to 0..6; levels[1] onward hold each level's
    // length in GBK bytes.
    return std::clamp(levels[0], 0, 6);
}

}  // namespace

QString CodeMask(const CodeLevels& levels)
{
    // Example: levels {3, 2, 2, 3} give "** ** *** ", one star per byte and a blank after each
    // level.
    QString mask;
    const int count = levelCount(levels);
    for (int k = 1; k <= count; ++k) {
        mask += QString(std::max(levels[k], 0), QLatin1Char('*'));
        mask += QLatin1Char(' ');
    }
    return mask;
}

int GetCodeLevel(const QString& code, const CodeLevels& levels)
{
    const int length = GbkLength(code);
    const int count = levelCount(levels);
    int cumulative = 0;
    // Example with lengths 2, 2, 3: a 4-byte code is level 2, a 7-byte code level 3, and a 3-byte
    // code matches no total and gives 0.
    for (int k = 1; k <= count; ++k) {
        cumulative += levels[k];
        if (cumulative == length) {
            return k;
        }
    }
    return 0;
}

QString GetParentCode(const QString& code, const CodeLevels& levels)
{
    const int length = GbkLength(code);
    // An empty code, a first-level code, or one whose length matches no level has no parent.
    if (length == 0 || levelCount(levels) < 1 || length <= levels[1]) {
        return QString();
    }
    const int level = GetCodeLevel(code, levels);
    if (level <= 1) {
        return QString();
    }
    // Drops the last level's bytes: with lengths 2, 2, 3, "0101003" gives "0101".
    return gbkMid(code, 1, length - levels[level]);
}

bool IsCodeLengthValid(const QString& code, const CodeLevels& levels)
{
    int rest = GbkLength(code);
    if (rest == 0) {
        return false;
    }
    const int count = levelCount(levels);
    // The code must end exactly on a level boundary: with lengths 2, 2, 3, lengths 2, 4 and 7
    // pass, while 3 and 9 do not.
    for (int k = 1; k <= count && rest > 0; ++k) {
        rest -= levels[k];
    }
    return rest == 0;
}

// ---- hotkeys ----

quint16 KeyNameToVK(const QString& name)
{
    // The codes match the ones QtKeyToVK returns, so a name from the settings and a pressed key
    // compare equal. Names compare case-sensitively, and an unknown name gives 0.
    static const struct {
        const char16_t* name;
        quint16 vk;
    } table[] = {
        {u"F1", 0x70},  {u"F2", 0x71},  {u"F3", 0x72}, {u"F4", 0x73}, {u"F5", 0x74},
        {u"F6", 0x75},  {u"F7", 0x76},  {u"F8", 0x77}, {u"F9", 0x78}, {u"F10", 0x79},
        {u"F11", 0x7A}, {u"F12", 0x7B}, {u"+", 0x6B},  {u"*", 0x6A},  {u"/", 0x6F},
        {u"DEL", 0x2E}, {u"ESC", 0x1B}, {u"[", 0xDB},  {u"]", 0xDD},
    };
    for (const auto& entry : table) {
        if (name == QStringView(entry.name)) {
            return entry.vk;
        }
    }
    return 0;
}

int ShiftNameToIndex(const QString& name)
{
    // The same indices as QtModsToShiftIndex: Shift 0, Alt 1, Ctrl 2 and -1 for anything else.
    if (name == u"Shift") {
        return 0;
    }
    if (name == u"Alt") {
        return 1;
    }
    if (name == u"Ctrl") {
        return 2;
    }
    return -1;
}

bool IsHotkeyChar(QChar c)
{
    // The one-character key names of KeyNameToVK's table.
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('[') ||
           c == QLatin1Char(']');
}

int QtKeyToVK(int qtKey, Qt::KeyboardModifiers mods)
{
    // Qt numbers F1 through F12 consecutively, as the code table does.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 0x70 + (qtKey - Qt::Key_F1);
    }
    // "+", "*" and "/" are hotkeys on the numeric pad only; the main keyboard's
    // keys for these characters are other keys.
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    switch (qtKey) {
        case Qt::Key_Plus:
            return keypad ? 0x6B : 0;
        case Qt::Key_Asterisk:
            return keypad ? 0x6A : 0;
        case Qt::Key_Slash:
            return keypad ? 0x6F : 0;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Escape:
            return 0x1B;
        // The square bracket keys give braces while Shift is held; it is the same key.
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 0xDB;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 0xDD;
        default:
            return 0;
    }
}

int QtModsToShiftIndex(Qt::KeyboardModifiers mods)
{
    // The keypad flag is masked off, so a keypad key with Shift still gives 0. Exactly one of
    // Shift, Alt or Ctrl must be held; no modifier, two of them, or Meta gives -1.
    const Qt::KeyboardModifiers held =
        mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ShiftModifier) {
        return 0;
    }
    if (held == Qt::AltModifier) {
        return 1;
    }
    if (held == Qt::ControlModifier) {
        return 2;
    }
    return -1;
}

// ---- fixed-width text ----

int GbkLength(const QString& s)
{
    int total = 0;
    // Example: "ab中" is 4 bytes.
    forEachCodePoint(s, [&](qsizetype, qsizetype, int bytes) {
        total += bytes;
        return true;
    });
    return total;
}

QString StrOfChar(QChar c, int count)
{
    if (count <= 0) {
        return QString();
    }
    return QString(count, c);
}

QString RepeatChar(QChar c, int count)
{
    return StrOfChar(c, count);
}

QString CopyText(const QString& s, int start, int count)
{
    // A byte range of s taken by gbkMid, with blanks and control characters trimmed from both
    // ends.
    return trimLow(gbkMid(s, start, count));
}

QString PadText(const QString& s, QChar pad, int width, int alignment)
{
    // When s is at least width bytes it is cut to width bytes and trimmed, and a character that
    // would straddle the end is left out: "ab中" at width 3 gives "ab" plus one pad.
    const int length = GbkLength(s);
    if (width <= length) {
        QString piece = CopyText(s, 1, width);
        if (GbkLength(piece) < width) {
            // Only one pad character, even when more than one byte is missing.
            piece += pad;
        }
        return piece;
    }
    const int n = width - length;
    // n is the number of missing bytes, filled with n pad characters. Alignment 0 pads on the
    // right, 1 on the left, and 2 on both sides with the odd one on the right, so n = 3 gives one
    // pad on the left and two on the right. Any other alignment returns s as it is.
    switch (alignment) {
        case 0:
            return s + StrOfChar(pad, n);
        case 1:
            return StrOfChar(pad, n) + s;
        case 2: {
            QString text = StrOfChar(pad, n / 2) + s + StrOfChar(pad, n / 2);
            if (n % 2 != 0) {
                text += pad;
            }
            return text;
        }
        default:
            return s;
    }
}
