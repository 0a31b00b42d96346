/*
 * An editor widget for the goods or supplier category tree. The tree shows the level-coded
 * categories, and the form beside it shows the selected node's code, name and, for goods, its size
 * group. Mode decides what can be edited: 3 browses, 1 adds a code, 2 renames. Every change of
 * tree selection returns to 3 and reloads the form from the node. Save and delete go through the
 * category functions on the connection, then rebuild the tree and select a code again; the tree is
 * first built when the widget is shown.
 */
#include "CategoryEditor.h"

#include "ListEditUi.h"

#include "core/DbError.h"
#include "core/TextLimits.h"
#include "masterdata/CategoryTypes.h"
#include "widgets/CodeTree.h"
#include "widgets/FormKeys.h"
#include "widgets/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* newToolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(64);
    return b;
}

}  // namespace

CategoryEditor::CategoryEditor(Connection& conn, CategoryKind kind, const QString& title, QWidget* parent)
    : QWidget(parent), m_conn(conn), m_kind(kind), m_title(title)
{
    Panel2 = makeTitlePanel(this, title);

    m_toolBar = new QWidget(this);
    auto* tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    btnAppend = newToolButton(m_toolBar, "btnAppend", QStringLiteral("添加"));
    btnMdy = newToolButton(m_toolBar, "btnMdy", QStringLiteral("修改"));
    btnSave = newToolButton(m_toolBar, "btnSave", QStringLiteral("保存"));
    btnCancel = newToolButton(m_toolBar, "btnCancel", QStringLiteral("取消"));
    btnDel = newToolButton(m_toolBar, "btnDel", QStringLiteral("删除"));
    for (QToolButton* b : {btnAppend, btnMdy, btnSave, btnCancel, btnDel}) {
        tools->addWidget(b);
    }
    tools->addStretch();

    tv = new CodeTree(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setMinimumWidth(260);

    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    edtNo = new QLineEdit(fields);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    edtNo->setMaxLength(TextLimit::kCode);
    edtName = new QLineEdit(fields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(kCategoryNameLength);
    lblStep = new QLabel(fields);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    form->addRow(QStringLiteral("类别编码"), edtNo);
    form->addRow(QStringLiteral("类别名称"), edtName);
    form->addRow(QStringLiteral("编码规则"), lblStep);
    // The size group combo exists only for goods categories, and every use of cboGroup checks it
    // for null first.
    if (kind == CategoryKind::Goods) {
        cboGroup = new QComboBox(fields);
        cboGroup->setObjectName(QStringLiteral("cboGroup"));
        cboGroup->setMinimumWidth(220);
        form->addRow(QStringLiteral("关联尺码组"), cboGroup);
    }

    auto* body = new QHBoxLayout;
    body->addWidget(tv, 1);
    body->addWidget(fields, 1, Qt::AlignTop);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel2);
    lay->addWidget(m_toolBar);
    lay->addLayout(body, 1);

    connect(btnAppend, &QToolButton::clicked, this, &CategoryEditor::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &CategoryEditor::btnMdyClick);
    connect(btnSave, &QToolButton::clicked, this, &CategoryEditor::btnSaveClick);
    connect(btnCancel, &QToolButton::clicked, this, &CategoryEditor::btnCancelClick);
    connect(btnDel, &QToolButton::clicked, this, &CategoryEditor::btnDelClick);
    // The lambda drops the signal's item arguments; tvChange reads the current item itself.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { tvChange(); });

    Mode = 3;
    SetMode();
    // The level rule is read once. It drives the code mask, the tree, the checks on new codes and
    // the parent lookup on delete.
    m_levels = PickerQueries::categoryLevels(conn, kind);
    lblStep->setText(CodeMask(m_levels));
    if (cboGroup != nullptr) {
        LoadSizeGroups();
    }
}

QToolButton* CategoryEditor::addToolButton(const char* name, const QString& caption)
{
    QToolButton* b = newToolButton(m_toolBar, name, caption);
    auto* tools = static_cast<QHBoxLayout*>(m_toolBar->layout());
    // Inserted before the trailing stretch, the layout's last item, so added buttons stay on the
    // left with the built-in ones.
    tools->insertWidget(tools->count() - 1, b);
    return b;
}

void CategoryEditor::SetMode()
{
    // Mode 1 enables code and name, Mode 2 only the name, and Mode 3 neither; delete stays enabled
    // in every mode.
    const bool editing = Mode == 1 || Mode == 2;
    edtNo->setEnabled(Mode == 1);
    edtName->setEnabled(editing);
    if (cboGroup != nullptr) {
        cboGroup->setEnabled(editing);
    }
    btnAppend->setEnabled(Mode == 3);
    btnMdy->setEnabled(Mode == 3);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    btnDel->setEnabled(true);
}

void CategoryEditor::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Built once, on first show, so the tree queries run only when the editor is displayed.
    if (!m_built) {
        m_built = true;
        BuildTypeTree();
    }
}

void CategoryEditor::keyPressEvent(QKeyEvent* e)
{
    if (!EnterToNextControl(this, e)) {
        QWidget::keyPressEvent(e);
    }
}

void CategoryEditor::BuildTypeTree()
{
    {
        // Signals are blocked during the rebuild, so currentItemChanged does not run for each
        // intermediate selection. tvChange is called once afterwards, outside the blocker's scope.
        const QSignalBlocker block(tv);
        tv->setUpdatesEnabled(false);
        tv->buildLevelTree(PickerQueries::categoryRows(m_conn, m_kind), m_levels, m_title);
        tv->setUpdatesEnabled(true);
        tv->selectNode(tv->rootNode());
        tv->rootNode()->setExpanded(true);
    }
    tvChange();
}

void CategoryEditor::LoadSizeGroups()
{
    cboGroup->clear();
    // The first entry is blank with empty data and stands for no group; chosenGroupId maps index 0
    // to 0.
    cboGroup->addItem(QString(), QString());
    for (const SizeGroupEntry& g : SizeGroupEntries(m_conn)) {
        cboGroup->addItem(g.text, QString::number(g.pid));
    }
    cboGroup->setCurrentIndex(0);
}

void CategoryEditor::tvChange()
{
    Mode = 3;
    SetMode();
    QTreeWidgetItem* node = tv->currentItem();
    // With no current node the form is cleared; the root node's code is empty.
    const QString code = node != nullptr ? CodeTree::nodeCode(node) : QString();
    edtNo->setText(code);
    edtName->setText(node != nullptr ? CodeTree::nodeName(node) : QString());
    if (cboGroup != nullptr) {
        showGroupOf(code);
    }
}

void CategoryEditor::showGroupOf(const QString& typeno)
{
    // Remembers the stored key, so chosenGroupId can return it when no entry matches.
    m_groupKey = CategoryGroupKey(m_conn, typeno);
    // No entry has the value 0: the combo then shows nothing, and saving keeps it.
    cboGroup->setCurrentIndex(cboGroup->findData(m_groupKey));
}

int CategoryEditor::chosenGroupId() const
{
    // Index 0 means no group. Index -1 returns the remembered key: for example, a stored key 9
    // with no entry 9 saves 9 again. Any other index gives that entry's pid.
    const int i = cboGroup->currentIndex();
    if (i == 0) {
        return 0;
    }
    return (i > 0 ? cboGroup->itemData(i).toString() : m_groupKey).toInt();
}

void CategoryEditor::btnAppendClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    Mode = 1;
    SetMode();
    edtName->clear();
    // A new code starts as the selected node's code, so the user types only the next level's
    // digits; the cursor goes to the end.
    edtNo->setText(node != nullptr ? CodeTree::nodeCode(node) : QString());
    edtNo->setFocus();
    edtNo->end(false);
}

void CategoryEditor::btnMdyClick()
{
    // The root is recognised by its empty code.
    if (edtNo->text().isEmpty()) {
        ShowInfo(QStringLiteral("根目录不允许修改"));
        return;
    }
    Mode = 2;
    SetMode();
    edtName->setFocus();
    edtName->end(false);
}

void CategoryEditor::btnCancelClick()
{
    // Cancel reloads the form from the current node, dropping the edits and returning to Mode 3.
    tvChange();
}

void CategoryEditor::btnSaveClick()
{
    // What will be stored: control characters never are.
    const QString code = withoutControlCharacters(edtNo->text());
    const QString name = withoutControlCharacters(edtName->text());
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("编码不能为空"));
        return;
    }
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("名称不能为空"));
        return;
    }
    try {
        if (Mode == 1) {
            // Only new codes are checked against the level rule; a rename keeps its code, since
            // edtNo is disabled in Mode 2.
            const QString refusal = ValidateNewTypeCode(m_conn, m_kind, m_levels, code);
            if (!refusal.isEmpty()) {
                ShowInfo(refusal);
                return;
            }
        }
        // Supplier categories always save group 0.
        const int groupid = cboGroup != nullptr ? chosenGroupId() : 0;
        if (Mode == 1) {
            InsertCategory(m_conn, m_kind, code, name, groupid);
        } else {
            UpdateCategory(m_conn, m_kind, code, name, groupid);
        }
        // The tree is rebuilt after every save, so the node shows its stored name, and the saved
        // code is selected again.
        BuildTypeTree();
        selectCode(code, false);
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("保存失败(") + errorText(e) + QLatin1Char(')'));
    }
}

void CategoryEditor::btnDelClick()
{
    QTreeWidgetItem* node = tv->selectedNode();
    const QString code = node != nullptr ? CodeTree::nodeCode(node) : QString();
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("根目录不允许删除"));
        return;
    }
    // Only leaves can be deleted; a node with children is refused before anything is read.
    if (node->childCount() > 0) {
        ShowInfo(QStringLiteral("包含下级编码，不允许删除"));
        return;
    }
    try {
        // This is asked before the confirmation, so the user is never asked to confirm a deletion
        // that would be refused.
        if (CategoryHoldsMembers(m_conn, m_kind, code)) {
            ShowInfo(m_kind == CategoryKind::Goods ? QStringLiteral("包含商品，不允许删除")
                                                   : QStringLiteral("包含厂商，不允许删除"));
            return;
        }
        if (!AskYesNo(QStringLiteral("确认要删除类别吗？"))) {
            return;
        }
        // The parent is worked out before the delete and selected after the rebuild. For a
        // top-level code it is empty, and the root selected by BuildTypeTree stays.
        const QString parent = GetParentCode(code, m_levels);
        DeleteCategory(m_conn, m_kind, code);
        BuildTypeTree();
        if (!parent.isEmpty()) {
            selectCode(parent, true);
        }
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("删除失败(") + errorText(e) + QLatin1Char(')'));
    }
}

void CategoryEditor::selectCode(const QString& code, bool expand)
{
    // A code that is no longer in the tree leaves the selection on the root, as BuildTypeTree set
    // it.
    QTreeWidgetItem* node = NodeAtIndex(tv, FindNodeByCode(tv, code));
    if (node == nullptr) {
        return;
    }
    tv->selectNode(node);
    tv->scrollToItem(node);
    if (expand) {
        node->setExpanded(true);
    }
}
