#pragma once

#include <QTabWidget>

class QMenu;
class QToolButton;
class TfrmInBase;

// The tabbed pager of the main window. The first page is the home page: it has
// no close button and never closes. Every other page closes from its tab: the
// form on it is asked CanClose first, and the page before it becomes active.
// A button beside the tabs lists every page in a menu. Pages are found again by
// their caption.
class Pager : public QTabWidget {
    Q_OBJECT
public:
    explicit Pager(QWidget* parent = nullptr);

    // The first page; call once, before any other page is added.
    void setHomePage(QWidget* page, const QString& caption);
    QWidget* homePage() const { return widget(0); }

    // Adds a page at the end holding `content` (which it then owns and fits to
    // the page) and makes it active; returns its index.
    int addPage(QWidget* content, const QString& caption);
    // Index of the first page whose caption equals `caption` exactly, or -1.
    int findPage(const QString& caption) const;
    // What a page holds (the form opened on it), or nullptr.
    QWidget* pageContent(int index) const;
    // The first embedded form of a page, or nullptr.
    TfrmInBase* pageForm(int index) const;

    // Closes a page as its tab's close button does: the home page never closes;
    // the form's CanClose decides (an exception counts as "no", silently); when
    // the page closes, the page before it becomes active and the page is freed
    // with its form. True when the page closed.
    bool closePage(int index);

    QToolButton* pageListButton() const { return m_listButton; }
    // The menu of all pages, filled for the moment it is shown.
    QMenu* pageListMenu() const { return m_listMenu; }
    // Fills the page-list menu (it is filled on showing; tests call it directly).
    void fillPageListMenu();

private:
    QToolButton* m_listButton = nullptr;
    QMenu* m_listMenu = nullptr;
};
