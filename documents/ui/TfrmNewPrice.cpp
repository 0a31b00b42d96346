#include "TfrmNewPrice.h"

TfrmNewPrice::TfrmNewPrice(QWidget* parent)
    : NumberInputDialog(parent, QStringLiteral("请输入新价格"), QStringLiteral("新价格"),
                        {{0, QStringLiteral("确定Enter")}}, true)
{
    setObjectName(QStringLiteral("frmNewPrice"));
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
    FValue = *v;
    accept();
}
