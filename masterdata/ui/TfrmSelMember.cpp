/*
 * Lists members in a grid over qry, filled by choosing a type in the tree on the left or by typing
 * search text; OK copies the card number, name, type code and name, and points from the current
 * row. The grid footer totals the points of the members listed.
 */
#include "TfrmSelMember.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>

TfrmSelMember::TfrmSelMember(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入卡号、名称或电话"))
{
    setObjectName(QStringLiteral("frmSelMember"));
    setWindowTitle(QStringLiteral("选择会员"));

    tv = new CodeTree;
    tv->setObjectName(QStringLiteral("tv"));
    QGroupBox* typeBox = makeGroupBox(this, QStringLiteral("会员类别(F2)"), tv);
    // The fixed width keeps the type list narrow while the member grid takes the rest.
    typeBox->setFixedWidth(140);

    grid = makePickerGrid(this, qry);
    // Every column in view: numbers, codes and dates whole, the texts give way.
    const QString date = QStringLiteral("2000-00-00");
    QList<int> texts;
    auto text = [&](const char* field, const char* title, int weight) {
        texts << grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), weight).index();
    };
    grid->addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"),
                    fitWidth(grid, QStringLiteral("0000000000")));
    text("membername", "会员名称", 120);
    text("typename", "会员类别", 60);
    // The footer shows the sum of the listed members' points in the 0.00 format.
    grid->addColumn(QStringLiteral("score"), QStringLiteral("会员积分"),
                    fitWidth(grid, QStringLiteral("9999999.99")))
        .setFooter(FooterKind::Sum, QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("sex"), QStringLiteral("性别"), fitWidth(grid, QStringLiteral("性别")));
    grid->addColumn(QStringLiteral("phone"), QStringLiteral("电话"),
                    fitWidth(grid, QStringLiteral("0000-00000000")));
    text("addr", "地址", 60);
    text("email", "Email", 60);
    text("sfz", "身份证号", 60);
    grid->addColumn(QStringLiteral("birthday"), QStringLiteral("出生日期"), fitWidth(grid, date));
    grid->addColumn(QStringLiteral("state"), QStringLiteral("状态"), fitWidth(grid, QStringLiteral("状态")));
    grid->addColumn(QStringLiteral("createdate"), QStringLiteral("创建日期"), fitWidth(grid, date));
    text("mm", "备注", 60);
    grid->setFillColumns(texts, 30);
    grid->setFooterVisible(true);

    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox);
    middle->addWidget(makeGroupBox(this, QStringLiteral("会员列表(F3)"), grid), 1);
    // F2 focuses the type tree, F3 the member grid.
    layOut(middle, {{Qt::Key_F2, tv}, {Qt::Key_F3, grid}});
    // A double click on the member list chooses nothing here: only OK and Enter do.
    resize(1010, 520);

    listByNode(tv, PickerQueries::memberByType);
    searchAsTyped(PickerQueries::memberSearch);
    // The root, "全部类别", lists every member; the types are its children.
    tv->buildFlat(PickerQueries::memberTypeRows(dmMain->conn), QStringLiteral("全部类别"));
    // Expanded so every type shows at once.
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
    // Read as a number, unlike the text fields above.
    Score = qry->asFloat(QStringLiteral("score"));
    accept();
}
