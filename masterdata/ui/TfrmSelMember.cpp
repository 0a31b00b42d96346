#include "TfrmSelMember.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelMember::TfrmSelMember(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSelMember"));
    setWindowTitle(QStringLiteral("选择会员"));
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入卡号、名称或电话"), edt);

    auto* typeBox = new QGroupBox(QStringLiteral("会员类别(F2)"), this);
    tv = new CodeTree(typeBox);
    tv->setObjectName(QStringLiteral("tv"));
    (new QVBoxLayout(typeBox))->addWidget(tv);

    auto* listBox = new QGroupBox(QStringLiteral("会员列表(F3)"), this);
    grid = makePickerGrid(listBox, qry);
    (new QVBoxLayout(listBox))->addWidget(grid);
    grid->addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 100);
    grid->addColumn(QStringLiteral("membername"), QStringLiteral("会员名称"), 100);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("会员类别"), 80);
    grid->addColumn(QStringLiteral("score"), QStringLiteral("会员积分"), 80)
        .setFooter(FooterKind::Sum, QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("sex"), QStringLiteral("性别"), 40);
    grid->addColumn(QStringLiteral("phone"), QStringLiteral("电话"), 100);
    grid->addColumn(QStringLiteral("addr"), QStringLiteral("地址"), 150);
    grid->addColumn(QStringLiteral("email"), QStringLiteral("Email"), 120);
    grid->addColumn(QStringLiteral("sfz"), QStringLiteral("身份证号"), 140);
    grid->addColumn(QStringLiteral("birthday"), QStringLiteral("出生日期"), 90);
    grid->addColumn(QStringLiteral("state"), QStringLiteral("状态"), 50);
    grid->addColumn(QStringLiteral("createdate"), QStringLiteral("创建日期"), 90);
    grid->addColumn(QStringLiteral("mm"), QStringLiteral("备注"), 120);
    grid->setFooterVisible(true);

    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox);
    middle->addWidget(listBox, 1);
    typeBox->setFixedWidth(190);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addLayout(middle, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(860, 520);

    // A double click on the member list chooses nothing here: only OK and Enter do.
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelMember::btnOkClick);
    connect(tv, &QTreeWidget::itemSelectionChanged, this, &TfrmSelMember::tvChange);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelMember::edtChange);
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });

    tv->buildFlat(PickerQueries::memberTypeRows(dmMain->conn), QStringLiteral("全部类别"));
    ExpandNodeFully(tv->rootNode());
    edt->setFocus();
}

void TfrmSelMember::tvChange()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::memberByType(CodeTree::nodeCode(node)));
    }
}

void TfrmSelMember::edtChange(const QString& text)
{
    if (text.isEmpty()) {
        qry->close();
        return;
    }
    openPickerList(qry, PickerQueries::memberSearch(text));
}

void TfrmSelMember::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOkClick();
            break;
        case Qt::Key_F1:
            edt->setFocus();
            break;
        case Qt::Key_F2:
            tv->setFocus();
            break;
        case Qt::Key_F3:
            grid->setFocus();
            break;
        case Qt::Key_Up:
            stepPickerList(qry, grid, -1);
            break;
        case Qt::Key_Down:
            stepPickerList(qry, grid, 1);
            break;
        default:
            break;
    }
}

void TfrmSelMember::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    MemberCode = qry->asString(QStringLiteral("membercode"));
    MemberName = qry->asString(QStringLiteral("membername"));
    TypeNo = qry->asString(QStringLiteral("typeno"));
    TypeName = qry->asString(QStringLiteral("typename"));
    Score = qry->asFloat(QStringLiteral("score"));
    accept();
}

void TfrmSelMember::done(int r)
{
    TfrmModalBase::done(r);
    qry->close();
}
