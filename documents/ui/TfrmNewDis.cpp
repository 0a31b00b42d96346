/*
 * Checks an allowance before accepting it. The tag of the confirming button sets the kind: 1 takes
 * it off the current line, 2 off the bill total. The value must be non-negative, within the money
 * limits, and no larger than the amount the caller set for that kind.
 */
#include "TfrmNewDis.h"

namespace {
QString general(double v)
{
    // Uses up to 15 significant digits with no trailing zeros, so 12.5 reads as 12.5 in the
    // refusal message.
    return QString::number(v, 'g', 15);
}
}  // namespace

TfrmNewDis::TfrmNewDis(QWidget* parent)
    : NumberInputDialog(parent, QStringLiteral("请输入优惠金额"), QStringLiteral("优惠金额"),
                        {{1, QStringLiteral("单项优惠F1")}, {2, QStringLiteral("合计优惠F2")}}, false,
                        NumberKind::Money)
{
    setObjectName(QStringLiteral("frmNewDis"));
}

void TfrmNewDis::btn1Click(int tag)
{
    // An emptied editor is an allowance of 0.
    FKind = tag;
    // FKind is stored before the checks, so it holds the pressed tag even when the value is
    // refused.
    FValue = inputValue().value_or(0.0);
    // A negative allowance would raise the price behind the operator's back.
    if (FValue < 0) {
        refuse(QStringLiteral("优惠金额不能小于0"));
        return;
    }
    if (refuseOutsideLimits(FValue)) {
        return;
    }
    // The 0.00001 margin absorbs floating-point noise. With FItemJe 10, the value 10.000001
    // passes, while 10.01 is refused.
    if (FKind == 1 && FValue - FItemJe > 0.00001) {
        refuse(QStringLiteral("优惠金额不能大于单项金额(") + general(FItemJe) + QStringLiteral(")"));
        return;
    }
    if (FKind == 2 && FValue - FTotalJe > 0.00001) {
        refuse(QStringLiteral("优惠金额不能大于合计金额(") + general(FTotalJe) + QStringLiteral(")"));
        return;
    }
    accept();
}
