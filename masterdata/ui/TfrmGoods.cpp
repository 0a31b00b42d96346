/*
 * Shows the goods catalogue as a page: a category tree on the left and, in a grid, the goods list
 * for the selected category, reopened from GoodsList whenever the tree's current node changes. The
 * tree is rebuilt each time the page is shown, with its signals blocked, and tvChange then loads
 * the list once. Adding and modifying open TfrmGoodsMdy modally and then call refresh, which
 * reopens the list and returns to the row that was current. Deleting goes through the ListEdit
 * built in the constructor, whose checks may refuse it, and then recomputes the style flags the
 * grid paints by.
 */
#include "TfrmGoods.h"

#include "ListEditUi.h"
#include "TfrmGoodsMdy.h"

#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/NumberLimits.h"
#include "masterdata/ListEdit.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

// This is the style-number field; both GoodsGrid's painting and the onDrawCell hook test this
// column.
const QString kModalField = QStringLiteral("spmodal");

// The goods grid: the rows of one style share one style cell, so the line
// between two of its rows is painted over in the cell's background.
class GoodsGrid : public DbGrid {
public:
    using DbGrid::DbGrid;

protected:
    // Draws the normal grid first. Then, for each visible row whose lineflag is 1, it redraws the
    // bottom edge of that row's style cell in the cell colour: Highlight on a selected row, Base
    // otherwise. Nothing extra is drawn without an open data set, the style column or grid lines.
    void paintEvent(QPaintEvent* e) override
    {
        DbGrid::paintEvent(e);
        RecordSet* rs = dataSet();
        DbGridColumn* col = columnByField(kModalField);
        if (rs == nullptr || !rs->isActive() || col == nullptr || !showGrid()) {
            return;
        }
        const int x = columnViewportPosition(col->index());
        const int w = columnWidth(col->index());
        // rowAt gives -1 where no row is at that height. At the top this means no rows, so nothing
        // is drawn. At the bottom it means the rows end above the viewport's edge, so the last
        // loaded row ends the loop; with 5 loaded rows in a tall viewport, first is 0 and last
        // becomes 4.
        const int first = rowAt(0);
        int last = rowAt(viewport()->height() - 1);
        if (first < 0) {
            return;
        }
        if (last < 0) {
            last = rs->loadedCount() - 1;
        }
        QPainter p(viewport());
        for (int row = first; row <= last; ++row) {
            if (rs->valueAt(row, QStringLiteral("lineflag")).toInt() != 1) {
                continue;
            }
            const bool selected = selectionModel() != nullptr && selectionModel()->isRowSelected(row, QModelIndex());
            p.setPen(selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
            // The line sits on the row's last pixel and stops 2 pixels short of the column's right
            // edge.
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            p.drawLine(x, y, x + w - 2, y);
        }
    }
};

}  // namespace

// Uses the application's main connection.
TfrmGoods::TfrmGoods(QWidget* parent) : TfrmGoods(dmMain->conn, parent) {}

TfrmGoods::TfrmGoods(Connection& conn, QWidget* parent) : TfrmInBase(parent), list(conn)
{
    setObjectName(QStringLiteral("frmGoods"));
    setWindowTitle(QStringLiteral("商品目录"));
    setFont(formFont());
    // Edits and deletes write to the goods table, with rows matched by spno.
    list.qry.setUpdateTable(QStringLiteral("goods"), {QStringLiteral("spno")});
    // The ListEdit works on the same list.qry and connection as the page, and m_edit owns it for
    // the page's lifetime.
    m_edit = std::make_unique<ListEdit>(conn, list.qry, prompterNotify(), prompterAsk());
    m_edit->keyField = QStringLiteral("spno");
    m_edit->emptyListText = QStringLiteral("请选择商品");
    m_edit->deleteQuestion = QStringLiteral("确定要删除吗？");
    m_edit->reportDeleteFailure = true;
    // A code on a held bill counts as used: the bill is recalled by it later.
    m_edit->deleteChecks.push_back(RowChecks::refuseWhen(
        [](Connection& c, const RecordSet& rs) {
            const QString spno = rs.asString(QStringLiteral("spno"));
            return GoodsInUse(c, spno) || GoodsOnHeldBill(c, spno);
        },
        QStringLiteral("商品正在使用，不能删除"), NoticeIcon::Information));

    auto* tools = new QHBoxLayout;
    // One entry per toolbar button: where its pointer is stored, its object name, its caption and
    // its slot.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        void (TfrmGoods::*slot)();
    } buttons[] = {
        {&btnAppend, "btnAppend", "添加", &TfrmGoods::btnAppendClick},
        {&btnMdy, "btnMdy", "修改", &TfrmGoods::btnMdyClick},
        {&btnDel, "btnDel", "删除", &TfrmGoods::btnDelClick},
    };
    for (const auto& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), this);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setAutoDefault(false);
        connect(*b.button, &QPushButton::clicked, this, b.slot);
        tools->addWidget(*b.button);
    }
    tools->addStretch();

    tv = new CodeTree(this);
    tv->setObjectName(QStringLiteral("tv"));
    auto* gbType = new QGroupBox(QStringLiteral("商品类别"), this);
    auto* typeLay = new QVBoxLayout(gbType);
    typeLay->addWidget(tv);
    // The category box has a fixed width, and the goods box gets the stretch in body.
    gbType->setFixedWidth(220);

    grid = new GoodsGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(&list.qry);
    // price marks the four price columns that get a number display format; score keeps the grid's
    // default display.
    const struct {
        const char* field;
        const char* title;
        int width;
        bool price;
    } columns[] = {
        {"spno", "商品编码", 130, false},    {"spname", "商品名称", 120, false}, {"spmodal", "款号", 90, false},
        {"_colorname", "颜色", 60, false},   {"_sizename", "尺码", 50, false},   {"spdw", "商品单位", 60, false},
        {"hlpcode", "拼音简码", 70, false},  {"_typename", "商品类别", 80, false}, {"_brandname", "品牌", 70, false},
        {"season", "季节", 40, false},       {"markprice", "吊牌价", 70, true},  {"inprice", "进货单价", 70, true},
        {"lsprice", "销售单价", 70, true},   {"vipprice", "会员单价", 70, true}, {"score", "单品积分", 60, false},
    };
    for (const auto& c : columns) {
        DbGridColumn& col =
            grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        if (c.price) {
            // The purchase price is a unit price and keeps its four decimals.
            col.setDisplayFormat(numberDisplayFormat(QLatin1String(c.field) == QLatin1String("inprice")
                                                         ? NumberKind::UnitPrice
                                                         : NumberKind::Money));
        }
    }
    // Only a style's first row shows its number: the others write it in the
    // colour of the cell (white on the selected row).
    grid->onDrawCell = [this](int row, const DbGridColumn& col, CellStyle& st) {
        if (col.fieldName() != kModalField || list.qry.valueAt(row, QStringLiteral("fontflag")).toInt() != 1) {
            return;
        }
        st.font = st.selected ? QColor(Qt::white)
                              : (st.background.isValid() ? st.background : grid->palette().color(QPalette::Base));
    };
    // Double-clicking a row does what the modify button does.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { btnMdyClick(); });
    auto* gbGoods = new QGroupBox(QStringLiteral("商品目录"), this);
    auto* goodsLay = new QVBoxLayout(gbGoods);
    goodsLay->addWidget(grid);

    auto* body = new QHBoxLayout;
    body->addWidget(gbType);
    body->addWidget(gbGoods, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(makeTitlePanel(this, QStringLiteral("商品目录")));
    lay->addLayout(tools);
    lay->addLayout(body, 1);

    // Any change of the current node reloads the list. showEvent blocks this signal during its
    // rebuild and calls tvChange itself once.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { tvChange(); });
}

TfrmGoods::~TfrmGoods() = default;

// Closes the goods list before the page goes away; closing is never refused.
bool TfrmGoods::CanClose()
{
    list.close();
    return true;
}

void TfrmGoods::showEvent(QShowEvent* e)
{
    TfrmInBase::showEvent(e);
    // Only shows requested by the program rebuild the tree. Spontaneous ones come from the window
    // system, such as restoring a minimised window, and keep the current tree and list.
    if (e->spontaneous()) {
        return;
    }
    // Categories may have been added or deleted meanwhile (another page, another
    // workstation): the tree is built afresh each time the page's tab is shown,
    // on the category chosen before while it still exists.
    const bool again = std::exchange(m_shown, true);
    // m_shown turns true here, and its earlier value says whether an earlier choice exists; on the
    // first show previous stays empty.
    const QString previous = again ? selectedCode() : QString();
    Connection& conn = list.connection();
    {
        const QSignalBlocker block(tv);
        tv->buildLevelTree(PickerQueries::categoryRows(conn, CategoryKind::Goods),
                           PickerQueries::categoryLevels(conn, CategoryKind::Goods), QStringLiteral("全部类别"));
        QTreeWidgetItem* root = tv->rootNode();
        // On the first show, or when the earlier code is no longer found, the first category under
        // the root is chosen, or the root itself when there are no categories.
        QTreeWidgetItem* node = again ? NodeAtIndex(tv, FindNodeByCode(tv, previous)) : nullptr;
        if (node == nullptr) {
            node = root->childCount() > 0 ? root->child(0) : root;
        }
        // Selecting happens inside the blocker, so the tvChange call below is the only reload for
        // this show.
        tv->selectNode(node);
        root->setExpanded(true);
    }
    tvChange();
}

QString TfrmGoods::selectedCode() const
{
    QTreeWidgetItem* node = tv->currentItem();
    return node != nullptr ? CodeTree::nodeCode(node) : QString();
}

void TfrmGoods::tvChange()
{
    // beginUpdate is matched by endUpdate even when the open throws: the catch ends the update
    // before passing the exception on.
    grid->beginUpdate();
    try {
        list.open(selectedCode());
    } catch (...) {
        grid->endUpdate();
        throw;
    }
    grid->endUpdate();
}

void TfrmGoods::refresh()
{
    const RecordSet& rs = list.qry;
    const bool any = rs.isActive() && !rs.isEmpty();
    const QString spno = any ? rs.asString(QStringLiteral("spno")) : QString();
    const QString spmodal = any ? rs.asString(kModalField) : QString();
    // The current row's code, style and record number are captured before the reopen. Without an
    // open, non-empty list they are empty and 0.
    const int position = any ? rs.recNo() : 0;
    grid->beginUpdate();
    try {
        list.open(selectedCode());
        list.returnTo(spno, spmodal, position);
    } catch (...) {
        grid->endUpdate();
        throw;
    }
    grid->endUpdate();
}

void TfrmGoods::btnAppendClick()
{
    QTreeWidgetItem* node = tv->currentItem();
    // Goods are added only under a node with a code. With no current node, or one whose code is
    // empty, a message is shown instead.
    if (node == nullptr || CodeTree::nodeCode(node).isEmpty()) {
        ShowInfo(QStringLiteral("请选择具体类别"));
        return;
    }
    {
        // The dialog lives in this block, so it is destroyed before refresh reloads the list.
        TfrmGoodsMdy dlg(list.connection(), this);
        // Mode 1 is adding. After each save the dialog clears itself for another style and stays
        // open, so several styles may be saved in one visit. That is why the list is refreshed
        // whatever exec returns.
        dlg.Mode = 1;
        dlg.setWindowTitle(QStringLiteral("添加商品信息"));
        // The new style's category starts as the selected node.
        dlg.edtType->setPick(CodeTree::nodeCode(node), CodeTree::nodeName(node));
        dlg.exec();
    }
    refresh();
}

void TfrmGoods::btnMdyClick()
{
    const RecordSet& rs = list.qry;
    // Modifying needs an open list with a current row.
    if (!rs.isActive() || rs.isEmpty()) {
        ShowInfo(QStringLiteral("请选择商品"));
        return;
    }
    {
        TfrmGoodsMdy dlg(list.connection(), this);
        // Mode 2 is modifying: the dialog closes with accept after a successful save.
        dlg.Mode = 2;
        dlg.setWindowTitle(QStringLiteral("修改商品信息"));
        // OldModal also makes the dialog load this style's rows when it is first shown.
        dlg.OldModal = rs.asString(kModalField);
        dlg.edtModal->setText(dlg.OldModal);
        dlg.edtName->setText(rs.asString(QStringLiteral("spname")));
        dlg.edtSpdw->setText(rs.asString(QStringLiteral("spdw")));
        dlg.edtHlpcode->setText(rs.asString(QStringLiteral("hlpcode")));
        dlg.edtType->setPick(rs.asString(QStringLiteral("typeno")), rs.asString(QStringLiteral("_typename")));
        const QString brandno = rs.asString(QStringLiteral("brandno"));
        // A row without a brand leaves the brand editor empty.
        if (!brandno.isEmpty()) {
            dlg.edtBrand->setPick(brandno, rs.asString(QStringLiteral("_brandname")));
        }
        // A season that is not among the combo's items gives findText -1, which leaves no item
        // selected.
        dlg.cboSeason->setCurrentIndex(dlg.cboSeason->findText(rs.asString(QStringLiteral("season"))));
        const struct {
            QLineEdit* edit;
            const char* field;
        } numbers[] = {{dlg.edtInprice, "inprice"},
                       {dlg.edtMarkprice, "markprice"},
                       {dlg.edtLsprice, "lsprice"},
                       {dlg.edtVipprice, "vipprice"},
                       {dlg.edtScore, "score"}};
        for (const auto& n : numbers) {
            // Each number is shown through FormatFloatText with an empty format, as
            // StyleHeaderEditors::show does.
            n.edit->setText(FormatFloatText(rs.asFloat(QString::fromLatin1(n.field)), QString()));
        }
        dlg.exec();
    }
    refresh();
}

void TfrmGoods::btnDelClick()
{
    // The style flags are recomputed only when deleteCurrent reports that the row was deleted.
    if (m_edit->deleteCurrent()) {
        // The style's other rows take over its number and its cell.
        grid->beginUpdate();
        list.UpdateStyleFlags();
        grid->endUpdate();
    }
}
