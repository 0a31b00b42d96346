/*
 * Edits which menu rights and extra rights each operator has, using two checkable lists on
 * separate tabs. The constructor loads the operator choices and both item lists once, fills the
 * lists unticked, and then LoadRights ticks what is stored for the selected operator; picking
 * another operator reloads. Rows in each list keep the order of FMenus and FFuncs, and every step
 * pairs rows and items by index. Saving sends both lists of ticks with their items, then reloads
 * from the store.
 */
#include "TfrmRoleList.h"

#include "core/MainDM.h"
#include "widgets/ListColumns.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QListWidget* rightsList(const QString& name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    SetListColumns(l, 4);
    return l;
}

void fillList(QListWidget* l, const QList<RightItem>& items)
{
    l->clear();
    for (const RightItem& it : items) {
        auto* item = new QListWidgetItem(it.text, l);
        // Items are enabled and checkable but not selectable, so a click only changes the tick.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void showStored(QListWidget* l, const QList<RightItem>& items)
{
    // Rows and items are paired by index up to the shorter of the two; any extra rows keep their
    // current tick.
    for (int i = 0; i < l->count() && i < items.size(); ++i) {
        l->item(i)->setCheckState(items[i].stored ? Qt::Checked : Qt::Unchecked);
    }
}

QList<bool> ticks(const QListWidget* l)
{
    QList<bool> out;
    for (int i = 0; i < l->count(); ++i) {
        // One bool per row in row order, which lines up with FMenus or FFuncs by index when passed
        // to SaveOperatorRights.
        out << (l->item(i)->checkState() == Qt::Checked);
    }
    return out;
}

}  // namespace

TfrmRoleList::TfrmRoleList(QWidget* parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmRoleList"));
    setWindowTitle(QStringLiteral("操作员权限设置"));

    cboName = new QComboBox(this);
    cboName->setObjectName(QStringLiteral("cboName"));
    cboName->setMinimumWidth(200);
    btnSelect = new QPushButton(QStringLiteral("全选"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnEmpty = new QPushButton(QStringLiteral("全清"), this);
    btnEmpty->setObjectName(QStringLiteral("btnEmpty"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    list = rightsList(QStringLiteral("list"), PageControl1);
    list2 = rightsList(QStringLiteral("list2"), PageControl1);
    PageControl1->addTab(list, QStringLiteral("菜单权限"));
    PageControl1->addTab(list2, QStringLiteral("附加权限"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择操作员"), this));
    top->addWidget(cboName);
    top->addSpacing(20);
    top->addWidget(btnSelect);
    top->addWidget(btnEmpty);
    top->addWidget(btnSave);
    top->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(PageControl1, 1);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmRoleList::btnSelectClick);
    connect(btnEmpty, &QPushButton::clicked, this, &TfrmRoleList::btnEmptyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRoleList::btnSaveClick);

    Connection& conn = dmMain->conn;
    for (const OperatorChoice& op : RightsOperators(conn)) {
        // Each entry shows "[code]name" and keeps the code as item data, which currentOperNo reads
        // back.
        cboName->addItem(QLatin1Char('[') + op.operno + QLatin1Char(']') + op.opername, op.operno);
    }
    FMenus = MenuRightItems(conn);
    FFuncs = FuncRightItems(conn);
    fillList(list, FMenus);
    fillList(list2, FFuncs);
    PageControl1->setCurrentIndex(0);
    // With no operators the index stays -1, and LoadRights then clears every tick.
    cboName->setCurrentIndex(cboName->count() > 0 ? 0 : -1);
    LoadRights();
    // Connected only now, because adding the first item and setting index 0 above would otherwise
    // trigger a load while the combo is still being filled.
    connect(cboName, &QComboBox::currentIndexChanged, this, &TfrmRoleList::LoadRights);
}

QString TfrmRoleList::currentOperNo() const
{
    return cboName->currentIndex() >= 0 ? cboName->currentData().toString() : QString();
}

void TfrmRoleList::LoadRights()
{
    if (cboName->currentIndex() < 0) {
        tickAll(false);
        return;
    }
    // showStored reads the stored flags from FMenus and FFuncs after this call, so the load must
    // come first.
    LoadOperatorRights(dmMain->conn, currentOperNo(), FMenus, FFuncs);
    showStored(list, FMenus);
    showStored(list2, FFuncs);
}

void TfrmRoleList::tickAll(bool on)
{
    // Both tabs change together, whichever one is showing.
    for (QListWidget* l : {list, list2}) {
        for (int i = 0; i < l->count(); ++i) {
            l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void TfrmRoleList::btnSelectClick()
{
    tickAll(true);
}

void TfrmRoleList::btnEmptyClick()
{
    tickAll(false);
}

void TfrmRoleList::btnSaveClick()
{
    // With no operator selected there is no code to save the ticks under.
    if (cboName->currentIndex() < 0) {
        return;
    }
    SaveOperatorRights(dmMain->conn, currentOperNo(), FMenus, ticks(list), FFuncs, ticks(list2));
    // Reloading shows what the store now holds rather than the ticks as clicked.
    LoadRights();
    ShowInfo(QStringLiteral("权限保存成功"));
}
