#pragma once

#include <QString>
#include <QVariant>

// Texts and numbers as the grid shows and takes them.

// Text of a number in a display format such as "0.00" or "0": the value with as
// many decimals as the format has after its point, rounded as RoundFloat does;
// a "#" after the zeros is a decimal shown only when it is not a trailing zero
// ("0.00##": 12.50, 0.333, 0.3333).
// An empty format gives the general form (whole numbers without decimals, others
// with up to 15 significant digits).
QString FormatFloatText(double value, const QString& format);

// A value held as a number (whole or floating), not as text.
bool isNumberValue(const QVariant& v);

// The parts of a two-level column title "upper|lower" (see DbGridColumn::title);
// a title without "|" is all lower part.
QString upperTitle(const QString& title);
QString lowerTitle(const QString& title);

// The refusal of a text typed into a number cell that is no number.
QString notANumber(const QString& text);

// The number typed into a number cell; a text that is no number is refused in
// words the user reads, and "-0" is taken as 0 (it would show with its sign).
double typedNumber(const QString& text);

namespace dbgrid {

// Room a footer cell leaves on each side of its text, and what the style keeps
// free on each side of a cell's text (a little more, so a tooltip is never missing).
constexpr int kFooterPad = 3;
constexpr int kCellPad = 4;

// A number to add into a footer sum: text that is no number counts as 0.
double sumValue(const QVariant& v);

// A format made of date and time letters ("yyyy-MM-dd") rather than digits.
bool isDateFormat(const QString& f);

}  // namespace dbgrid
