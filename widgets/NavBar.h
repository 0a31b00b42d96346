#pragma once

#include <QIcon>
#include <QList>
#include <QScrollArea>
#include <QStringList>

class QToolButton;
class QVBoxLayout;

// The navigation bar: groups with a caption, each holding a column of items.
// At most one group is expanded at a time, and all may be collapsed. Items are
// numbered by their position among all items of the bar, in the order they were
// added, whatever their group.
class NavBar : public QScrollArea {
    Q_OBJECT
public:
    explicit NavBar(QWidget* parent = nullptr);

    // Small images (24 x 24) for groups and items, by index.
    void setImages(const QList<QIcon>& images) { m_images = images; }

    // Removes every group and item.
    void clear();
    // Adds a collapsed group at the end; returns its index.
    int addGroup(const QString& caption, int imageIndex);
    // Adds an item at the end of a group; returns its position among all items.
    int addItem(int group, const QString& caption, int imageIndex);

    int groupCount() const { return static_cast<int>(m_groups.size()); }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    QString groupCaption(int group) const;
    int groupItemCount(int group) const;
    QStringList itemCaptions(int group) const;
    QString itemCaption(int item) const;
    // Item positions of a group, in order.
    QList<int> groupItems(int group) const;

    // A hidden group keeps its index (indexes count hidden groups too).
    void setGroupVisible(int group, bool visible);
    bool isGroupVisible(int group) const;

    // Expanding a group collapses every other one.
    void setExpanded(int group, bool expanded);
    bool isExpanded(int group) const;
    void collapseAll();
    // The first expanded group, or -1 when all are collapsed.
    int firstExpandedGroup() const;

    QToolButton* groupButton(int group) const;
    QToolButton* itemButton(int item) const;

Q_SIGNALS:
    void itemClicked(int item);
    void groupExpanded(int group);

private:
    struct Group {
        QToolButton* header = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* bodyLayout = nullptr;
        QList<int> items;
        bool visible = true;
        bool expanded = false;
    };
    struct Item {
        QToolButton* button = nullptr;
        int group = -1;
    };

    QIcon image(int index) const;
    void headerClicked(int group);

    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<QIcon> m_images;
    std::vector<Group> m_groups;
    std::vector<Item> m_items;
};
