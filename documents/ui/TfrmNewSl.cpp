/*
 * Quantity dialog. The tag of the pressed button (1 to 4) chooses the current line or all lines,
 * and a quantity or a multiple. An empty, negative or out-of-limits value keeps the dialog open.
 * Otherwise the kind and value are stored and the dialog accepts.
 */
#include "TfrmNewSl.h"

TfrmNewSl::TfrmNewSl(QWidget* parent)
    : NumberInputDialog(parent, QStringLiteral("请输入数量值"), QStringLiteral("数量值"),
                        {{1, QStringLiteral("单项数量F1")},
                         {2, QStringLiteral("全部数量F2")},
                         {3, QStringLiteral("单项倍数F3")},
                         {4, QStringLiteral("全部倍数F4")}},
                        false, NumberKind::Quantity)
{
    setObjectName(QStringLiteral("frmNewSl"));
}

void TfrmNewSl::btn1Click(int tag)
{
    const std::optional<double> v = inputValue();
    // An emptied editor is not taken for 0, which would zero the line (or the bill).
    if (!v) {
        refuse(QStringLiteral("请输入数量值"));
        return;
    }
    if (*v < 0) {
        refuse(QStringLiteral("数量值不能小于0"));
        return;
    }
    if (refuseOutsideLimits(*v)) {
        return;
    }
    // FKind and FValue change only after every check passes, so a refused entry leaves both as
    // they were. 0 itself is accepted.
    FKind = tag;
    FValue = *v;
    accept();
}
