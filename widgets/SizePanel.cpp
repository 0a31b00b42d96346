/*
 * Builds a side panel from a horizontal layout that holds the content widget at index 0 and a
 * narrow hot-spot strip after it. The hot spot turns mouse presses into either a fold toggle or a
 * resize: it records the press position and the starting width, and only a move of three pixels or
 * more counts as a drag. Width changes go through setPanelWidth, which clamps to 120–480 pixels
 * and fixes the content's width. Folding only hides the content, so the stored width survives it.
 */
#include "SizePanel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kHotSpotWidth = 8;
constexpr int kMinWidth = 120;
constexpr int kMaxWidth = 480;
constexpr int kDragThreshold = 3;
}  // namespace

// The strip on the panel's edge: click folds or restores, drag resizes.
class SizePanelHotSpot : public QWidget {
public:
    explicit SizePanelHotSpot(SizePanel* panel) : QWidget(panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("hotSpot"));
        setFixedWidth(kHotSpotWidth);
        setCursor(Qt::SizeHorCursor);
        setToolTip(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xc4, 0xd7, 0xf5));
        p.setPen(QColor(0x6f, 0x8f, 0xc8));
        p.drawLine(0, 0, 0, height());
        p.drawLine(width() - 1, 0, width() - 1, height());
        // A small arrow in the middle pointing where a click will move the edge.
        const int cy = height() / 2;
        const int cx = width() / 2;
        QPolygon arrow;
        // When folded, the arrow points right, toward where a click restores the panel; otherwise
        // it points left.
        if (m_panel->isFolded()) {
            arrow << QPoint(cx - 2, cy - 5) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 5);
        } else {
            arrow << QPoint(cx + 2, cy - 5) << QPoint(cx - 2, cy) << QPoint(cx + 2, cy + 5);
        }
        p.setBrush(QColor(0x0b, 0x2f, 0x78));
        p.setPen(Qt::NoPen);
        p.drawPolygon(arrow);
    }

    void mousePressEvent(QMouseEvent* ev) override
    {
        if (ev->button() != Qt::LeftButton) {
            return;
        }
        m_pressX = ev->globalPosition().toPoint().x();
        m_startWidth = m_panel->panelWidth();
        m_dragging = false;
        m_pressed = true;
    }

    void mouseMoveEvent(QMouseEvent* ev) override
    {
        // A folded panel is not resized by dragging; the release then still toggles it, because no
        // drag was recorded.
        if (!m_pressed || m_panel->isFolded()) {
            return;
        }
        const int dx = ev->globalPosition().toPoint().x() - m_pressX;
        // Once the threshold is passed, later moves resize even if the pointer comes back within 3
        // pixels. The width follows the global x offset: a start of 201 and a move of 50 to the
        // right give 251.
        if (!m_dragging && std::abs(dx) < kDragThreshold) {
            return;
        }
        m_dragging = true;
        m_panel->setPanelWidth(m_startWidth + dx);
    }

    void mouseReleaseEvent(QMouseEvent* ev) override
    {
        if (ev->button() != Qt::LeftButton || !m_pressed) {
            return;
        }
        m_pressed = false;
        if (!m_dragging) {
            m_panel->setFolded(!m_panel->isFolded());
        }
        m_dragging = false;
    }

private:
    SizePanel* m_panel;
    int m_pressX = 0;
    int m_startWidth = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

SizePanel::SizePanel(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_hotSpot = new SizePanelHotSpot(this);
    m_layout->addWidget(m_hotSpot);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SizePanel::setContent(QWidget* content)
{
    if (m_content != nullptr) {
        m_layout->removeWidget(m_content);
        // The old content is taken out of the layout and deleted later, so a caller must not reuse
        // it after replacing it.
        m_content->deleteLater();
    }
    m_content = content;
    if (content != nullptr) {
        content->setParent(this);
        m_layout->insertWidget(0, content);
        content->setFixedWidth(m_width);
        content->setVisible(!m_folded);
    }
}

void SizePanel::setPanelWidth(int width)
{
    m_width = std::clamp(width, kMinWidth, kMaxWidth);
    if (m_content != nullptr) {
        m_content->setFixedWidth(m_width);
    }
}

void SizePanel::setFolded(bool folded)
{
    if (folded == m_folded) {
        return;
    }
    m_folded = folded;
    if (m_content != nullptr) {
        m_content->setVisible(!folded);
    }
    // Repaints the hot spot so its arrow flips.
    m_hotSpot->update();
    Q_EMIT foldedChanged(folded);
}
