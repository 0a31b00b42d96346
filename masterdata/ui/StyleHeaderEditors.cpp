/*
 * Moves a style's descriptive values between a GoodsStyleHeader and its editors, and holds the
 * five number editors to their limits. read, show and clear each cover every editor except the
 * style number. setNumberInputs and refusedByLimits both walk the table from numbers(), and its
 * order decides which number is refused first.
 */
#include "StyleHeaderEditors.h"

#include "widgets/DbGrid.h"
#include "widgets/NumberEdit.h"
#include "widgets/PickEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>

namespace {
double numberOf(const QLineEdit* e)
{
    // Any text that gives no value, an empty one included, counts as 0.
    return numberInputValue(e).value_or(0.0);
}
}  // namespace

void StyleHeaderEditors::read(GoodsStyleHeader& h) const
{
    h.spname = name->text();
    h.spdw = spdw->text();
    h.hlpcode = hlpcode->text();
    h.typeno = type->code();
    h.brandno = brand->code();
    h.season = season->currentText();
    h.markprice = numberOf(markprice);
    h.inprice = numberOf(inprice);
    h.lsprice = numberOf(lsprice);
    h.vipprice = numberOf(vipprice);
    h.score = numberOf(score);
}

void StyleHeaderEditors::show(const GoodsStyleHeader& h, const QString& typeName,
                              const QString& brandName) const
{
    name->setText(h.spname);
    spdw->setText(h.spdw);
    hlpcode->setText(h.hlpcode);
    // Category and brand are handled alike: an empty code clears the pick, otherwise the code is
    // shown with the name passed in.
    for (const auto& [field, code, text] :
         {std::tuple{type, h.typeno, typeName}, std::tuple{brand, h.brandno, brandName}}) {
        if (code.isEmpty()) {
            field->clearPick();
        } else {
            field->setPick(code, text);
        }
    }
    // For a season that is not in the list, findText gives -1, so qMax falls back to index 0, the
    // first item.
    season->setCurrentIndex(qMax(0, season->findText(h.season)));
    const std::pair<QLineEdit*, double> numbers[] = {
        {markprice, h.markprice}, {inprice, h.inprice}, {lsprice, h.lsprice},
        {vipprice, h.vipprice},   {score, h.score},
    };
    for (const auto& [edit, value] : numbers) {
        // Each number is written through FormatFloatText with an empty format.
        edit->setText(FormatFloatText(value, QString()));
    }
}

void StyleHeaderEditors::clear() const
{
    for (QLineEdit* e : {name, spdw, hlpcode}) {
        e->clear();
    }
    type->clearPick();
    brand->clearPick();
    season->setCurrentIndex(0);
    for (QLineEdit* e : {markprice, inprice, lsprice, vipprice, score}) {
        e->setText(QStringLiteral("0"));
    }
}

std::vector<StyleHeaderEditors::Number> StyleHeaderEditors::numbers() const
{
    // The order of checking is tag price, purchase price, retail price, member price, points.
    // lspriceTitle names the retail price in the refusal message.
    return {
        {markprice, NumberKind::Money, QStringLiteral("吊牌价")},
        {inprice, NumberKind::UnitPrice, QStringLiteral("进货单价")},
        {lsprice, NumberKind::Money, lspriceTitle},
        {vipprice, NumberKind::Money, QStringLiteral("会员单价")},
        {score, NumberKind::Points, QStringLiteral("单品积分")},
    };
}

void StyleHeaderEditors::setNumberInputs() const
{
    for (const Number& n : numbers()) {
        setNumberInput(n.edit, n.kind);
    }
}

bool StyleHeaderEditors::refusedByLimits() const
{
    for (const Number& n : numbers()) {
        // The check stops at the first refusal, so only one number is reported each time.
        if (refuseNumberInput(n.edit, n.kind, n.what)) {
            return true;
        }
    }
    return false;
}
