/*
 * A modal amount dialog. The caller fills lblYsje with the rest due, and the operator types into a
 * money box preset to 0. OK stores the amount in FValue and accepts; the close button rejects. An
 * event filter turns Enter in the box into a move to OK, so confirming takes two presses. Each
 * time the dialog is shown, the box is focused and selected, so the first keystroke replaces the
 * preset 0.
 */
#include "TfrmNewJe.h"

#include "widgets/NumberEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNewJe::TfrmNewJe(QWidget* parent) : TfrmModalBase(parent)
{
    setWindowTitle(QStringLiteral("请输入金额"));

    auto* group = new QGroupBox(QStringLiteral("输入金额"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("应收："), group), 0, 0);
    lblYsje = new QLabel(group);
    lblYsje->setObjectName(QStringLiteral("lblYsje"));
    grid->addWidget(lblYsje, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("金额："), group), 1, 0);
    edtInput = new QLineEdit(group);
    setNumberInput(edtInput, NumberKind::Money);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setText(QStringLiteral("0"));
    edtInput->setMinimumWidth(160);
    // The dialog filters the box's key presses so eventFilter can take Enter before the box sees
    // it.
    edtInput->installEventFilter(this);
    grid->addWidget(edtInput, 1, 1);

    btn1 = new QPushButton(QStringLiteral("确定Enter"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // btn1 is the default button, and btn5 never becomes the default even when focused. Enter
    // outside the box therefore always means OK.
    btn1->setDefault(true);
    btn5 = new QPushButton(QStringLiteral("关闭ESC"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    btn5->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, &TfrmNewJe::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn5);
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    // Tab order box, OK, close is the order that focusNextChild follows from the box.
    setTabOrder(edtInput, btn1);
    setTabOrder(btn1, btn5);
}

void TfrmNewJe::btn1Click()
{
    // An emptied box counts as 0. A value outside the money limits keeps the dialog open and
    // leaves FValue unchanged.
    const double v = numberInputValue(edtInput).value_or(0.0);
    if (refuseOutsideLimits(edtInput, NumberKind::Money, v)) {
        return;
    }
    FValue = v;
    accept();
}

bool TfrmNewJe::eventFilter(QObject* watched, QEvent* ev)
{
    // Enter in the amount box moves on to the next control (the OK button), as in
    // every input form; a second Enter then confirms.
    if (watched == edtInput && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // All other events, and keys other than Enter, go to the base class's handling.
    return TfrmModalBase::eventFilter(watched, ev);
}

void TfrmNewJe::showEvent(QShowEvent* ev)
{
    TfrmModalBase::showEvent(ev);
    // Focus and select-all run after the base's showEvent, on every showing.
    edtInput->setFocus();
    edtInput->selectAll();
}
