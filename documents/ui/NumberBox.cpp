/*
 * Builds right-aligned amount boxes whose validator limits what can be typed, and reads their
 * number back, with 0 for text that does not parse.
 */
#include "NumberBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QLineEdit* NewNumberBox(int decimals, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    // With decimals 2, "-3.45" and "12." are accepted and "3.456" is not.
    const QString pattern = QStringLiteral("-?\\d*(\\.\\d{0,%1})?").arg(decimals);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

double NumberBoxValue(const QLineEdit* box)
{
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}
