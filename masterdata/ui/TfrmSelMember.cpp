#include "TfrmSelMember.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>

TfrmSelMember::TfrmSelMember(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入卡号、名称或电话"))
{
    setObjectName(QStringLiteral("frmSelMember"));
    setWindowTitle(QStringLiteral("选择会员"));

    tv = new CodeTree;
    tv->setObjectName(QStringLiteral("tv"));
    QGroupBox* typeBox = makeGroupBox(this, QStringLiteral("会员类别(F2)"), tv);
    typeBox->setFixedWidth(190);

    grid = makePickerGrid(this, qry);
    // The columns that find a member (card, name, phone) are in view whole; the
    // rest follow to the right.
    const QFontMetrics fm(grid->font());
    grid->addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 110);
    grid->addColumn(QStringLiteral("membername"), QStringLiteral("会员名称"), 90);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("会员类别"), 80);
    grid->addColumn(QStringLiteral("score"), QStringLiteral("会员积分"), 80)
        .setFooter(FooterKind::Sum, QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("sex"), QStringLiteral("性别"), 40);
    grid->addColumn(QStringLiteral("phone"), QStringLiteral("电话"),
                    fm.horizontalAdvance(QStringLiteral("0000-00000000")) + 10);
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
    middle->addWidget(makeGroupBox(this, QStringLiteral("会员列表(F3)"), grid), 1);
    layOut(middle, {{Qt::Key_F2, tv}, {Qt::Key_F3, grid}});
    // A double click on the member list chooses nothing here: only OK and Enter do.
    resize(1000, 520);

    listByNode(tv, PickerQueries::memberByType);
    searchAsTyped(PickerQueries::memberSearch);
    tv->buildFlat(PickerQueries::memberTypeRows(dmMain->conn), QStringLiteral("全部类别"));
    ExpandNodeFully(tv->rootNode());
}

void TfrmSelMember::btnOkClick()
{
    if (!hasCurrentRow()) {
        return;
    }
    MemberCode = qry->asString(QStringLiteral("membercode"));
    MemberName = qry->asString(QStringLiteral("membername"));
    TypeNo = qry->asString(QStringLiteral("typeno"));
    TypeName = qry->asString(QStringLiteral("typename"));
    Score = qry->asFloat(QStringLiteral("score"));
    accept();
}
