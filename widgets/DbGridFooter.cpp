/*
 * Paints the footer row under a DbGrid and shows its tooltips. For each visible column it lines
 * the cell up with the horizontal header's section and draws a separator. It then writes the
 * grid's footer text inside the column's shown span, right-aligning sums and counts that have no
 * alignment of their own. Exceptions from the grid's footer text or tooltip are swallowed, so
 * painting and tooltip handling never throw.
 */
#include "DbGridFooter.h"

#include "DbGrid.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using dbgrid::kFooterPad;

DbGridFooter::DbGridFooter(DbGrid* grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
}

int DbGridFooter::rowHeight() const
{
    // Font height plus 6 pixels, raised to the grid's row height when that is set; e.g. a font of
    // 16 with a row height of 24 gives 24.
    const int h = fontMetrics().height() + 6;
    return m_grid->rowHeight() > 0 ? qMax(h, m_grid->rowHeight()) : h;
}

void DbGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView* hh = m_grid->horizontalHeader();
    const QColor line = palette().color(QPalette::Mid);
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        if (hh->isSectionHidden(i)) {
            continue;
        }
        const QRect cell(hh->sectionViewportPosition(i), 0, hh->sectionSize(i), height());
        // Sections scrolled wholly out of the footer's width are skipped.
        if (cell.right() < 0 || cell.left() > width()) {
            continue;
        }
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        const auto [shownLeft, shownWidth] = m_grid->shownSpan(i);
        const QRect shown(shownLeft, 0, shownWidth, height());
        const DbGridColumn& col = m_grid->column(i);
        Qt::Alignment align = col.alignment();
        if (!col.hasAlignment() &&
            (col.footerKind() == FooterKind::Sum || col.footerKind() == FooterKind::Count)) {
            align = Qt::AlignRight | Qt::AlignVCenter;
        }
        p.setPen(palette().color(QPalette::ButtonText));
        QString text;
        try {
            // A number that does not fit is never cut silently: it ends in "…".
            text = m_grid->footerShownText(i);
        } catch (const std::exception&) {
            // Painting must not throw; whoever reads the total sees the error.
        }
        // kFooterPad keeps the text off both borders, and vertical centring is always added to the
        // column's alignment.
        p.drawText(shown.adjusted(kFooterPad, 0, -kFooterPad, 0), static_cast<int>(align | Qt::AlignVCenter),
                   text);
    }
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
}

bool DbGridFooter::event(QEvent* ev)
{
    if (ev->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(ev);
        const int col = m_grid->horizontalHeader()->logicalIndexAt(he->pos().x());
        QString tip;
        try {
            tip = m_grid->footerToolTip(col);
        } catch (const std::exception&) {
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An empty tip hides any tooltip on show and ignores the event, yet returning true
            // still keeps QWidget from handling it.
            ev->ignore();
        } else {
            QToolTip::showText(he->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(ev);
}
