/*
 * Prints a DbGrid onto a QPrinter page by page: a centred heading on every page, the textBefore
 * lines once, the column titles repeated on each page, every data row and an optional footer row.
 * Layout is done in 1/96-inch units, and the painter is scaled to printer pixels, shrinking when
 * needed so the visible columns fit the page width. Substitutions apply only to the textBefore
 * lines. preview hands print() to the print seam as the function that renders the pages.
 */
#include "GridPrinter.h"

#include "DbGrid.h"
#include "PrintSeam.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <stdexcept>

namespace {

// Layout works in units of 1/96 inch, the grid's own pixels on a usual screen.
constexpr double kUnitsPerInch = 96.0;

double pointsToUnits(double pt)
{
    // There are 72 points to an inch, so an 11 pt font becomes 11 × 96 / 72 ≈ 14.67 units.
    return pt * kUnitsPerInch / 72.0;
}

QFont unitFont(const QString& family, double pixelSize, bool bold)
{
    QFont f(family);
    // The size is rounded and kept at 1 or more, so a zero or tiny size still gives a usable font.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    return f;
}

}  // namespace

GridPrinter::GridPrinter(DbGrid* grid, QObject* parent) : QObject(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("prt"));
}

void GridPrinter::setSubstitute(const QString& placeholder, const QString& value)
{
    // Setting a placeholder again replaces its value in place and keeps its first position, which
    // is the order substituted() applies them in.
    for (auto& s : m_subst) {
        if (s.first == placeholder) {
            s.second = value;
            return;
        }
    }
    m_subst.append({placeholder, value});
}

QString GridPrinter::substituted(const QString& line) const
{
    QString out = line;
    for (const auto& s : m_subst) {
        // Replacements run in list order, so a value that contains a later placeholder gets
        // replaced as well.
        out.replace(s.first, s.second);
    }
    return out;
}

void GridPrinter::preview(QWidget* parent)
{
    printSeam().preview(parent, pageHeader, [this](QPrinter& printer) { print(printer); });
}

void GridPrinter::print(QPrinter& printer) const
{
    // The margins are set before the paint rectangle is read below, so that rectangle takes them
    // into account.
    printer.setPageMargins(marginsMm, QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&printer)) {
        // A painter that cannot start on the printer ends the call with std::runtime_error.
        throw std::runtime_error("Cannot start printing");
    }
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    // This is printer pixels per layout unit; a 600 dpi printer gives 6.25.
    const double base = printer.resolution() / kUnitsPerInch;

    QList<int> cols;
    double totalWidth = 0;
    if (m_grid != nullptr) {
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            if (m_grid->column(i).visible()) {
                cols << i;
                totalWidth += m_grid->column(i).width();
            }
        }
    }
    double scale = base;
    // The scale only ever shrinks: columns 1200 units wide need 7500 pixels at 600 dpi, and on a
    // paint width of 4800 pixels they get scale 4.0 instead of 6.25.
    if (fitToPageWidth && totalWidth * base > paint.width() && totalWidth > 0) {
        scale = paint.width() / totalWidth;
    }
    p.scale(scale, scale);
    // This is the page size in layout units, the coordinate system all the drawing below uses.
    const double pageW = paint.width() / scale;
    const double pageH = paint.height() / scale;

    QFont gridFont = m_grid != nullptr ? m_grid->givenFont() : QFont();
    // A grid font sized in points is converted to units; one sized in pixels keeps its pixel count
    // as units.
    const double gridPx =
        gridFont.pointSizeF() > 0 ? pointsToUnits(gridFont.pointSizeF()) : gridFont.pixelSize();
    gridFont.setPixelSize(qMax(1, qRound(gridPx)));
    QFont boldGrid = gridFont;
    boldGrid.setBold(true);
    const QFont headFont = unitFont(pageHeaderFont, pageHeaderPixelSize, true);
    const QFont textFont = unitFont(textBeforeFont, pointsToUnits(textBeforePointSize), false);

    const double lineH = QFontMetricsF(gridFont).height() + 6;
    // A row is at least one text line plus 6 units, or the grid's row height when that is taller.
    const double rowH = qMax(lineH, m_grid != nullptr ? static_cast<double>(m_grid->rowHeight()) : 0.0);
    bool twoLevels = false;
    for (int c : cols) {
        // Any visible column with "|" makes the whole title area two lines tall.
        twoLevels = twoLevels || m_grid->column(c).title().contains(QLatin1Char('|'));
    }
    const double titleH = twoLevels ? 2 * lineH : lineH;

    QVector<double> xs;  // left edge of each printed column
    double x = 0;
    for (int c : cols) {
        xs << x;
        x += m_grid->column(c).width();
    }
    const QPen linePen(Qt::black, 0);

    auto cellRect = [&](int k, double y, double h) {
        return QRectF(xs[k], y, m_grid->column(cols[k]).width(), h);
    };
    auto drawCellText = [&](const QRectF& r, const QString& text, Qt::Alignment align) {
        const QRectF inner = r.adjusted(2, 0, -2, 0);
        const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, qRound(inner.width()));
        p.drawText(inner, static_cast<int>(align | Qt::AlignVCenter), shown);
    };

    double y = 0;
    auto drawPageTop = [&](bool first) {
        y = 0;
        if (!pageHeader.isEmpty()) {
            p.setFont(headFont);
            const double h = QFontMetricsF(headFont).height() * 1.6;
            p.drawText(QRectF(0, y, pageW, h), Qt::AlignHCenter | Qt::AlignVCenter, pageHeader);
            y += h;
        }
        if (first) {
            p.setFont(textFont);
            const double h = QFontMetricsF(textFont).height() * 1.3;
            for (const QString& line : textBefore) {
                p.drawText(QRectF(0, y, pageW, h), Qt::AlignLeft | Qt::AlignVCenter, substituted(line));
                y += h;
            }
        }
        if (cols.isEmpty()) {
            return;
        }
        p.setFont(boldGrid);
        p.setPen(linePen);
        for (int k = 0; k < cols.size(); ++k) {
            const DbGridColumn& col = m_grid->column(cols[k]);
            const QString upper = upperTitle(col.title());
            // A column with no upper part takes the full title height, even when other columns
            // have two levels.
            if (!twoLevels || upper.isEmpty()) {
                const QRectF r = cellRect(k, y, titleH);
                p.drawRect(r);
                drawCellText(r, lowerTitle(col.title()), Qt::AlignHCenter);
                continue;
            }
            // A run of neighbouring columns that share an upper title gets one band, drawn at the
            // run's first column and reaching the right edge of its last column.
            const bool startsRun = k == 0 || upperTitle(m_grid->column(cols[k - 1]).title()) != upper;
            if (startsRun) {
                int last = k;
                while (last + 1 < cols.size() &&
                       upperTitle(m_grid->column(cols[last + 1]).title()) == upper) {
                    ++last;
                }
                const QRectF band(xs[k], y, xs[last] + m_grid->column(cols[last]).width() - xs[k], lineH);
                p.drawRect(band);
                drawCellText(band, upper, Qt::AlignHCenter);
            }
            const QRectF low = cellRect(k, y + lineH, lineH);
            p.drawRect(low);
            drawCellText(low, lowerTitle(col.title()), Qt::AlignHCenter);
        }
        y += titleH;
        p.setFont(gridFont);
    };

    // The column's alignment wins; otherwise each cell aligns right if its value is a number and
    // left if not.
    auto alignmentOf = [&](int row, int c) -> Qt::Alignment {
        const DbGridColumn& col = m_grid->column(c);
        if (col.hasAlignment()) {
            return col.alignment() & Qt::AlignHorizontal_Mask;
        }
        const QVariant v = m_grid->cellValue(row, c);
        return isNumberValue(v) ? Qt::AlignRight : Qt::AlignLeft;
    };

    drawPageTop(true);
    const RecordSet* rs = m_grid != nullptr ? m_grid->dataSet() : nullptr;
    // No rows are printed when the data set is missing or inactive or no column is visible; the
    // heading and the first-page text are still drawn.
    const int rows = (rs != nullptr && rs->isActive() && !cols.isEmpty()) ? rs->recordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        // A row that would run past the page bottom starts a new page first. Each row causes at
        // most one break, so a row taller than the page is still drawn once.
        if (y + rowH > pageH && y > titleH) {
            printer.newPage();
            drawPageTop(false);
        }
        p.setPen(linePen);
        for (int k = 0; k < cols.size(); ++k) {
            const QRectF cell = cellRect(k, y, rowH);
            p.drawRect(cell);
            drawCellText(cell, m_grid->cellText(r, cols[k]), alignmentOf(r, cols[k]));
        }
        y += rowH;
    }
    if (m_grid != nullptr && m_grid->footerVisible() && !cols.isEmpty()) {
        // The footer gets its own page check without the title guard, so it may start a new page
        // with only titles above it.
        if (y + rowH > pageH) {
            printer.newPage();
            drawPageTop(false);
        }
        p.setFont(boldGrid);
        p.setPen(linePen);
        for (int k = 0; k < cols.size(); ++k) {
            const DbGridColumn& col = m_grid->column(cols[k]);
            const QRectF cell = cellRect(k, y, rowH);
            p.drawRect(cell);
            Qt::Alignment align = col.alignment() & Qt::AlignHorizontal_Mask;
            // Sum and Count footers align right when the column sets no alignment; other footers
            // use the column's stored horizontal alignment.
            if (!col.hasAlignment() &&
                (col.footerKind() == FooterKind::Sum || col.footerKind() == FooterKind::Count)) {
                align = Qt::AlignRight;
            }
            drawCellText(cell, m_grid->footerText(cols[k]), align);
        }
    }
    p.end();
}
