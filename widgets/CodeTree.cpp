/*
 * Builds and queries the code tree. buildLevelTree and buildFlat both clear the tree through
 * startBuild and may add a root node; they then make nodes through addNode and prepareNode, which
 * store the code and the name in their own roles beside the "[code]name" text. prepareNode also
 * adds a tick box while tick boxes are on. The selection helpers work on the single-selection
 * view. The tick helpers walk every node through TreeNodes, whose item order is also the order
 * that FindNodeByCode and NodeAtIndex count in. m_tickBoxes is state that several methods share:
 * setTickBoxes adds or strips the boxes on existing nodes, and prepareNode reads the flag for each
 * new node.
 */
#include "CodeTree.h"

#include <QHash>
#include <QIcon>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace {

// Starts from the closed-folder icon and adds the open-folder pixmaps in Selected mode, so a node
// shows the open folder only while it is selected.
QIcon nodeIcon(const QStyle* style)
{
    QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    for (const QSize& size : open.availableSizes()) {
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    }
    // An open icon that reports no fixed sizes still gets one 16-pixel pixmap, so the Selected
    // mode always has an image.
    if (open.availableSizes().isEmpty()) {
        icon.addPixmap(open.pixmap(16), QIcon::Selected);
    }
    return icon;
}

QString nodeText(const QString& code, const QString& name)
{
    // For example, code "0102" and name "Tea" give "[0102]Tea".
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

}  // namespace

CodeTree::CodeTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // The icon is built once from the style in use at construction, and every node shares it.
    m_icon = nodeIcon(style());
}

void CodeTree::prepareNode(QTreeWidgetItem* node, const QString& text, const QString& code,
                           const QString& name)
{
    node->setText(0, text);
    node->setIcon(0, m_icon);
    node->setData(0, CodeRole, code);
    node->setData(0, NameRole, name);
    // Nodes added while tick boxes are on get the same unticked box that setTickBoxes gives
    // existing nodes.
    if (m_tickBoxes) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
}

void CodeTree::startBuild()
{
    clear();
    // clear() deletes every item, the root among them, so the old root pointer must not be kept.
    m_root = nullptr;
}

QTreeWidgetItem* CodeTree::addNode(QTreeWidgetItem* parent, const QString& code, const QString& name)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    prepareNode(node, nodeText(code, name), code, name);
    return node;
}

void CodeTree::buildLevelTree(const CodeNameRows& rows, const CodeLevels& levels, const QString& rootCaption)
{
    // Repaints are held off while the nodes are added, and turned back on once every row is in.
    setUpdatesEnabled(false);
    startBuild();
    m_levels = levels;
    if (!rootCaption.isEmpty()) {
        m_root = new QTreeWidgetItem(this);
        prepareNode(m_root, rootCaption, QString(), QString());
    }
    // The first node with each code. Rows come in code order, so a parent is
    // always placed before its children, and the first node made with a code is
    // also the first in item order.
    QHash<QString, QTreeWidgetItem*> byCode;
    for (const auto& [code, name] : rows) {
        // A level of 0 means the code fits no level, and the row is skipped.
        const int level = GetCodeLevel(code, levels);
        if (level == 0) {
            continue;
        }
        // First-level rows hang under the root, or at the top level when m_root is nullptr,
        // because addNode takes a null parent as the tree itself.
        QTreeWidgetItem* parent = m_root;
        if (level > 1) {
            // The parent is looked up by its code among the nodes made so far. When it is missing,
            // the row is dropped, and its children are then dropped in turn because they find no
            // parent either.
            parent = byCode.value(GetParentCode(code, levels), nullptr);
            if (parent == nullptr) {
                continue;
            }
        }
        QTreeWidgetItem* node = addNode(parent, code, name);
        // With duplicate codes, only the first node is remembered, so any children attach to that
        // first node.
        if (!byCode.contains(code)) {
            byCode.insert(code, node);
        }
    }
    setUpdatesEnabled(true);
}

void CodeTree::buildFlat(const CodeNameRows& rows, const QString& rootCaption)
{
    setUpdatesEnabled(false);
    startBuild();
    if (!rootCaption.isEmpty()) {
        m_root = new QTreeWidgetItem(this);
        prepareNode(m_root, rootCaption, QString(), QString());
    }
    for (const auto& [code, name] : rows) {
        // When m_root is nullptr, each row becomes a top-level node.
        addNode(m_root, code, name);
    }
    setUpdatesEnabled(true);
}

QString CodeTree::nodeCode(const QTreeWidgetItem* node)
{
    // Reads the stored role rather than the text. A root gives the empty code it was given, and a
    // null node gives an empty string.
    return node != nullptr ? node->data(0, CodeRole).toString() : QString();
}

QString CodeTree::nodeName(const QTreeWidgetItem* node)
{
    return node != nullptr ? node->data(0, NameRole).toString() : QString();
}

QTreeWidgetItem* CodeTree::selectedNode() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    // The tree uses single selection, so the first selected item is the only one.
    return sel.isEmpty() ? nullptr : sel.first();
}

void CodeTree::selectNode(QTreeWidgetItem* node)
{
    if (node == nullptr) {
        clearSelection();
        return;
    }
    setCurrentItem(node);
    // setCurrentItem selects in single selection; a current node that was not
    // selected before (focus alone) needs it said.
    if (!node->isSelected()) {
        // Clearing first makes sure node ends up as the only selected node.
        clearSelection();
        node->setSelected(true);
    }
    scrollToItem(node);
}

void CodeTree::setTickBoxes(bool on)
{
    // Calling this with the value already set does nothing, so switching boxes on a second time
    // does not untick anything.
    if (m_tickBoxes == on) {
        return;
    }
    m_tickBoxes = on;
    for (QTreeWidgetItem* node : TreeNodes(this)) {
        if (on) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            // Switching the boxes on starts every node unticked.
            node->setCheckState(0, Qt::Unchecked);
        } else {
            node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
            // Removing the check-state data removes the box itself; setting it to Unchecked would
            // still draw an empty box.
            node->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}

void CodeTree::setTickedCodes(const QStringList& codes)
{
    // Ignored while boxes are off, so this call never makes boxes appear.
    if (!m_tickBoxes) {
        return;
    }
    for (QTreeWidgetItem* node : TreeNodes(this)) {
        const QString code = nodeCode(node);
        // Every node not listed is unticked, so the list replaces the ticks rather than adding to
        // them. The root is never ticked, even when the list holds the empty code that the root
        // carries.
        const bool ticked = node != m_root && codes.contains(code, Qt::CaseSensitive);
        node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

QList<QTreeWidgetItem*> CodeTree::tickedNodes() const
{
    QList<QTreeWidgetItem*> ticked;
    // Empty while boxes are off.
    if (!m_tickBoxes) {
        return ticked;
    }
    for (QTreeWidgetItem* node : TreeNodes(this)) {
        if (node->checkState(0) == Qt::Checked) {
            ticked << node;
        }
    }
    return ticked;
}

QStringList CodeTree::tickedCodes() const
{
    QStringList codes;
    // Codes come out in the same tree order as tickedNodes. A root that the user ticked by hand
    // adds an empty code.
    for (const QTreeWidgetItem* node : tickedNodes()) {
        codes << nodeCode(node);
    }
    return codes;
}

QList<QTreeWidgetItem*> TreeNodes(const QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> nodes;
    if (tree == nullptr) {
        return nodes;
    }
    // The iterator walks every node before its children, hidden or collapsed ones too.
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree));
    while (*it != nullptr) {
        nodes << *it;
        ++it;
    }
    return nodes;
}

int FindNodeByCode(const QTreeWidget* tree, const QString& code)
{
    // Counts every node, the root and collapsed nodes included, so the index agrees with
    // NodeAtIndex.
    const QList<QTreeWidgetItem*> nodes = TreeNodes(tree);
    for (int i = 0; i < nodes.size(); ++i) {
        // A node that holds no code at all never matches; a root holds the empty code.
        const QVariant v = nodes[i]->data(0, CodeTree::CodeRole);
        if (v.isValid() && v.toString() == code) {
            return i;
        }
    }
    return -1;
}

QTreeWidgetItem* NodeAtIndex(const QTreeWidget* tree, int index)
{
    const QList<QTreeWidgetItem*> nodes = TreeNodes(tree);
    // A negative or too large index gives nullptr. Both lookups build the full node list on each
    // call.
    return index >= 0 && index < nodes.size() ? nodes[index] : nullptr;
}

void ExpandNodeFully(QTreeWidgetItem* node)
{
    if (node == nullptr) {
        return;
    }
    // Recursion goes as deep as the subtree, and every descendant ends up expanded.
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i) {
        ExpandNodeFully(node->child(i));
    }
}
