#pragma once

#include "core/NumberLimits.h"

#include <optional>

class QLineEdit;
class QString;
class QWidget;

// Every number box of the program takes the same keys: digits, a leading minus
// and one decimal point (with at most the kind's decimals). Any other key,
// group separators and decimal commas included, is refused where it is typed,
// and a pasted text holding one is refused whole: what the box shows is what is
// read, never a text that reads as something else or as nothing.

// Makes a line edit a number box of that kind: right-aligned, taking the keys
// above (see numberInputPattern); a whole-number box takes no decimal point.
void setNumberInput(QLineEdit* edit, NumberKind kind, bool whole = false);

// A new number box of that kind showing 0.
QLineEdit* newNumberEdit(QWidget* parent, const QString& objectName, NumberKind kind = NumberKind::Money);

// The box's number; nothing when it is empty or holds only a sign or a point.
std::optional<double> numberInputValue(const QLineEdit* edit);

// What keeps the box's text from being taken as a number of that kind, in words
// naming the box (`what`): "<what>不是有效的数值" for a text that is no number
// (a lone sign or point), else the limit's message. Empty for a number within
// the limits and for an empty box (what empty means is the caller's).
QString numberInputError(const QLineEdit* edit, NumberKind kind, const QString& what);

// When numberInputError has something to say, shows it ("提示", information
// icon), puts the focus back into the box with its text selected and returns
// true: the caller stays where it is.
bool refuseNumberInput(QLineEdit* edit, NumberKind kind, const QString& what);

// When `value` is outside the limits of `kind`, shows why ("提示", information
// icon), puts the focus back into the box with its text selected and returns
// true: the caller stays where it is. False when the value is within the limits.
bool refuseOutsideLimits(QLineEdit* edit, NumberKind kind, double value, const QString& what = QString());
