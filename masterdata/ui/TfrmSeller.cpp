/*
 * Maintains the supplier file: a tree of supplier categories beside a read-only grid over
 * ADOQuery1. Selecting a node reloads the category names and reopens ADOQuery1 for that node's
 * code. Adding and changing open TfrmSellerMdy on the same record set, while deleting goes through
 * the ListEdit helper set up in the constructor. Every button, tree change and grid double click
 * runs inside runListAction. The tree is rebuilt on each non-spontaneous show and after the
 * category dialog closes.
 */
#include "TfrmSeller.h"

#include "ListEditUi.h"
#include "PickerKit.h"
#include "TfrmSellerMdy.h"
#include "TfrmSellerType.h"

#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "masterdata/ListEdit.h"
#include "masterdata/TypeNames.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

TfrmSeller::TfrmSeller(QWidget* parent) : TfrmInBase(parent)
{
    setObjectName(QStringLiteral("frmSeller"));
    setWindowTitle(QStringLiteral("厂商档案"));
    ADOQuery1 = new RecordSet(&dmMain->conn, this);
    ADOQuery1->setUpdateTable(QStringLiteral("seller"), {QStringLiteral("sellerno")});
    // The category column is computed for each row from m_typeNames, and a typeno missing from the
    // hash shows as an empty string. The hash must therefore be loaded before the list opens, as
    // tvChange does.
    ADOQuery1->addCalcField(QStringLiteral("_typename"), [this](const RecordSet& rs, int row) {
        return QVariant(m_typeNames.value(rs.valueAt(row, QStringLiteral("typeno")).toString()));
    });
    m_list = std::make_unique<ListEdit>(dmMain->conn, *ADOQuery1, prompterNotify(), prompterAsk());
    m_list->keyField = QStringLiteral("sellerno");
    m_list->emptyListText = QStringLiteral("请选择厂商");
    // A delete is refused with this notice while SellerInUse reports the supplier; the fields
    // below set the confirmation text and ask for a failed delete to be reported.
    m_list->deleteChecks = {RowChecks::refuseWhen(
        [](Connection& conn, const RecordSet& rs) { return SellerInUse(conn, rs.asString(QStringLiteral("sellerno"))); },
        QStringLiteral("厂商正在使用，不能删除"), NoticeIcon::Information)};
    m_list->deleteQuestion = QStringLiteral("确定要删除吗？");
    m_list->reportDeleteFailure = true;

    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Makes a bar button whose click runs the given member slot through runListAction, the same
    // wrapper the tree and grid handlers use.
    auto make = [this, bar](const char* name, const QString& text, void (TfrmSeller::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(72);
        connect(b, &QPushButton::clicked, this, [this, slot] { runListAction([this, slot] { (this->*slot)(); }); });
        bar->addWidget(b);
        return b;
    };
    btnType = make("btnType", QStringLiteral("类别设置"), &TfrmSeller::btnTypeClick);
    // The types have a navigation item of their own, and its right.
    btnType->setEnabled(HasFormRight(dmMain->conn, QStringLiteral("TfrmSellerType")));
    btnAppend = make("btnAppend", QStringLiteral("添加"), &TfrmSeller::btnAppendClick);
    btnMdy = make("btnMdy", QStringLiteral("修改"), &TfrmSeller::btnMdyClick);
    btnDel = make("btnDel", QStringLiteral("删除"), &TfrmSeller::btnDelClick);
    bar->addStretch();
    lay->addLayout(bar);
    lay->addWidget(makeTitlePanel(this, QStringLiteral("厂商档案")));

    tv = new CodeTree;
    tv->setObjectName(QStringLiteral("tv"));
    grid = new DbGrid;
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    const std::pair<const char*, const char*> cols[] = {
        {"sellerno", "厂商编码"}, {"sellername", "厂商名称"}, {"hlpcode", "拼音简码"}, {"_typename", "厂商类别"},
        {"addr", "地址"},         {"phone", "电话"},           {"psn", "联系人"},       {"postno", "邮编"},
        {"bank", "开户行"},       {"accno", "帐号"},           {"taxno", "税号"},       {"mm", "备注"},
    };
    for (const auto& [field, title] : cols) {
        grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 90);
    }
    // Every column starts at 90 pixels, and these wider ones are then set by field name. Each name
    // must match a field in cols.
    for (const auto& [field, width] : {std::pair{"sellername", 180}, {"addr", 170}, {"phone", 110}, {"bank", 110},
                                       {"accno", 160}, {"taxno", 170}, {"mm", 120}}) {
        grid->columnByField(QString::fromLatin1(field))->setWidth(width);
    }
    grid->setDataSet(ADOQuery1);
    auto* split = new QSplitter(this);
    split->addWidget(makeGroupBox(split, QStringLiteral("厂商类别"), tv));
    split->addWidget(makeGroupBox(split, QStringLiteral("厂商列表"), grid));
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});
    lay->addWidget(split, 1);

    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { runListAction([this] { tvChange(); }); });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { runListAction([this] { btnMdyClick(); }); });
}

TfrmSeller::~TfrmSeller() = default;

void TfrmSeller::showEvent(QShowEvent* e)
{
    TfrmInBase::showEvent(e);
    // Only application-driven shows rebuild the tree. A spontaneous show from the window system,
    // such as restoring a minimised window, keeps the current selection and list.
    if (!e->spontaneous()) {
        runListAction([this] { BuildTypeTree(); });
    }
}

void TfrmSeller::BuildTypeTree()
{
    // Building fires no selection: the list runs once, for the node chosen below.
    {
        const QSignalBlocker block(tv);
        buildCategoryTree(tv, CategoryKind::Seller);
    }
    QTreeWidgetItem* root = tv->rootNode();
    // Selects the first category when there is one, else the root; that selection is what runs
    // tvChange.
    tv->selectNode(root->childCount() > 0 ? root->child(0) : root);
}

void TfrmSeller::tvChange()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node == nullptr) {
        return;
    }
    // The names are reread on every node change, so categories edited in the meantime show in the
    // _typename column of the new list.
    m_typeNames = LoadTypeNames(dmMain->conn, TypeTable::SellerType);
    openPickerList(ADOQuery1, sellerListQuery(CodeTree::nodeCode(node)));
}

void TfrmSeller::btnTypeClick()
{
    if (!btnType->isEnabled()) {
        return;
    }
    {
        // The dialog sits in its own scope, so it is destroyed before the tree is rebuilt from the
        // possibly changed categories.
        TfrmSellerType dlg(this);
        dlg.exec();
    }
    BuildTypeTree();
}

void TfrmSeller::btnAppendClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    // A supplier must belong to a concrete category, so a node with an empty code is refused. The
    // chosen category is preset in the dialog's type field.
    if (node == nullptr || CodeTree::nodeCode(node).isEmpty()) {
        ShowInfo(QStringLiteral("请选择具体类别"));
        return;
    }
    TfrmSellerMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加厂商信息"));
    dlg.Mode = 1;
    dlg.DataSet = ADOQuery1;
    dlg.edtType->setPick(CodeTree::nodeCode(node), CodeTree::nodeName(node));
    dlg.exec();
}

void TfrmSeller::btnMdyClick()
{
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) {
        ShowInfo(QStringLiteral("请选择厂商"));
        return;
    }
    TfrmSellerMdy dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改厂商信息"));
    dlg.Mode = 2;
    dlg.DataSet = ADOQuery1;
    // The key cannot be changed in this mode. The edits are filled from the current row, and the
    // category from typeno with its name taken from the computed _typename.
    dlg.edtNo->setEnabled(false);
    const RecordSet& q = *ADOQuery1;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {dlg.edtNo, "sellerno"}, {dlg.edtName, "sellername"}, {dlg.edtHlpcode, "hlpcode"}, {dlg.edtAddr, "addr"},
        {dlg.edtPhone, "phone"}, {dlg.edtPsn, "psn"},           {dlg.edtPostno, "postno"},   {dlg.edtBank, "bank"},
        {dlg.edtAccno, "accno"}, {dlg.edtTaxno, "taxno"},       {dlg.edtMm, "mm"},
    };
    for (const auto& [edit, field] : fields) {
        edit->setText(q.asString(QString::fromLatin1(field)));
    }
    dlg.edtType->setPick(q.asString(QStringLiteral("typeno")), q.asString(QStringLiteral("_typename")));
    dlg.exec();
}

void TfrmSeller::btnDelClick()
{
    // Only an open list is checked here; the in-use check, the question and the failure report are
    // the ones set on m_list in the constructor.
    if (!ADOQuery1->isActive()) {
        ShowInfo(QStringLiteral("请选择厂商"));
        return;
    }
    m_list->deleteCurrent();
}

bool TfrmSeller::CanClose()
{
    // Drops the cached names and never refuses the close.
    m_typeNames.clear();
    return true;
}
