/*
 * Shared parts of the picker dialogs: filling a RecordSet from a ListQuery, a key preview covering
 * the whole dialog, the window look and centring, and builders for grids, trees and tabs.
 * ListPickerBase is a search edit above a middle part and the OK/Cancel row; a subclass builds its
 * middle part, then calls layOut once, which adds the buttons, installs KeyPreview over every
 * child and focuses the search. The list reopens through openPickerList on a tree selection or on
 * typing. TreePickerBase is a category tree with OK and Cancel.
 */
#include "PickerKit.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/InBase.h"
#include "widgets/ShopApplication.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <type_traits>

namespace {
constexpr int kPickerPageRows = 100;
}  // namespace

void openPickerList(RecordSet* list, const ListQuery& query)
{
    // Closing first, then clearing the parameters, keeps no value of the previous query bound to
    // the new SQL.
    list->close();
    list->setSql(query.sql);
    list->clearParams();
    for (const auto& [name, value] : query.params) {
        list->setParam(name, value);
    }
    try {
        list->open();
    } catch (const std::exception& e) {
        // A failed open leaves the list closed rather than half open; the error is reported and
        // not thrown on.
        list->close();
        HandleUncaughtError(e);
    }
}

KeyPreview::KeyPreview(QDialog* dialog, std::function<void(QKeyEvent*)> handler)
    : QObject(dialog), m_dialog(dialog), m_handler(std::move(handler))
{
    // Only widgets that exist now are filtered, so KeyPreview must be made after the dialog's
    // children are in place.
    dialog->installEventFilter(this);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

bool KeyPreview::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        // A key the focused control ignores travels on to its parents, through
        // this filter again: only its first receiver counts.
        QWidget* first = m_dialog->focusWidget() != nullptr ? m_dialog->focusWidget() : m_dialog;
        if (obj == first) {
            m_handler(static_cast<QKeyEvent*>(ev));
        }
    }
    // The base returns false, so the key still reaches its receiver after the handler ran.
    return QObject::eventFilter(obj, ev);
}

namespace {

class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // Only shows the program causes centre the dialog; restoring it from minimised keeps its
        // place.
        if (ev->type() == QEvent::Show && !ev->spontaneous()) {
            centreFixedOnScreen(static_cast<QWidget*>(obj));
        }
        return QObject::eventFilter(obj, ev);
    }
};

// The two buttons every picker has, right-aligned in a row; neither takes Enter
// by itself.
QHBoxLayout* makePickerButtons(QDialog* dialog, QPushButton*& btnOk, QPushButton*& btnCancel)
{
    btnOk = new QPushButton(QStringLiteral("选中(Enter)"), dialog);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), dialog);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // Only Cancel is wired here; each caller connects OK to its own handler.
    QObject::connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    return row;
}

// Moves the list's current row one back (-1) or forward (+1), when the list has
// rows and the grid does not have the focus (the grid moves itself then).
void stepPickerList(RecordSet* list, QWidget* grid, int step)
{
    if (!list->isActive() || list->isEmpty()) {
        return;
    }
    // The grid moves on arrows by itself, so stepping here as well would move two rows.
    if (grid->window()->focusWidget() == grid) {
        return;
    }
    if (step < 0) {
        list->prior();
    } else {
        list->next();
    }
}

}  // namespace

void applyPickerLook(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    dialog->setFont(formFont());
    // The filter is a child of the dialog and is deleted with it.
    dialog->installEventFilter(new CentreOnShow(dialog));
}

DbGrid* makePickerGrid(QWidget* parent, RecordSet* list)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(list);
    return grid;
}

int fitWidth(const DbGrid* grid, const QString& widest)
{
    // 10 pixels of room beyond the text's width.
    return QFontMetrics(grid->font()).horizontalAdvance(widest) + 10;
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& title, QWidget* content)
{
    auto* box = new QGroupBox(title, parent);
    (new QVBoxLayout(box))->addWidget(content);
    return box;
}

void buildCategoryTree(CodeTree* tree, CategoryKind kind)
{
    Connection& conn = dmMain->conn;
    // The rows get a root captioned 全部类别, and the whole tree is then expanded.
    tree->buildLevelTree(PickerQueries::categoryRows(conn, kind), PickerQueries::categoryLevels(conn, kind),
                         QStringLiteral("全部类别"));
    ExpandNodeFully(tree->rootNode());
}

QTabWidget* makeTypeBrandTabs(QWidget* parent, CodeTree*& tvType, CodeTree*& tvBrand)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tvType = new CodeTree;
    tvType->setObjectName(QStringLiteral("tvType"));
    tvBrand = new CodeTree;
    tvBrand->setObjectName(QStringLiteral("tvBrand"));
    tabs->addTab(tvType, QStringLiteral("按类别(F2) "));
    tabs->addTab(tvBrand, QStringLiteral("按品牌(F3) "));
    tabs->setFixedWidth(220);
    return tabs;
}

// ---------------------------------------------------------------- list pickers

template <class Dialog>
ListPickerBase<Dialog>::ListPickerBase(QWidget* parent, const QString& searchLabel) : Dialog(parent)
{
    // A picker on TfrmModalBase is given no look here; only plain dialogs are.
    if constexpr (std::is_same_v<Dialog, QDialog>) {
        applyPickerLook(this);
    }
    qry = new RecordSet(&dmMain->conn, this);
    // A picker lists up to every goods item: it reads a screen's worth at a
    // time, and the rest when the grid or a search needs them.
    qry->setFetchOnDemand(kPickerPageRows);

    edt = new QLineEdit(this);
    edt->setObjectName(QStringLiteral("edt"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(searchLabel, this));
    search->addWidget(edt, 1);
    search->addWidget(new QLabel(QStringLiteral("(F1获取焦点)"), this));
    (new QVBoxLayout(this))->addLayout(search);
}

template <class Dialog>
void ListPickerBase<Dialog>::layOut(QWidget* middle, std::initializer_list<PickerKey> keys)
{
    // The cast relies on the layout being the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(middle, 1);
    startKeys(keys);
}

template <class Dialog>
void ListPickerBase<Dialog>::layOut(QLayout* middle, std::initializer_list<PickerKey> keys)
{
    static_cast<QVBoxLayout*>(this->layout())->addLayout(middle, 1);
    startKeys(keys);
}

template <class Dialog>
void ListPickerBase<Dialog>::startKeys(std::initializer_list<PickerKey> keys)
{
    static_cast<QVBoxLayout*>(this->layout())->addLayout(makePickerButtons(this, btnOk, btnCancel));
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // F1 always comes first, so if a subclass key repeats it, the first match, F1, wins in
    // FormKeyDown.
    m_keys = {{Qt::Key_F1, edt}};
    m_keys.append(keys);
    // Made after the middle part was added, so its widgets are all filtered.
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });
    edt->setFocus();
}

template <class Dialog>
void ListPickerBase<Dialog>::chooseOnDoubleClick()
{
    QObject::connect(grid, &QAbstractItemView::doubleClicked, this, [this] { btnOkClick(); });
}

template <class Dialog>
void ListPickerBase<Dialog>::listByNode(CodeTree* tree, PickerQuery query)
{
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, tree, query] {
        QTreeWidgetItem* node = tree->selectedNode();
        // A cleared selection gives no node and leaves the current list in place.
        if (node != nullptr) {
            openPickerList(qry, query(CodeTree::nodeCode(node)));
        }
    });
}

template <class Dialog>
void ListPickerBase<Dialog>::searchAsTyped(PickerQuery query)
{
    QObject::connect(edt, &QLineEdit::textChanged, this, [this, query](const QString& text) {
        // An empty search closes the list, so nothing shows until something is typed.
        if (text.isEmpty()) {
            qry->close();
            return;
        }
        openPickerList(qry, query(text));
    });
}

template <class Dialog>
void ListPickerBase<Dialog>::listWhenShownAndAsTyped(PickerQuery query)
{
    m_listWhenShown = std::move(query);
    // Unlike searchAsTyped, an empty text still runs the query, with an empty string.
    QObject::connect(edt, &QLineEdit::textChanged, this,
                     [this] { openPickerList(qry, m_listWhenShown(edt->text())); });
}

template <class Dialog>
void ListPickerBase<Dialog>::showEvent(QShowEvent* e)
{
    // Only program-caused shows list anew, so restoring the window does not reload it.
    if (m_listWhenShown && !e->spontaneous()) {
        openPickerList(qry, m_listWhenShown(edt->text()));
    }
    Dialog::showEvent(e);
}

template <class Dialog>
bool ListPickerBase<Dialog>::hasCurrentRow() const
{
    return qry->isActive() && qry->recNo() >= 0;
}

template <class Dialog>
void ListPickerBase<Dialog>::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
        // Enter chooses whichever control has the focus.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOkClick();
            return;
        case Qt::Key_Up:
            stepPickerList(qry, grid, -1);
            return;
        case Qt::Key_Down:
            stepPickerList(qry, grid, 1);
            return;
        default:
            break;
    }
    for (const PickerKey& k : m_keys) {
        if (k.key == e->key()) {
            // The tab is switched before focusing, so the widget is visible when it takes the
            // focus.
            if (k.tabs != nullptr) {
                k.tabs->setCurrentWidget(k.widget);
            }
            k.widget->setFocus();
            return;
        }
    }
}

template <class Dialog>
void ListPickerBase<Dialog>::done(int r)
{
    Dialog::done(r);
    // Closed on every ending, OK or cancel, so a picker shown again starts from a fresh query.
    qry->close();
}

// The members are defined in this file, so only these two bases have code; another Dialog type
// would not link.
template class ListPickerBase<QDialog>;
template class ListPickerBase<TfrmModalBase>;

// ---------------------------------------------------------------- tree pickers

TreePickerBase::TreePickerBase(QWidget* parent, const QString& boxTitle) : QDialog(parent)
{
    applyPickerLook(this);
    tv = new CodeTree;
    tv->setObjectName(QStringLiteral("tv"));
    // A double click chooses; it must not also fold the node it opened.
    tv->setExpandsOnDoubleClick(false);
    QGroupBox* box = makeGroupBox(this, boxTitle, tv);
    QHBoxLayout* buttons = makePickerButtons(this, btnOk, btnCancel);
    // As default, OK takes Enter while the tree has the focus.
    btnOk->setDefault(true);
    // As on any dialog, a focused button takes Enter itself.
    btnCancel->setAutoDefault(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(box, 1);
    lay->addLayout(buttons);
    resize(320, 440);

    connect(btnOk, &QPushButton::clicked, this, &TreePickerBase::btnOkClick);
    // A double click chooses just like OK.
    connect(tv, &QTreeWidget::itemDoubleClicked, this, &TreePickerBase::btnOkClick);
    tv->setFocus();
}

void TreePickerBase::showCategories(CategoryKind kind)
{
    buildCategoryTree(tv, kind);
    QTreeWidgetItem* root = tv->rootNode();
    // The first top-level category is selected rather than the 全部类别 root; with no categories the
    // root itself is selected.
    tv->selectNode(root->childCount() > 0 ? root->child(0) : root);
}

bool TreePickerBase::openInsteadOfChoosing(QTreeWidgetItem* node)
{
    // A leaf returns false so the caller chooses it; a node with children is opened fully and its
    // first child selected.
    if (node->childCount() == 0) {
        return false;
    }
    ExpandNodeFully(node);
    tv->selectNode(node->child(0));
    return true;
}
