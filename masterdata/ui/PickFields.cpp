/*
 * Builds the report pages' pick fields: makePickField makes a PickEdit and, by PickKind, sets its
 * onPick to open one of five selection dialogs. runPicker shows that dialog modally over the
 * field's window and, on OK, copies the dialog's code and name into the field. Each kind supplies
 * only an optional preparation step and how to read code and name from the dialog. pickFilter
 * turns a field back into the code a query filters on.
 */
#include "PickFields.h"

#include "TfrmSelBrand.h"
#include "TfrmSelGoods.h"
#include "TfrmSelGoodsType.h"
#include "TfrmSelMember.h"
#include "TfrmSelSeller.h"
#include "widgets/PickEdit.h"

namespace {

// Shows the picker modally; with OK the field takes its code and name.
template <class Picker>
void runPicker(PickEdit* field, const std::function<void(Picker&)>& prepare,
               const std::function<QPair<QString, QString>(const Picker&)>& result)
{
    // The dialog lives on the stack and is destroyed when runPicker returns, so the result is read
    // before that.
    Picker dlg(field->window());
    if (prepare) {
        prepare(dlg);
    }
    // Cancel or closing leaves the field's code and text as they were.
    if (dlg.exec() == QDialog::Accepted) {
        const auto [code, name] = result(dlg);
        field->setPick(code, name);
    }
}

}  // namespace

PickEdit* makePickField(QWidget* parent, const QString& objectName, PickKind kind)
{
    auto* e = new PickEdit(parent);
    e->setObjectName(objectName);
    e->setDirectInput(false);
    e->setClearKeys(true);
    e->setEnterPicksWhenEmpty(true);
    switch (kind) {
    case PickKind::Member:
        // The lambda is stored in e and captures e, so it never runs after the field is gone.
        e->onPick = [e]() {
            runPicker<TfrmSelMember>(e, {}, [](const TfrmSelMember& d) {
                return qMakePair(d.MemberCode, d.MemberName);
            });
        };
        break;
    case PickKind::GoodsType:
        e->onPick = [e]() {
            runPicker<TfrmSelGoodsType>(
                e, [](TfrmSelGoodsType& d) { d.AllowParent = true; },
                [](const TfrmSelGoodsType& d) { return qMakePair(d.TypeNo, d.TypeName); });
        };
        break;
    case PickKind::Goods:
        e->onPick = [e]() {
            runPicker<TfrmSelGoods>(e, {}, [](const TfrmSelGoods& d) { return qMakePair(d.SpNo, d.SpName); });
        };
        break;
    case PickKind::Brand:
        e->onPick = [e]() {
            runPicker<TfrmSelBrand>(e, {},
                                    [](const TfrmSelBrand& d) { return qMakePair(d.BrandNo, d.BrandName); });
        };
        break;
    case PickKind::Seller:
        e->onPick = [e]() {
            runPicker<TfrmSelSeller>(e, {},
                                     [](const TfrmSelSeller& d) { return qMakePair(d.SellerNo, d.SellerName); });
        };
        break;
    }
    return e;
}

QString pickFilter(const PickEdit* field)
{
    // An empty text gives no filter even if a code was left behind.
    return field->text().isEmpty() ? QString() : field->code();
}
