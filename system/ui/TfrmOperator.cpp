/*
 * Shows the operator table in a read-only grid and acts on the selected row: deleting it, creating
 * operators through a second dialog, and clearing a password. The grid reads its rows from
 * qryOper, which the constructor opens and the destructor closes. Each slot that changes which
 * operators exist calls requery so the grid shows the new rows. Deleting first asks
 * CheckOperatorDelete by the row's name, and only on Allowed asks the user to confirm before
 * deleting by the row's code.
 */
#include "TfrmOperator.h"

#include "TfrmOperatorAdd.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "system/Operators.h"
#include "widgets/DbGrid.h"
#include "widgets/Prompter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperator::TfrmOperator(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOperator"));
    setWindowTitle(QStringLiteral("操作员设置"));

    qryOper = new RecordSet(&dmMain->conn, this);
    qryOper->setSql(QStringLiteral("select operno, opername from operator order by operno"));

    grid1 = new DbGrid(this);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->addColumn(QStringLiteral("operno"), QStringLiteral("编码"), 120);
    grid1->addColumn(QStringLiteral("opername"), QStringLiteral("名称"), 180);
    grid1->setReadOnly(true);
    grid1->setRowSelect(true);
    grid1->setDataSet(qryOper);

    // Buttons are not auto-default, so giving one focus does not make Enter press it.
    auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnDelete = button(QStringLiteral("删除"), QStringLiteral("btnDelete"));
    btnAdd = button(QStringLiteral("创建"), QStringLiteral("btnAdd"));
    btnClose = button(QStringLiteral("退出"), QStringLiteral("btnClose"));
    btnClearPwd = button(QStringLiteral("清空密码"), QStringLiteral("btnClearPwd"));

    auto* side = new QVBoxLayout;
    side->addWidget(btnDelete);
    side->addWidget(btnAdd);
    side->addWidget(btnClose);
    side->addWidget(btnClearPwd);
    side->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(grid1, 1);
    lay->addLayout(side);

    connect(btnDelete, &QPushButton::clicked, this, &TfrmOperator::btnDeleteClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmOperator::btnAddClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClearPwd, &QPushButton::clicked, this, &TfrmOperator::btnClearPwdClick);

    qryOper->open();
    resize(480, 360);
}

TfrmOperator::~TfrmOperator()
{
    qryOper->close();
}

void TfrmOperator::btnDeleteClick()
{
    if (qryOper->isEmpty()) {
        return;
    }
    const QString operno = qryOper->asString(QStringLiteral("operno"));
    // The check goes by the operator name in the row, while the delete below goes by the code read
    // just before; on Admin or InUse the user is told why and is never asked to confirm.
    switch (CheckOperatorDelete(dmMain->conn, qryOper->asString(QStringLiteral("opername")))) {
    case OperatorDeleteCheck::Admin:
        ShowInfo(QStringLiteral("此操作员不能被删除！"));
        return;
    case OperatorDeleteCheck::InUse:
        ShowInfo(QStringLiteral("正在使用，不允许删除！"));
        return;
    case OperatorDeleteCheck::Allowed:
        break;
    }
    if (!AskYesNo(QStringLiteral("确认要删除该操作员吗？"))) {
        return;
    }
    // Any failure of the delete itself is reported as the operator being in use, and the grid is
    // left without a requery.
    try {
        DeleteOperator(dmMain->conn, operno);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("操作员正在使用！"));
        return;
    }
    qryOper->requery();
}

void TfrmOperator::btnAddClick()
{
    // exec is modal, so requery runs only once the add dialog closes and then picks up every
    // operator created in it.
    TfrmOperatorAdd dlg(this);
    dlg.exec();
    qryOper->requery();
}

void TfrmOperator::btnClearPwdClick()
{
    // With no rows there is no operator code to act on.
    if (qryOper->isEmpty()) {
        return;
    }
    if (prompter().question(MsgIcon::Question, QStringLiteral("提示"), QStringLiteral("确认进行本操作吗？"), false) !=
        Answer::Yes) {
        return;
    }
    // The password is cleared by the selected row's code; there is no requery because the grid has
    // no password column.
    ClearOperatorPassword(dmMain->conn, qryOper->asString(QStringLiteral("operno")));
    ShowInfo(QStringLiteral("操作成功"));
}
