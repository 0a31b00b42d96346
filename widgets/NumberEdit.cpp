/*
 * Sets up number line edits with a regular-expression validator and checks their text:
 * numberInputValue parses the trimmed text, numberInputError turns a failed parse or a limit
 * breach into a message, and the refuse functions show that message through the prompter and send
 * the focus back to the box.
 */
#include "NumberEdit.h"

#include "Prompter.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
void showRefusal(QLineEdit* edit, const QString& text)
{
    prompter().message(MsgIcon::Information, QStringLiteral("提示"), text);
    // Focus first, then select all, so the next keystroke replaces the refused text.
    edit->setFocus();
    edit->selectAll();
}
}  // namespace

QLineEdit* newNumberEdit(QWidget* parent, const QString& objectName, NumberKind kind)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    setNumberInput(e, kind);
    e->setText(QStringLiteral("0"));
    return e;
}

void setNumberInput(QLineEdit* edit, NumberKind kind, bool whole)
{
    // As many digits as are typed: an over-long entry reaches the range check.
    const QString pattern = whole ? QStringLiteral(R"(-?\d*)") : numberInputPattern(kind);
    // The validator is parented to the edit and freed with it; a whole-number box takes an
    // optional minus and any run of digits.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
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

QString numberInputError(const QLineEdit* edit, NumberKind kind, const QString& what)
{
    if (edit->text().trimmed().isEmpty()) {
        return QString();
    }
    const std::optional<double> v = numberInputValue(edit);
    if (!v) {
        return what + QStringLiteral("不是有效的数值");
    }
    return numberLimitError(kind, *v, what);
}

bool refuseNumberInput(QLineEdit* edit, NumberKind kind, const QString& what)
{
    const QString err = numberInputError(edit, kind, what);
    if (err.isEmpty()) {
        return false;
    }
    showRefusal(edit, err);
    return true;
}

bool refuseOutsideLimits(QLineEdit* edit, NumberKind kind, double value, const QString& what)
{
    const QString err = numberLimitError(kind, value, what);
    if (err.isEmpty()) {
        return false;
    }
    showRefusal(edit, err);
    return true;
}
