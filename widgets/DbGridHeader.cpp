/*
 * Draws a horizontal header whose titles may have two levels, split at "|" into upperTitle and
 * lowerTitle. If any visible column's title holds "|", sizeHint doubles the height. paintSection
 * then draws the upper part as one band across the adjacent visible sections that share it,
 * clipped to the current section so that each section paints only its own share. The lower part
 * carries the sort arrow and the column's alignment, title colour and boldness. drawCell renders
 * every part through the style's own header control.
 */
#include "DbGridHeader.h"

#include "DbGrid.h"

#include <QPainter>
#include <QStyleOptionHeader>

DbGridHeader::DbGridHeader(DbGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    // Sections stay clickable but are not highlighted along with the current cell.
    setHighlightSections(false);
}

// Scans all columns on every call, including once from each paintSection.
bool DbGridHeader::twoLevels() const
{
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        if (m_grid->column(i).visible() && m_grid->column(i).title().contains(QLatin1Char('|'))) {
            return true;
        }
    }
    return false;
}

QSize DbGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // One line is the font height plus 8; e.g. a height of 14 gives 22, or 44 with two levels.
    const int line = fontMetrics().height() + 8;
    s.setHeight(twoLevels() ? 2 * line : line);
    return s;
}

void DbGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (logical < 0 || logical >= m_grid->columnCount()) {
        return;
    }
    const DbGridColumn& col = m_grid->column(logical);
    const QString upper = upperTitle(col.title());
    QString lower = lowerTitle(col.title());
    if (m_grid->sortColumn() == logical) {
        lower += m_grid->sortDescending() ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
    }
    // In a two-level header, a column with no upper part draws its lower text over the full
    // height.
    if (!twoLevels() || upper.isEmpty()) {
        drawCell(painter, rect, rect, lower, col.titleAlignment(), &col);
        return;
    }
    const int half = rect.height() / 2;
    // The shared upper band runs over the neighbours with the same upper part.
    int first = logical;
    int last = logical;
    auto sameUpper = [&](int i) {
        return i >= 0 && i < m_grid->columnCount() && !isSectionHidden(i) &&
               upperTitle(m_grid->column(i).title()) == upper;
    };
    // Walks left in visual order, stepping over hidden sections, until a visible neighbour has a
    // different upper part; the walk to the right mirrors it.
    for (int v = visualIndex(logical) - 1; v >= 0; --v) {
        const int i = logicalIndex(v);
        if (isSectionHidden(i)) {
            continue;
        }
        if (!sameUpper(i)) {
            break;
        }
        first = i;
    }
    for (int v = visualIndex(logical) + 1; v < count(); ++v) {
        const int i = logicalIndex(v);
        if (isSectionHidden(i)) {
            continue;
        }
        if (!sameUpper(i)) {
            break;
        }
        last = i;
    }
    const int x0 = sectionViewportPosition(first);
    // The band runs from the first section's left edge to the last section's right edge; e.g.
    // sections starting at 100 and 180, the last 80 wide, give a band 160 wide from 100.
    const int x1 = sectionViewportPosition(last) + sectionSize(last);
    const QRect band(x0, rect.top(), x1 - x0, half);
    // Each section draws the whole band but clips it to its own top half, so the centred upper
    // text lines up across the shared sections.
    drawCell(painter, band, QRect(rect.left(), rect.top(), rect.width(), half), upper, Qt::AlignCenter);
    const QRect low(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    drawCell(painter, low, low, lower, col.titleAlignment(), &col);
}

void DbGridHeader::drawCell(QPainter* painter, const QRect& area, const QRect& clip, const QString& text,
                            Qt::Alignment align, const DbGridColumn* col) const
{
    painter->save();
    painter->setClipRect(clip);
    if (col != nullptr && col->bold) {
        QFont f = painter->font();
        f.setBold(true);
        painter->setFont(f);
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = area;
    // Section 0 and the Middle position make every cell look alike, whatever its place in the
    // header.
    opt.section = 0;
    opt.text = text;
    opt.textAlignment = align;
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised;
    if (isEnabled()) {
        opt.state |= QStyle::State_Enabled;
    }
    if (col != nullptr && col->titleColor.isValid()) {
        opt.palette.setColor(QPalette::ButtonText, col->titleColor);
    }
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}
