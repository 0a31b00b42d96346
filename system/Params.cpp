/*
 * Loads and saves the parameters form: the shop name as parameter DW in the database, the receipt
 * settings in the Print section of the ini file, the receipt header and footer as GBK text files,
 * and the code rules SPNO and BARCODE. SaveParams checks the font size and both rule widths before
 * its first write, so a refused form writes nothing. Rule parts alternate between literal text and
 * tokens, saved as the names in kTokens.
 */
#include "Params.h"

#include "core/DbError.h"
#include "core/GbkLines.h"
#include "core/MyFun.h"
#include "core/TextLimits.h"
#include "core/TicketSettings.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kPrint = QStringLiteral("Print");

// Index matches CodeTokenNames; index 0 is the blank token, saved as an empty string.
const char* const kTokens[] = {"", "MODAL", "COLOR", "SIZE"};
constexpr int kTokenCount = 4;

CodeRuleEdit loadRule(Connection& conn, const QString& codeno)
{
    int codetype = 0;
    int codewidth = 0;
    CodeParts parts;
    GetCodeRule(conn, codeno, codetype, codewidth, parts);
    CodeRuleEdit r;
    r.codetype = codetype;
    // The width reaches the form as text, so an edited width is checked by requireRule before it
    // is saved.
    r.width = QString::number(codewidth);
    r.parts = parts;
    return r;
}

// A whole number as the form's number box of that many digits takes it;
// Refused otherwise. An automatic code is padded to its width: a width beyond
// the box's would make codes of any length.
void requireWholeNumber(const QString& text, int digits, const QString& what)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    // Digits only: an empty text, a sign or a decimal point fails. With digits 3, "1000" passes
    // the pattern but is refused as beyond 0 to 999; so is "0999", as leading zeros count.
    if (!number.match(text).hasMatch()) {
        throw Refused(what + QStringLiteral("不是有效的数值"));
    }
    if (text.size() > digits) {
        throw Refused(QStringLiteral("%1超出范围，必须在0到%2之间").arg(what, QString(digits, QLatin1Char('9'))));
    }
}

void requireRule(const CodeRuleEdit& r, const QString& what)
{
    // An empty width is allowed: CodeWidthToSave saves it as 6.
    if (!r.width.isEmpty()) {
        requireWholeNumber(r.width, kCodeWidthDigits, what + QStringLiteral("宽度"));
    }
}

void saveRule(Connection& conn, const QString& codeno, const CodeRuleEdit& r)
{
    CodeParts parts = r.parts;
    // Even indices 0, 2, 4 and 6 hold literal text; odd indices 1, 3 and 5 hold tokens, normalised
    // so "color" is saved as COLOR and an unknown token as an empty string.
    for (int i = 0; i < 7; i += 2) {
        parts[i] = withoutControlCharacters(parts[i]);
    }
    for (int i = 1; i < 7; i += 2) {
        parts[i] = CodeTokenOf(CodeTokenIndex(parts[i]));
    }
    SetCodeRule(conn, codeno, CodeTypeToSave(r.codetype), CodeWidthToSave(r.width), parts);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

QStringList CodeTokenNames()
{
    return {QStringLiteral("空白"), QStringLiteral("款号"), QStringLiteral("颜色"), QStringLiteral("尺码")};
}

int CodeTokenIndex(const QString& token)
{
    // Starts at 1, so an empty or unknown token, matched case-insensitively, falls to 0, the
    // blank.
    for (int i = 1; i < kTokenCount; ++i) {
        if (token.compare(QLatin1String(kTokens[i]), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return 0;
}

QString CodeTokenOf(int index)
{
    return index > 0 && index < kTokenCount ? QString::fromLatin1(kTokens[index]) : QString();
}

int CodeTypeToSave(int codetype)
{
    // Any code type other than 1 or 2 is saved as 0.
    return codetype == 1 || codetype == 2 ? codetype : 0;
}

int CodeWidthToSave(const QString& width)
{
    return width.isEmpty() ? 6 : SafeStrToInt(width);
}

ParamsData LoadParams(Connection& conn)
{
    ParamsData d;
    d.dw = GetParam(conn, QStringLiteral("DW"));
    const TicketSettings s = LoadTicketSettings();
    d.mode = SafeStrToInt(s.Mode);
    d.size = s.Size;
    // Only the exact text "1" turns a flag on; anything else is off.
    d.ask = s.Ask == QStringLiteral("1");
    d.preview = s.Preview == QStringLiteral("1");
    d.qian = s.Qian == QStringLiteral("1");
    d.temp = SafeStrToInt(s.Temp);
    d.printer = SafeStrToInt(s.Printer);
    // A missing header or footer file leaves those lines untouched.
    if (QFileInfo::exists(TicketHeaderPath())) {
        d.header = ReadGbkLines(TicketHeaderPath());
    }
    if (QFileInfo::exists(TicketFooterPath())) {
        d.footer = ReadGbkLines(TicketFooterPath());
    }
    d.spno = loadRule(conn, QStringLiteral("SPNO"));
    d.barcode = loadRule(conn, QStringLiteral("BARCODE"));
    return d;
}

void SaveParams(Connection& conn, const ParamsData& d)
{
    // The font size must be given, unlike a code width, as a number of at most kFontSizeDigits
    // digits.
    if (d.size.isEmpty()) {
        throw Refused(QStringLiteral("字号不能为空"));
    }
    requireWholeNumber(d.size, kFontSizeDigits, QStringLiteral("字号"));
    requireRule(d.spno, QStringLiteral("商品编码"));
    requireRule(d.barcode, QStringLiteral("商品条码"));
    // The shop's name goes into the status bar and on every receipt.
    SetParam(conn, QStringLiteral("DW"), withoutControlCharacters(d.dw));
    WriteIniStr(kPrint, QStringLiteral("Mode"), QString::number(d.mode));
    WriteIniStr(kPrint, QStringLiteral("Size"), d.size);
    WriteIniStr(kPrint, QStringLiteral("Ask"), flag(d.ask));
    WriteIniStr(kPrint, QStringLiteral("Preview"), flag(d.preview));
    WriteIniStr(kPrint, QStringLiteral("Qian"), flag(d.qian));
    WriteIniStr(kPrint, QStringLiteral("Temp"), QString::number(d.temp));
    WriteIniStr(kPrint, QStringLiteral("Printer"), QString::number(d.printer));
    WriteGbkLines(TicketHeaderPath(), d.header);
    WriteGbkLines(TicketFooterPath(), d.footer);
    saveRule(conn, QStringLiteral("SPNO"), d.spno);
    saveRule(conn, QStringLiteral("BARCODE"), d.barcode);
}
