/*
 * Provides a paged vertical list of buttons. ButtonListItem is a fixed-height caption button that
 * paints its own gradient for the normal, hovered and pressed states. ButtonList places its
 * buttons inside an inner area widget and shows only as many as fit. A page label and up/down
 * buttons appear when there is more than one page. Margin and spacing changes, adding, clearing,
 * and resizes of the area caught by the event filter all call relayout. relayout recomputes page
 * size and count, then showPage positions the buttons on the current page and hides the rest. A
 * click is re-emitted as itemClicked with the index the button got when added.
 */
#include "ButtonList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- ButtonListItem

ButtonListItem::ButtonListItem(const QString& caption, int height, QPoint captionPos, QWidget* parent)
    : QAbstractButton(parent), m_height(height), m_captionPos(captionPos)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
}

QSize ButtonListItem::sizeHint() const
{
    // Width is the caption's advance plus the caption's x offset on both sides plus 4; e.g. text
    // 60 px and captionPos.x 8 give 60 + 16 + 4 = 80.
    return QSize(fontMetrics().horizontalAdvance(text()) + m_captionPos.x() * 2 + 4, m_height);
}

void ButtonListItem::enterEvent(QEnterEvent* e)
{
    // m_hover is read only in paintEvent, so update() is needed for the hover colours to appear.
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ButtonListItem::leaveEvent(QEvent* e)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void ButtonListItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset keeps the antialiased one-pixel border inside the widget instead of
    // half clipped at its edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The pressed state is tested first, so a pressed button keeps its pressed colours while the
    // pointer is over it.
    if (isDown()) {
        g.setColorAt(0, QColor(0xf7, 0xc0, 0x6c));
        g.setColorAt(1, QColor(0xfb, 0xe3, 0xa8));
    } else if (m_hover) {
        g.setColorAt(0, QColor(0xff, 0xf4, 0xcf));
        g.setColorAt(1, QColor(0xfc, 0xd6, 0x83));
    } else {
        g.setColorAt(0, QColor(0xfa, 0xfc, 0xff));
        g.setColorAt(1, QColor(0xc6, 0xd9, 0xf7));
    }
    p.setBrush(g);
    p.setPen(QColor(0x7d, 0x9c, 0xd3));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(isEnabled() ? QColor(0x15, 0x2c, 0x5c)
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    const QFontMetrics fm = fontMetrics();
    // drawText takes a baseline point, so adding the ascent puts the top of the caption at
    // captionPos.y.
    p.drawText(QPoint(m_captionPos.x(), m_captionPos.y() + fm.ascent()), text());
}

// ---------------------------------------------------------------- ButtonList

ButtonList::ButtonList(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("listArea"));
    // calcPages uses the area's height, so the filter watches the area's own resizes rather than
    // this widget's.
    m_area->installEventFilter(this);
    col->addWidget(m_area, 1);

    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setAlignment(Qt::AlignCenter);
    col->addWidget(lblPage);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    btnPageUp = new QPushButton(this);
    btnPageUp->setObjectName(QStringLiteral("btnPageUp"));
    btnPageUp->setFocusPolicy(Qt::NoFocus);
    btnPageDown = new QPushButton(this);
    btnPageDown->setObjectName(QStringLiteral("btnPageDown"));
    btnPageDown->setFocusPolicy(Qt::NoFocus);
    row->addWidget(btnPageUp);
    row->addWidget(btnPageDown);
    col->addLayout(row);

    connect(btnPageUp, &QPushButton::clicked, this, [this]() { pageUp(); });
    connect(btnPageDown, &QPushButton::clicked, this, [this]() { pageDown(); });
    // With no items this gives one page and hides the label and paging buttons.
    relayout();
}

void ButtonList::setListMargins(int top, int bottom, int sides)
{
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginSides = sides;
    relayout();
}

void ButtonList::setSpacing(int spacing)
{
    m_spacing = spacing;
    relayout();
}

void ButtonList::clear()
{
    // The list deletes every button, including ones passed to addButton, since each was reparented
    // to the area.
    for (QAbstractButton* b : m_items) {
        delete b;
    }
    m_items.clear();
    relayout();
}

int ButtonList::addItem(const QString& caption, int height, QPoint captionPos)
{
    return addButton(new ButtonListItem(caption, height, captionPos, m_area));
}

int ButtonList::addButton(QAbstractButton* b)
{
    // Geometry set in showPage is relative to the area, so every button must be its child.
    if (b->parentWidget() != m_area) {
        b->setParent(m_area);
    }
    const int index = count();
    m_items.push_back(b);
    // The index is fixed when the button is added; items leave m_items only through clear, so
    // indices stay valid until then.
    connect(b, &QAbstractButton::clicked, this, [this, index]() { Q_EMIT itemClicked(index); });
    relayout();
    return index;
}

void ButtonList::setPage(int page)
{
    // Clamps to 1..m_pageCount; m_pageCount is at least 1 once calcPages has run.
    m_page = std::clamp(page, 1, m_pageCount);
    showPage();
}

bool ButtonList::pageUp()
{
    // Returns whether the page changed, false when already at the first page.
    if (m_page <= 1) {
        return false;
    }
    setPage(m_page - 1);
    return true;
}

bool ButtonList::pageDown()
{
    if (m_page >= m_pageCount) {
        return false;
    }
    setPage(m_page + 1);
    return true;
}

bool ButtonList::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_area && e->type() == QEvent::Resize) {
        relayout();
    }
    return QWidget::eventFilter(watched, e);
}

void ButtonList::relayout()
{
    calcPages();
    showPage();
}

void ButtonList::calcPages()
{
    m_pageCount = 1;
    m_pageSize = 0;
    if (m_items.empty()) {
        return;
    }
    const int available = m_area->height() - m_marginTop - m_marginBottom;
    // The page size comes from the first button's height plus the spacing.
    const int step = m_items.front()->height() + m_spacing;
    // At least one button per page, so a list squeezed below one button still
    // reaches every button page by page.
    m_pageSize = std::max(1, available / step);
    // Ceiling division: e.g. area 200, margins 10 and 10, buttons 36, spacing 4 give available
    // 180, step 40, pageSize 4, and 10 items then make (10 + 3) / 4 = 3 pages.
    m_pageCount = (count() + m_pageSize - 1) / m_pageSize;
}

void ButtonList::showPage()
{
    // A resize or clear can lower the page count, so the current page is re-clamped; e.g. page 3
    // of a list shrunk to 2 pages becomes page 2.
    m_page = std::clamp(m_page, 1, m_pageCount);
    lblPage->setText(QStringLiteral("第%1页/共%2页").arg(m_page).arg(m_pageCount));
    btnPageUp->setEnabled(m_page > 1);
    btnPageDown->setEnabled(m_page < m_pageCount);
    const bool paged = m_pageCount > 1;
    lblPage->setVisible(paged);
    btnPageUp->setVisible(paged);
    btnPageDown->setVisible(paged);

    // first and last are inclusive item indices; e.g. page 2 with pageSize 4 shows items 4 to 7.
    const int first = (m_page - 1) * m_pageSize;
    const int last = m_page * m_pageSize - 1;
    int y = m_marginTop;
    for (int i = 0; i < count(); ++i) {
        QAbstractButton* b = m_items[static_cast<size_t>(i)];
        const bool shown = i >= first && i <= last;
        if (shown) {
            // Each shown button spans the area width minus both side margins (never below 0) and
            // keeps its own height.
            b->setGeometry(m_marginSides, y, std::max(0, m_area->width() - 2 * m_marginSides), b->height());
            y += b->height() + m_spacing;
        }
        b->setVisible(shown);
    }
}
