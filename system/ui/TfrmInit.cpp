/*
 * Deletes data after a confirmation. The checkboxes choose which master data is removed along with
 * every document, and the choices are passed to InitialiseData. A failure shows a fixed message
 * without the error's own text.
 */
#include "TfrmInit.h"

#include "core/MainDM.h"
#include "system/DataInit.h"
#include "widgets/Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInit::TfrmInit(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmInit"));
    setWindowTitle(QStringLiteral("数据初始化"));

    auto* group = new QGroupBox(QStringLiteral("请选择删除项目"), this);
    auto box = [group](const QString& caption, const QString& name) {
        auto* c = new QCheckBox(caption, group);
        c->setObjectName(name);
        return c;
    };
    chkBrand = box(QStringLiteral("品牌信息"), QStringLiteral("chkBrand"));
    chkSeller = box(QStringLiteral("厂商档案"), QStringLiteral("chkSeller"));
    chkColor = box(QStringLiteral("颜色"), QStringLiteral("chkColor"));
    chkSize = box(QStringLiteral("尺码"), QStringLiteral("chkSize"));
    chkGoods = box(QStringLiteral("商品目录"), QStringLiteral("chkGoods"));
    chkMember = box(QStringLiteral("会员信息"), QStringLiteral("chkMember"));
    chkOperator = box(QStringLiteral("操作员信息"), QStringLiteral("chkOperator"));
    chkDj = box(QStringLiteral("所有单据"), QStringLiteral("chkDj"));
    // Documents are always deleted. The box is ticked and locked only to show this, and it is
    // never read into InitChoice.
    chkDj->setChecked(true);
    chkDj->setEnabled(false);

    auto* grid = new QGridLayout(group);
    const QList<QCheckBox*> order{chkBrand, chkSeller, chkColor, chkSize, chkGoods, chkMember, chkOperator, chkDj};
    for (int i = 0; i < order.size(); ++i) {
        // Boxes fill a two-column grid row by row: index 5, for example, lands in row 2, column 1.
        // Tab follows the same order.
        grid->addWidget(order[i], i / 2, i % 2);
        if (i > 0) {
            setTabOrder(order[i - 1], order[i]);
        }
    }

    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Neither button is auto-default, so Enter in the dialog can never start a deletion.
    btnDelete->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmInit::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addLayout(buttons);
    resize(360, 240);
}

void TfrmInit::btnDeleteClick()
{
    // The warning comes before the ticks are read. Answering no returns with nothing deleted.
    if (!AskYesNo(QStringLiteral("数据删除后将不可恢复，继续吗？"))) {
        return;
    }
    InitChoice c;
    c.brands = chkBrand->isChecked();
    c.sellers = chkSeller->isChecked();
    c.colors = chkColor->isChecked();
    c.sizes = chkSize->isChecked();
    c.goods = chkGoods->isChecked();
    c.members = chkMember->isChecked();
    c.operators = chkOperator->isChecked();
    try {
        InitialiseData(dmMain->conn, c);
    } catch (const std::exception&) {
        prompter().message(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("删除失败"));
        return;
    }
    ShowInfo(QStringLiteral("删除成功"), QStringLiteral("成功"));
}
