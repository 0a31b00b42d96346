#include "Pager.h"

#include "InBase.h"

#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

Pager::Pager(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pager1"));
    setTabsClosable(true);
    setMovable(false);
    setDocumentMode(false);
    tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("pageListMenu"));
    m_listButton = new QToolButton(this);
    m_listButton->setObjectName(QStringLiteral("pageListButton"));
    m_listButton->setArrowType(Qt::DownArrow);
    m_listButton->setAutoRaise(true);
    m_listButton->setPopupMode(QToolButton::InstantPopup);
    m_listButton->setMenu(m_listMenu);
    // The arrow is the button's picture; the extra menu mark would draw a second one.
    m_listButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setCornerWidget(m_listButton, Qt::TopRightCorner);
    connect(m_listMenu, &QMenu::aboutToShow, this, &Pager::fillPageListMenu);

    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) { closePage(index); });
}

void Pager::setHomePage(QWidget* page, const QString& caption)
{
    Q_ASSERT(count() == 0);
    addTab(page, caption);
    // The home page has no close button, whichever side the style puts it on.
    tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
}

int Pager::addPage(QWidget* content, const QString& caption)
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    content->setParent(page, Qt::Widget);
    lay->addWidget(content);
    const int index = addTab(page, caption);
    content->show();
    setCurrentIndex(index);
    return index;
}

int Pager::findPage(const QString& caption) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabText(i) == caption) {
            return i;
        }
    }
    return -1;
}

QWidget* Pager::pageContent(int index) const
{
    QWidget* page = widget(index);
    if (page == nullptr || page->layout() == nullptr || page->layout()->count() == 0) {
        return nullptr;
    }
    return page->layout()->itemAt(0)->widget();
}

TfrmInBase* Pager::pageForm(int index) const
{
    QWidget* page = widget(index);
    if (page == nullptr) {
        return nullptr;
    }
    return page->findChild<TfrmInBase*>(QString(), Qt::FindDirectChildrenOnly);
}

bool Pager::closePage(int index)
{
    if (index <= 0 || index >= count()) {
        return false;
    }
    QWidget* page = widget(index);
    if (TfrmInBase* form = pageForm(index)) {
        bool allow = false;
        try {
            allow = form->CanClose();
        } catch (...) {
            // A form that cannot say whether it may close stays open.
            allow = false;
        }
        if (!allow) {
            return false;
        }
        // CanClose may have run a dialog in which the pages changed.
        index = indexOf(page);
        if (index <= 0) {
            return false;
        }
    }
    setCurrentIndex(index - 1);
    removeTab(index);
    // Freed once control is back in the event loop: the close may have been
    // asked for from inside the form itself.
    page->hide();
    page->deleteLater();
    return true;
}

void Pager::fillPageListMenu()
{
    m_listMenu->clear();
    for (int i = 0; i < count(); ++i) {
        QAction* a = m_listMenu->addAction(tabText(i));
        a->setCheckable(true);
        a->setChecked(i == currentIndex());
        QWidget* page = widget(i);
        connect(a, &QAction::triggered, this, [this, page]() {
            const int at = indexOf(page);
            if (at >= 0) {
                setCurrentIndex(at);
            }
        });
    }
}
