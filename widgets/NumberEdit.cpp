#include "NumberEdit.h"

#include "Prompter.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QLineEdit* newNumberEdit(QWidget* parent, const QString& objectName, NumberKind kind)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    setNumberInput(e, kind);
    e->setText(QStringLiteral("0"));
    return e;
}

void setNumberInput(QLineEdit* edit, NumberKind kind)
{
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(numberInputPattern(kind)), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::optional<double> numberInputValue(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

bool refuseOutsideLimits(QLineEdit* edit, NumberKind kind, double value, const QString& what)
{
    const QString err = numberLimitError(kind, value, what);
    if (err.isEmpty()) {
        return false;
    }
    prompter().message(MsgIcon::Information, QStringLiteral("提示"), err);
    edit->setFocus();
    edit->selectAll();
    return true;
}
