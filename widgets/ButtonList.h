#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

// One button of a ButtonList: a fixed-height bar with its caption at a set
// position. It never takes the focus, so clicking it leaves the focus where the
// operator was typing.
class ButtonListItem : public QAbstractButton {
    Q_OBJECT
public:
    ButtonListItem(const QString& caption, int height, QPoint captionPos, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    int m_height;
    QPoint m_captionPos;
    bool m_hover = false;
};

// A vertical list of buttons shown one page at a time, with the page label and
// the page buttons under it. Every button is on some page: the number of pages is
// the number of buttons divided by the buttons that fit on a page, rounded up.
// The pages are worked out again whenever the list changes size; the current page
// is kept (as far as it still exists). What a button stands for (a function, a
// payment kind) is the owner's, kept by the button's index.
class ButtonList : public QWidget {
    Q_OBJECT
public:
    explicit ButtonList(QWidget* parent = nullptr);

    // ---- items
    void clear();
    // Adds a button at the end; returns its index.
    int addItem(const QString& caption, int height, QPoint captionPos);
    // Adds a button the owner made (the list takes it over) at the end; returns
    // its index. The buttons of one list are all of one height.
    int addButton(QAbstractButton* b);
    int count() const { return static_cast<int>(m_items.size()); }
    QAbstractButton* button(int index) const { return m_items.at(static_cast<size_t>(index)); }

    // ---- paging
    int page() const { return m_page; }  // from 1
    int pageCount() const { return m_pageCount; }
    int pageSize() const { return m_pageSize; }  // 0 while there are no buttons
    void setPage(int page);
    // The page before or after, when there is one; true when the page changed.
    bool pageUp();
    bool pageDown();
    // Space around and between the buttons.
    void setListMargins(int top, int bottom, int sides = 2);
    void setSpacing(int spacing);

    QWidget* listArea() const { return m_area; }
    QLabel* lblPage = nullptr;
    QPushButton* btnPageUp = nullptr;
    QPushButton* btnPageDown = nullptr;

Q_SIGNALS:
    void itemClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void relayout();
    void calcPages();
    void showPage();

    QWidget* m_area = nullptr;
    std::vector<QAbstractButton*> m_items;
    int m_page = 1;
    int m_pageCount = 1;
    int m_pageSize = 0;
    int m_marginTop = 2;
    int m_marginBottom = 2;
    int m_marginSides = 2;
    int m_spacing = 2;
};
