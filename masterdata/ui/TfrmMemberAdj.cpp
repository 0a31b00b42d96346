/*
 * Lets the user enter a points adjustment and a note for one member. The constructor builds the
 * form with the amount preselected, and OK, by button or F2, runs btn1Click, which checks the
 * amount, hands the booking to onConfirm and only then accepts. lblScore is left for the caller to
 * fill with the current points.
 */
#include "TfrmMemberAdj.h"

#include "core/MyFun.h"
#include "core/TextLimits.h"
#include "masterdata/Members.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/NumberEdit.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMemberAdj::TfrmMemberAdj(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmMemberAdj"));
    setWindowTitle(QStringLiteral("积分调整"));
    lblScore = new QLabel(this);
    lblScore->setObjectName(QStringLiteral("lblScore"));
    edtInput = new QLineEdit(QStringLiteral("0"), this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    setNumberInput(edtInput, NumberKind::Points);
    cboMm = new QComboBox(this);
    cboMm->setObjectName(QStringLiteral("cboMm"));
    // Editable, so a note can be typed freely as well as picked from the three presets added
    // below.
    cboMm->setEditable(true);
    // The note stops where the booking would refuse it.
    cboMm->lineEdit()->setMaxLength(TextLimit::kNote);
    cboMm->addItems({QStringLiteral("增加积分"), QStringLiteral("减少积分"), QStringLiteral("积分清零")});
    // No preset is selected at first, so the note starts blank.
    cboMm->setCurrentIndex(-1);
    btn1 = new QPushButton(QStringLiteral("确定(F2)"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn5 = new QPushButton(QStringLiteral("关闭ESC"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    // With autoDefault off, no button becomes the default when it gets focus, so Enter is left to
    // EnterMovesFocus rather than pressing OK.
    for (QPushButton* b : {btn1, btn5}) {
        b->setAutoDefault(false);
    }
    connect(btn1, &QPushButton::clicked, this, &TfrmMemberAdj::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前积分："), this), 0, 0);
    grid->addWidget(lblScore, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("调整积分："), this), 1, 0);
    grid->addWidget(edtInput, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("调整备注："), this), 2, 0);
    grid->addWidget(cboMm, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn5);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    setTabOrder(edtInput, cboMm);
    setTabOrder(cboMm, btn1);
    setTabOrder(btn1, btn5);
    new EnterMovesFocus(this);
    resize(340, 170);
    // Focus and selection on the preset "0" let the first keystroke replace it.
    edtInput->setFocus();
    edtInput->selectAll();
}

void TfrmMemberAdj::btn1Click()
{
    // Empty, a lone sign or point, or less than 0.00001: nothing to adjust.
    AdScore = numberInputValue(edtInput).value_or(0.0);
    if (AdjustmentIsZero(AdScore)) {
        ShowInfo(QStringLiteral("调整积分不能为0"));
        edtInput->setFocus();
        return;
    }
    // Checked after the zero test; a true result returns with the dialog open and the text as
    // typed.
    if (refuseNumberInput(edtInput, NumberKind::Points, QStringLiteral("调整积分"))) {
        return;
    }
    // With no onConfirm the dialog accepts at once; when it returns false, focus goes back to the
    // amount.
    if (onConfirm && !onConfirm()) {
        edtInput->setFocus();
        return;
    }
    accept();
}

void TfrmMemberAdj::keyPressEvent(QKeyEvent* e)
{
    // Only a bare F2 confirms; F2 with any modifier goes to the base handler like every other key.
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        btn1Click();
        return;
    }
    TfrmModalBase::keyPressEvent(e);  // Esc cancels
}
