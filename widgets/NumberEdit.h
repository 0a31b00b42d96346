#pragma once

#include "core/NumberLimits.h"

#include <optional>

class QLineEdit;
class QString;
class QWidget;

// Makes a line edit a number box of that kind: right-aligned, taking a minus,
// digits and at most the kind's decimals (see numberInputPattern).
void setNumberInput(QLineEdit* edit, NumberKind kind);

// A new number box of that kind showing 0.
QLineEdit* newNumberEdit(QWidget* parent, const QString& objectName, NumberKind kind = NumberKind::Money);

// The box's number; nothing when it is empty or holds only a sign or a point.
std::optional<double> numberInputValue(const QLineEdit* edit);

// When `value` is outside the limits of `kind`, shows why ("提示", information
// icon), puts the focus back into the box with its text selected and returns
// true: the caller stays where it is. False when the value is within the limits.
bool refuseOutsideLimits(QLineEdit* edit, NumberKind kind, double value, const QString& what = QString());
