/*
 * Builds a form for a new operator's code, name and password typed twice, and hands all four texts
 * to AddOperator on "保存". A Refused from it is shown with its text, and the fields stay as typed
 * for correcting. Success clears every field and puts focus back on the code, so several operators
 * can be made in one sitting. The dialog closes through "取消", which FEscButton also names.
 */
#include "TfrmOperatorAdd.h"

#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/TextLimits.h"
#include "system/Operators.h"
#include "widgets/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget* parent) : FieldDialog(parent)
{
    setObjectName(QStringLiteral("frmOperatorAdd"));
    setWindowTitle(QStringLiteral("创建操作员"));

    edtNo = new QLineEdit(this);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    // Lengths are capped at the TextLimit values while typing, before AddOperator sees the text.
    edtNo->setMaxLength(TextLimit::kOperatorCode);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(TextLimit::kOperatorName);
    edtPwd = passwordField(QStringLiteral("edtPwd"));
    edtPwd1 = passwordField(QStringLiteral("edtPwd1"));
    btnYes = new QPushButton(QStringLiteral("保存"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    FEscButton = btnCancel;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员编码："), edtNo);
    form->addRow(QStringLiteral("操作员名称："), edtName);
    form->addRow(QStringLiteral("密    码："), edtPwd);
    form->addRow(QStringLiteral("确认密码："), edtPwd1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    // Tab runs code, name, password, confirmation, then save and cancel, the order in which the
    // form is filled.
    setTabOrder(edtNo, edtName);
    setTabOrder(edtName, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorAdd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 200);
    edtNo->setFocus();
}

void TfrmOperatorAdd::btnYesClick()
{
    try {
        // Both password texts are passed exactly as typed; this dialog does not compare them
        // itself.
        AddOperator(dmMain->conn, edtNo->text(), edtName->text(), edtPwd->text(), edtPwd1->text());
    } catch (const Refused& r) {
        ShowError(r.text());
        return;
    }
    // Clearing only after success keeps a refused entry on screen for correction.
    for (QLineEdit* e : {edtNo, edtName, edtPwd, edtPwd1}) {
        e->clear();
    }
    edtNo->setFocus();
}
