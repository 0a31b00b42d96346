#include "TfrmNewPrice.h"

#include <QLineEdit>

TfrmNewPrice::TfrmNewPrice(QWidget* parent)
    : NumberInputDialog(parent, QStringLiteral("请输入新价格"), QStringLiteral("新价格"),
                        {{0, QStringLiteral("确定Enter")}}, true,
                        NumberKind::Money)
{
    setObjectName(QStringLiteral("frmNewPrice"));
    // Enter confirms at once here, so a preset 0 would sell the line for nothing
    // on one reflex press; the empty editor is refused instead.
    edtInput->clear();
}

void TfrmNewPrice::btn1Click(int)
{
    const std::optional<double> v = inputValue();
    // An emptied editor is not taken for 0: that would give the line away.
    if (!v) {
        refuse(QStringLiteral("请输入新价格"));
        return;
    }
    if (*v < 0) {
        refuse(QStringLiteral("价格不能小于0"));
        return;
    }
    if (refuseOutsideLimits(*v)) {
        return;
    }
    FValue = *v;
    accept();
}
