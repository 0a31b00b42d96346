/*
 * Checks CodeTree's two builders against small code/name lists. buildLevelTree nests each code
 * under the node whose code is its prefix one level up, and here it accepts codes of 2, 4 and 7
 * characters; buildFlat puts every row at one level. Either builder can put a captioned root above
 * the rows. The helpers turn UTF-8 literal pairs into CodeNameRows and flatten a built tree into
 * depth-dotted codes, so each test compares the whole structure as one string list. The free
 * functions TreeNodes, FindNodeByCode and NodeAtIndex are checked to count nodes in the same item
 * order.
 */
#include "widgets/CodeTree.h"

#include <gtest/gtest.h>

namespace {

// fromUtf8 keeps the Chinese names in the literals intact, where a Latin-1 reading would garble
// them.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Rows are kept in the given order, and the expected shapes depend on it because the builders keep
// input order.
CodeNameRows rows(std::initializer_list<std::pair<const char*, const char*>> list)
{
    CodeNameRows r;
    for (const auto& [code, name] : list) {
        r.append({u(code), u(name)});
    }
    return r;
}

// "code" per node in item order, children indented by their depth, e.g. "01 .0101".
QStringList shape(const QTreeWidget& tree)
{
    // Each entry is the node's code behind one dot per ancestor. For example, "..0101" is two
    // levels under the root caption.
    QStringList out;
    // TreeNodes walks parents before their children. The test at FindNodeByCode's indices counts
    // in this same order, so position n here is index n there.
    for (QTreeWidgetItem* node : TreeNodes(&tree)) {
        int depth = 0;
        // Depth counts parents up to a top-level item. A root caption has depth 0, so with a root
        // every first-level code carries one dot.
        for (QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent()) {
            ++depth;
        }
        // The root holds the empty code, so it appears as an empty string at the start of the
        // list.
        out << QString(depth, QLatin1Char('.')) + CodeTree::nodeCode(node);
    }
    return out;
}

// One level setting is shared by every level-tree test, and its data only uses codes of 2, 4 and 7
// characters.
const CodeLevels k223 = {3, 2, 2, 3, 0, 0, 0};

TEST(CodeTreeTest, LevelTreeFollowsTheCodesAndLeavesOutOrphans)
{
    CodeTree tree;
    tree.buildLevelTree(rows({{"01", "男装"},
                              {"0101", "衬衫"},
                              {"0101001", "长袖"},
                              {"0102", "裤子"},
                              {"011", "不合规则"},
                              {"0201", "无上级"},
                              {"0201001", "无上级之下"},
                              {"03", "童装"},
                              {"0301", "上衣"}}),
                        k223, u("全部类别"));
    // "011" fits no level, and "0201" has no "02" above it, so both are left out, and so is
    // "0201001" under it. Everything else keeps its input order.
    EXPECT_EQ(shape(tree), (QStringList{"", ".01", "..0101", "...0101001", "..0102", ".03", "..0301"}));

    QTreeWidgetItem* root = tree.rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u("全部类别"));
    EXPECT_EQ(CodeTree::nodeCode(root), QString());
    EXPECT_EQ(CodeTree::nodeName(root), QString());

    // FindNodeByCode gives an item-order index, and NodeAtIndex turns it back into the node.
    QTreeWidgetItem* shirts = NodeAtIndex(&tree, FindNodeByCode(&tree, u("0101")));
    ASSERT_NE(shirts, nullptr);
    // The item text is the bracketed code before the name, while nodeCode and nodeName give the
    // two parts as stored.
    EXPECT_EQ(shirts->text(0), u("[0101]衬衫"));
    EXPECT_EQ(CodeTree::nodeCode(shirts), u("0101"));
    EXPECT_EQ(CodeTree::nodeName(shirts), u("衬衫"));
    EXPECT_EQ(tree.levels(), k223);
    // Built collapsed and with nothing selected; the caller decides.
    EXPECT_FALSE(root->isExpanded());
    EXPECT_EQ(tree.selectedNode(), nullptr);
}

TEST(CodeTreeTest, NamesWithBracketsStayBesideTheText)
{
    CodeTree tree;
    tree.buildLevelTree(rows({{"01", "[x]y"}}), k223, u("全部类别"));
    QTreeWidgetItem* node = tree.rootNode()->child(0);
    // The name is stored apart from the shown text, so brackets inside a name do not confuse
    // nodeName.
    EXPECT_EQ(node->text(0), u("[01][x]y"));
    EXPECT_EQ(CodeTree::nodeName(node), u("[x]y"));
}

TEST(CodeTreeTest, WithoutRootFirstLevelIsTopLevel)
{
    CodeTree tree;
    // With no root caption, first-level codes become top-level items and rootNode returns null.
    tree.buildLevelTree(rows({{"01", "a"}, {"0101", "b"}, {"02", "c"}}), k223);
    EXPECT_EQ(tree.rootNode(), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(shape(tree), (QStringList{"01", ".0101", "02"}));
}

TEST(CodeTreeTest, RebuildReplacesEverything)
{
    CodeTree tree;
    tree.buildLevelTree(rows({{"01", "a"}, {"02", "b"}}), k223, u("全部类别"));
    tree.selectNode(tree.rootNode()->child(1));
    // Rebuilding drops the old items, so the earlier selection of the second child must not
    // survive.
    tree.buildLevelTree(rows({{"05", "e"}}), k223, u("全部类别"));
    EXPECT_EQ(shape(tree), (QStringList{"", ".05"}));
    EXPECT_EQ(tree.selectedNode(), nullptr);
}

TEST(CodeTreeTest, FindNodeByCodeIsExactAndCountsInItemOrder)
{
    CodeTree tree;
    tree.buildLevelTree(rows({{"01", "a"}, {"0101", "b"}, {"0102", "c"}, {"02", "d"}, {"AB", "e"}}), k223,
                        u("全部类别"));
    struct Case {
        const char* code;
        int index;
    };
    // The root is index 0, then 01, 0101, 0102, 02 and AB follow in order. Matching is on the
    // whole string, so a trailing space, a prefix or different letter case finds nothing.
    const Case cases[] = {
        {"", 0},  // the root holds the empty code
        {"01", 1},   {"0101", 2}, {"0102", 3}, {"02", 4}, {"AB", 5}, {"ab", -1},  // exact: letter case counts
        {"01 ", -1}, {"010", -1}, {"03", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindNodeByCode(&tree, u(c.code)), c.index) << c.code;
    }
    // The tree has six nodes, so index 6 is one past the end; both out-of-range indices give null.
    EXPECT_EQ(NodeAtIndex(&tree, 6), nullptr);
    EXPECT_EQ(NodeAtIndex(&tree, -1), nullptr);
    QTreeWidget plain;
    new QTreeWidgetItem(&plain, QStringList{u("x")});
    // An item not made by CodeTree holds no code, and even an empty search does not match it.
    EXPECT_EQ(FindNodeByCode(&plain, QString()), -1);  // a node holding no code at all
}

TEST(CodeTreeTest, FlatListWithAndWithoutRoot)
{
    CodeTree tree;
    // The flat build keeps input order: "10" stays between "1" and "2", neither sorted nor nested.
    tree.buildFlat(rows({{"1", "甲"}, {"10", "乙"}, {"2", "丙"}}));
    EXPECT_EQ(tree.rootNode(), nullptr);
    EXPECT_EQ(shape(tree), (QStringList{"1", "10", "2"}));
    EXPECT_EQ(tree.topLevelItem(1)->text(0), u("[10]乙"));

    tree.buildFlat(rows({{"01", "普通"}, {"02", "金卡"}}), u("全部类别"));
    EXPECT_EQ(shape(tree), (QStringList{"", ".01", ".02"}));
    EXPECT_EQ(tree.rootNode()->text(0), u("全部类别"));
}

TEST(CodeTreeTest, ExpandNodeFullyOpensEveryLevelBelow)
{
    CodeTree tree;
    tree.buildLevelTree(rows({{"01", "a"}, {"0101", "b"}, {"0101001", "c"}, {"02", "d"}, {"0201", "e"}}),
                        k223, u("全部类别"));
    QTreeWidgetItem* n01 = tree.rootNode()->child(0);
    // Only n01 and its subtree open; the sibling 02 stays collapsed.
    ExpandNodeFully(n01);
    EXPECT_TRUE(n01->isExpanded());
    EXPECT_TRUE(n01->child(0)->isExpanded());
    EXPECT_FALSE(tree.rootNode()->child(1)->isExpanded());
}

TEST(CodeTreeTest, SelectNodeSelectsOneAtATime)
{
    CodeTree tree;
    tree.buildFlat(rows({{"S", "小"}, {"M", "中"}}));
    tree.selectNode(tree.topLevelItem(1));
    EXPECT_EQ(CodeTree::nodeCode(tree.selectedNode()), u("M"));
    tree.selectNode(tree.topLevelItem(0));
    EXPECT_EQ(CodeTree::nodeCode(tree.selectedNode()), u("S"));
    // selectNode replaces the selection instead of adding to it.
    EXPECT_EQ(tree.selectedItems().size(), 1);
    tree.selectNode(nullptr);
    EXPECT_EQ(tree.selectedNode(), nullptr);
}

TEST(CodeTreeTest, TickBoxesGiveTheTickedSizesInListOrder)
{
    CodeTree tree;
    tree.buildFlat(rows({{"01", "S"}, {"02", "M"}, {"03", "L"}, {"04", "XL"}}));
    // Before tick boxes are switched on, tickedCodes is empty whatever the check states are.
    EXPECT_TRUE(tree.tickedCodes().isEmpty());  // no tick boxes yet
    tree.setTickBoxes(true);
    EXPECT_TRUE(tree.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(tree.tickedCodes().isEmpty());

    // Ticked in any order, read back in the order of the list.
    tree.topLevelItem(2)->setCheckState(0, Qt::Checked);
    tree.topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.tickedCodes(), (QStringList{"01", "03"}));
    ASSERT_EQ(tree.tickedNodes().size(), 2);
    EXPECT_EQ(tree.tickedNodes()[1], tree.topLevelItem(2));

    // The unknown code 99 is ignored, and the result follows list order, not the order the codes
    // were passed in.
    tree.setTickedCodes({u("04"), u("02"), u("99")});
    EXPECT_EQ(tree.tickedCodes(), (QStringList{"02", "04"}));

    // A rebuilt list keeps its tick boxes, all clear.
    tree.buildFlat(rows({{"01", "S"}, {"02", "M"}}));
    // The rebuilt list keeps tick-box mode, with every new item unchecked.
    EXPECT_EQ(tree.topLevelItem(1)->checkState(0), Qt::Unchecked);
    tree.topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.tickedCodes(), (QStringList{"02"}));

    // Switching tick boxes off removes the checkable flag, and tickedCodes then reports nothing
    // even for the item ticked before.
    tree.setTickBoxes(false);
    EXPECT_TRUE(tree.tickedCodes().isEmpty());
    EXPECT_FALSE(tree.topLevelItem(1)->flags() & Qt::ItemIsUserCheckable);
}

}  // namespace
