/*
 * Discount rate dialog. The pressed button's tag (1 to 4) selects the line or all lines, and a
 * plain discount or one on top of the existing one. Only a present value between 0 and 1 is stored
 * with its kind and accepted.
 */
#include "TfrmNewZk.h"

TfrmNewZk::TfrmNewZk(QWidget* parent)
    : NumberInputDialog(parent, QStringLiteral("请输入折扣值"), QStringLiteral("折扣值"),
                        {{1, QStringLiteral("单项折扣F1")},
                         {2, QStringLiteral("全部折扣F2")},
                         {3, QStringLiteral("单项折上折F3")},
                         {4, QStringLiteral("全部折上折F4")}},
                        false, std::nullopt)
{
    setObjectName(QStringLiteral("frmNewZk"));
}

void TfrmNewZk::btn1Click(int tag)
{
    const std::optional<double> v = inputValue();
    // An emptied editor is not taken for 0: a rate of 0 gives the goods away.
    if (!v) {
        refuse(QStringLiteral("请输入折扣值"));
        return;
    }
    // Both bounds are inclusive: 0 and 1 pass, while 1.2 or -0.1 are refused. This range is the
    // only limit checked here.
    if (*v < 0 || *v > 1) {
        refuse(QStringLiteral("折扣值必须在0-1之间"));
        return;
    }
    FKind = tag;
    FValue = *v;
    accept();
}
