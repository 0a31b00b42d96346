#pragma once

#include "core/MyFun.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

// Rows of (code, name) in code order, as the trees take them.
using CodeNameRows = QList<QPair<QString, QString>>;

// The tree of the category, brand, member type and size lists. Every node that
// stands for a row shows "[" + code + "]" + name and keeps the code and the name
// beside its text (read them with nodeCode/nodeName, never from the text); a
// root node, where there is one, keeps an empty code and name. Nodes show a
// closed folder, and an open one while selected.
//
// The tree either follows a level rule (a category code is its parent's code
// plus the characters of one more level) or is a flat list. It can show tick
// boxes, through which a caller picks several nodes.
class CodeTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int CodeRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;

    explicit CodeTree(QWidget* parent = nullptr);

    // Clears the tree and builds it from rows in code order under the level rule,
    // which the tree keeps. With a root caption every first-level row hangs under
    // that root; without, first-level rows are top-level nodes. A row whose code
    // fits no level, or whose parent code has no node, is left out (and so are
    // the rows below it). Nothing is selected or expanded.
    void buildLevelTree(const CodeNameRows& rows, const CodeLevels& levels,
                        const QString& rootCaption = QString());
    // Clears the tree and makes one node per row, under the root when a caption
    // is given, else at the top level. Nothing is selected or expanded.
    void buildFlat(const CodeNameRows& rows, const QString& rootCaption = QString());

    // A new node under parent (nullptr: top level).
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& code, const QString& name);

    // The root built with a caption, else nullptr.
    QTreeWidgetItem* rootNode() const { return m_root; }
    // The level rule of the last level tree built.
    const CodeLevels& levels() const { return m_levels; }

    static QString nodeCode(const QTreeWidgetItem* node);
    static QString nodeName(const QTreeWidgetItem* node);

    // The selected node (the tree selects one at a time), or nullptr.
    QTreeWidgetItem* selectedNode() const;
    // Makes node the current and only selected node, or clears the selection.
    void selectNode(QTreeWidgetItem* node);

    // ---- tick boxes
    void setTickBoxes(bool on);
    bool tickBoxes() const { return m_tickBoxes; }
    // Ticks exactly the nodes whose codes are listed (exact comparison).
    void setTickedCodes(const QStringList& codes);
    // The ticked nodes in list (tree) order.
    QList<QTreeWidgetItem*> tickedNodes() const;
    QStringList tickedCodes() const;

private:
    void prepareNode(QTreeWidgetItem* node, const QString& text, const QString& code, const QString& name);
    void startBuild();

    QIcon m_icon;
    QTreeWidgetItem* m_root = nullptr;
    CodeLevels m_levels{};
    bool m_tickBoxes = false;
};

// The nodes of the tree in item order: every node before its children, the
// children in order (the order in which the program numbers them).
QList<QTreeWidgetItem*> TreeNodes(const QTreeWidget* tree);
// The index, in item order, of the first node whose code equals code exactly; -1
// when there is none.
int FindNodeByCode(const QTreeWidget* tree, const QString& code);
// The node at an index in item order, or nullptr.
QTreeWidgetItem* NodeAtIndex(const QTreeWidget* tree, int index);
// Expands a node and everything below it.
void ExpandNodeFully(QTreeWidgetItem* node);
