/*
 * Lets the logged-in operator, identified by the global OperNo and OperName, change his own
 * password. The name is shown read-only and kept out of the tab chain. The old password, the new
 * one and its repeat go to ChangeOwnPassword together with OperNo. A Refused is shown with its
 * text; on success a message is shown. In both cases the dialog stays open until "退出" or Esc
 * closes it.
 */
#include "TfrmOperatorPwd.h"

#include "core/DbError.h"
#include "core/MainDM.h"
#include "system/Operators.h"
#include "widgets/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperatorPwd::TfrmOperatorPwd(QWidget* parent) : FieldDialog(parent)
{
    setObjectName(QStringLiteral("frmOperatorPwd"));
    setWindowTitle(QStringLiteral("修改密码"));

    // OperName is read once, when the dialog is built; the box does not follow later changes to
    // it.
    edtName = new QLineEdit(OperName, this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    // NoFocus keeps the name out of the tab chain, so the tab order starts at the old password.
    edtName->setFocusPolicy(Qt::NoFocus);
    edtOldPwd = passwordField(QStringLiteral("edtOldPwd"));
    edtPwd = passwordField(QStringLiteral("edtPwd"));
    edtPwd1 = passwordField(QStringLiteral("edtPwd1"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    FEscButton = btnClose;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员名称"), edtName);
    form->addRow(QStringLiteral("旧密码"), edtOldPwd);
    form->addRow(QStringLiteral("新密码"), edtPwd);
    form->addRow(QStringLiteral("新密码确认"), edtPwd1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setTabOrder(edtOldPwd, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnSave);
    setTabOrder(btnSave, btnClose);

    connect(btnSave, &QPushButton::clicked, this, &TfrmOperatorPwd::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 200);
    edtOldPwd->setFocus();
}

void TfrmOperatorPwd::btnSaveClick()
{
    try {
        // The fields are never cleared here, so after a refusal the user can correct one box
        // without retyping the others.
        ChangeOwnPassword(dmMain->conn, OperNo, edtOldPwd->text(), edtPwd->text(), edtPwd1->text());
    } catch (const Refused& r) {
        ShowError(r.text());
        return;
    }
    ShowInfo(QStringLiteral("密码修改成功"));
}
