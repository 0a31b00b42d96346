#pragma once

class QLineEdit;
class QWidget;

// An amount box: digits, one decimal point with at most `decimals` digits after
// it, and a leading minus. An empty box (or one holding only "-" or ".") reads as 0.
QLineEdit* NewNumberBox(int decimals, QWidget* parent);
double NumberBoxValue(const QLineEdit* box);
