#pragma once

// General helper procedures shared by every part of the program: conversions,
// rounding, the level-coded category codes, hotkey names, fixed-width receipt
// text and the workstation's settings file jxct.ini. Plain procedures, no state.

#include <QString>
#include <QVariant>
#include <Qt>

#include <array>
#include <stdexcept>
#include <string>

// Raised when a text is not the number it should be. The message has the same
// wording as the conversion errors users have always seen, e.g.
// "'abc' is not a valid integer value".
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when jxct.ini cannot be written ("无法写入文件 <file>").
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Level array of a category code rule: element 0 is the number of levels (at
// most 6), elements 1 to 6 the widths of levels 1 to 6.
using CodeLevels = std::array<int, 7>;

// ---- conversions and formatting ----

// Text to integer: blanks and control characters around it are ignored, an
// empty text gives 0, anything but a decimal integer raises ConvertError.
int SafeStrToInt(const QString& s);
// Same for a decimal number with "." as decimal separator.
double SafeStrToFloat(const QString& s);
// Decimal text of value with "0" put in front until it is length characters long.
QString IntToStrZero(int value, int length);
// The same for 64-bit values (automatic goods codes and barcodes run past int).
QString IntToStrZero(qint64 value, int length);
// value rounded to digits decimals through its decimal text (18 significant
// digits, an exact half away from zero).
double RoundFloat(double value, int digits);
// value as fixed-point text with exactly digits decimals, rounded as RoundFloat;
// never "-0.00".
QString FloatToFixed(double value, int digits);

// Nullable database values: an invalid or null QVariant is Null.
int VarToIntDef(const QVariant& v);
double VarToFloatDef(const QVariant& v);
QString VarToStrDef(const QVariant& v);

// True when every character is "0" to "9" (the empty text gives true).
bool IsDigits(const QString& s);
// SafeStrToInt of the bill number without its first (byte length of prefix) bytes.
int NumAfterPrefix(const QString& billNo, const QString& prefix);
// The code out of "[" + code + "]" + name; empty when there is no such code.
QString BracketCode(const QString& s);

// ---- settings file jxct.ini beside the executable ----

QString ReadIniStr(const QString& section, const QString& key, const QString& def);
void WriteIniStr(const QString& section, const QString& key, const QString& value);

// ---- level-coded codes ----

QString CodeMask(const CodeLevels& levels);
int GetCodeLevel(const QString& code, const CodeLevels& levels);
QString GetParentCode(const QString& code, const CodeLevels& levels);
bool IsCodeLengthValid(const QString& code, const CodeLevels& levels);

// ---- hotkeys ----

// "F1".."F12", "+", "*", "/", "DEL", "ESC", "[", "]" (case-sensitive) to the
// virtual-key code; 0 for any other name.
quint16 KeyNameToVK(const QString& name);
// "Shift" 0, "Alt" 1, "Ctrl" 2, anything else -1.
int ShiftNameToIndex(const QString& name);
// The characters whose keys are hotkeys and must not reach an input box.
bool IsHotkeyChar(QChar c);
// A Qt key event's key to the virtual-key code of the hotkey table; 0 for keys
// outside it. The numeric-pad keys need Qt::KeypadModifier.
int QtKeyToVK(int qtKey, Qt::KeyboardModifiers mods);
// Modifiers held exactly Shift 0, exactly Alt 1, exactly Ctrl 2, anything else -1.
int QtModsToShiftIndex(Qt::KeyboardModifiers mods);

// ---- fixed-width text (lengths and positions count GBK bytes) ----

// Bytes of the text in GBK: an ASCII character 1, any other character 2.
int GbkLength(const QString& s);
QString StrOfChar(QChar c, int count);
QString RepeatChar(QChar c, int count);
// Bytes start to start + count - 1 (from 1), never half a character, trimmed.
QString CopyText(const QString& s, int start, int count);
// The text fitted to width bytes; alignment 0 left, 1 right, 2 centre.
QString PadText(const QString& s, QChar pad, int width, int alignment);
