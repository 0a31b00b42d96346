/*
 * Builds the bar as a scroll area whose content widget holds a vertical layout ending in a
 * stretch; each group puts a header button and a hidden body widget before that stretch, and items
 * are buttons in a body's layout. Groups live in m_groups and items in m_items, vectors indexed by
 * the numbers the add methods return; each group also lists the item positions it holds. Header
 * clicks toggle expansion through setExpanded, item clicks emit itemClicked with the position, and
 * the style sheet picks out headers, bodies and items by their dynamic properties.
 */
#include "NavBar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QSize kImageSize(24, 24);
}

NavBar::NavBar(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("nav"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("navContent"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
    setWidget(m_content);
    setStyleSheet(QStringLiteral(
        "#navContent { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe7fb, stop:1 #aec6ef); }"
        "QToolButton[navGroup=\"true\"] { border: 1px solid #6f8fc8; border-radius: 3px; padding: 4px;"
        "  font-weight: bold; color: #0b2f78;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c4d7f5); }"
        "QWidget[navBody=\"true\"] { background: #f3f7fe; border: 1px solid #9db5e0; }"
        "QToolButton[navItem=\"true\"] { border: none; padding: 3px; color: #1b3f8f; text-align: left; }"
        "QToolButton[navItem=\"true\"]:hover { color: #d05000; text-decoration: underline; }"));
}

void NavBar::clear()
{
    // Deleting the body also deletes the item buttons, which are its children; the image list
    // stays.
    for (Group& g : m_groups) {
        delete g.header;
        delete g.body;
    }
    m_groups.clear();
    m_items.clear();
}

QIcon NavBar::image(int index) const
{
    // An index outside the image list, such as -1, gives a null icon, so the button shows no
    // picture.
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

int NavBar::addGroup(const QString& caption, int imageIndex)
{
    const int index = groupCount();
    Group g;
    g.header = new QToolButton(m_content);
    g.header->setProperty("navGroup", true);
    g.header->setText(caption);
    g.header->setIcon(image(imageIndex));
    g.header->setIconSize(kImageSize);
    g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The index is captured by value; it stays right because groups are only appended, and clear
    // removes them all together.
    connect(g.header, &QToolButton::clicked, this, [this, index]() { headerClicked(index); });

    g.body = new QWidget(m_content);
    g.body->setProperty("navBody", true);
    // Needed for a plain QWidget to paint the background and border the style sheet gives it.
    g.body->setAttribute(Qt::WA_StyledBackground);
    g.bodyLayout = new QVBoxLayout(g.body);
    g.bodyLayout->setContentsMargins(8, 4, 4, 4);
    g.bodyLayout->setSpacing(2);
    // A new group starts collapsed, with only its header showing.
    g.body->setVisible(false);

    // Before the closing stretch.
    m_layout->insertWidget(m_layout->count() - 1, g.header);
    // After the header is inserted the stretch has moved down one, so count() - 1 points at it
    // again and the body lands right below its header.
    m_layout->insertWidget(m_layout->count() - 1, g.body);
    m_groups.push_back(g);
    return index;
}

int NavBar::addItem(int group, const QString& caption, int imageIndex)
{
    Q_ASSERT(group >= 0 && group < groupCount());
    // Positions run across all groups: with two items in group 0, the first item added to group 1
    // gets position 2.
    const int position = itemCount();
    Group& g = m_groups[static_cast<size_t>(group)];
    auto* b = new QToolButton(g.body);
    b->setProperty("navItem", true);
    b->setText(caption);
    b->setIcon(image(imageIndex));
    b->setIconSize(kImageSize);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, [this, position]() { Q_EMIT itemClicked(position); });
    g.bodyLayout->addWidget(b);
    g.items.append(position);
    m_items.push_back(Item{b, group});
    return position;
}

QString NavBar::groupCaption(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[static_cast<size_t>(group)].header->text()
                                              : QString();
}

int NavBar::groupItemCount(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[static_cast<size_t>(group)].items.size() : 0;
}

QList<int> NavBar::groupItems(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[static_cast<size_t>(group)].items : QList<int>();
}

QStringList NavBar::itemCaptions(int group) const
{
    QStringList out;
    for (int item : groupItems(group)) {
        out << itemCaption(item);
    }
    return out;
}

QString NavBar::itemCaption(int item) const
{
    return item >= 0 && item < itemCount() ? m_items[static_cast<size_t>(item)].button->text() : QString();
}

void NavBar::setGroupVisible(int group, bool visible)
{
    if (group < 0 || group >= groupCount()) {
        return;
    }
    Group& g = m_groups[static_cast<size_t>(group)];
    g.visible = visible;
    g.header->setVisible(visible);
    // The body shows only when the group is both visible and expanded; a hidden group keeps its
    // expanded state for when it shows again.
    g.body->setVisible(visible && g.expanded);
}

bool NavBar::isGroupVisible(int group) const
{
    return group >= 0 && group < groupCount() && m_groups[static_cast<size_t>(group)].visible;
}

void NavBar::setExpanded(int group, bool expanded)
{
    if (group < 0 || group >= groupCount()) {
        return;
    }
    if (expanded) {
        // Collapsing the others first keeps at most one group expanded; those calls pass false, so
        // they never recurse further.
        for (int i = 0; i < groupCount(); ++i) {
            if (i != group) {
                setExpanded(i, false);
            }
        }
    }
    Group& g = m_groups[static_cast<size_t>(group)];
    const bool was = g.expanded;
    g.expanded = expanded;
    g.body->setVisible(expanded && g.visible);
    // Emitted only on a change from collapsed to expanded, for a hidden group too; collapsing
    // emits nothing.
    if (expanded && !was) {
        Q_EMIT groupExpanded(group);
    }
}

bool NavBar::isExpanded(int group) const
{
    return group >= 0 && group < groupCount() && m_groups[static_cast<size_t>(group)].expanded;
}

void NavBar::collapseAll()
{
    for (int i = 0; i < groupCount(); ++i) {
        setExpanded(i, false);
    }
}

int NavBar::firstExpandedGroup() const
{
    for (int i = 0; i < groupCount(); ++i) {
        if (isExpanded(i)) {
            return i;
        }
    }
    return -1;
}

void NavBar::headerClicked(int group)
{
    // Clicking the expanded group's header collapses it, which leaves every group collapsed.
    setExpanded(group, !isExpanded(group));
}

QToolButton* NavBar::groupButton(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[static_cast<size_t>(group)].header : nullptr;
}

QToolButton* NavBar::itemButton(int item) const
{
    return item >= 0 && item < itemCount() ? m_items[static_cast<size_t>(item)].button : nullptr;
}
