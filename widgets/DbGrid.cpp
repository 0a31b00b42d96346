/*
 * Implements DbGrid, a table view over a RecordSet through DbGridModel. The columns are held as
 * DbGridColumn objects, a DbGridFooter row shows totals, and an item delegate does the editing.
 * The current cell and the record set's current record follow each other both ways: currentChanged
 * moves the record set through moveDataSetTo, syncFromDataSet moves the grid after the record set,
 * and m_syncing keeps the two from feeding back into each other. Footer sums and the measured
 * widths of figure columns are cached behind dirty flags and worked out again on the next read or
 * layout pass. fitFillColumn, run from updateGeometries, shares the viewport's spare width among
 * the fill columns by weight; in figures-whole mode it first fixes number columns at their widest
 * text and may shrink the font so they fit.
 */
#include "DbGrid.h"

#include "DbGridDelegate.h"
#include "DbGridFooter.h"
#include "DbGridHeader.h"
#include "GridFind.h"
#include "ShopApplication.h"
#include "core/DateTimeText.h"
#include "core/ValueTypes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <optional>
#include <utility>

using dbgrid::isDateFormat;
using dbgrid::kFooterPad;

// The part of a column's cells the viewport shows, as a left edge and a width;
// a grid that is not on screen shows its columns whole.
std::pair<int, int> DbGrid::shownSpan(int col) const
{
    const int width = columnWidth(col);
    const int left = horizontalHeader()->sectionViewportPosition(col);
    if (!isVisible()) {
        return {left, width};
    }
    // Clips the column to the viewport. For example, a column at -30 that is 100 wide, in a
    // 400-pixel viewport, gives {0, 70}; a column wholly out of view gives a width of 0.
    const int from = qMax(left, 0);
    const int to = qMin(left + width, viewport()->width());
    return {from, qMax(0, to - from)};
}

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("grid"));
    // The footer is a child widget, kept hidden until setFooterVisible shows it.
    m_footer = new DbGridFooter(this);
    m_footer->hide();
    m_delegate = new DbGridDelegate(this);
    m_model = new DbGridModel(this);
    setHorizontalHeader(new DbGridHeader(this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the grid fits to its room is not the column's own: printing
        // and the export keep to the width the page or the user gave it.
        if (logical >= 0 && logical < columnCount() && !m_fitting) {
            m_columns[logical]->m_width = size;
        }
        // The footer repaints after any resize because its cells follow the column edges.
        m_footer->update();
    });
    // Horizontal scrolling moves the column edges that the footer draws its cells against.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // Only columns with titleButton set sort on a header click.
        if (logical >= 0 && logical < columnCount() && column(logical).titleButton) {
            sortByColumn(logical);
        }
    });
    updateEditTriggers();
}

DbGrid::~DbGrid()
{
    // The view must stop asking for cells before the columns go: the model
    // empties itself, which is much cheaper than taking it off the view.
    m_closing = true;
    m_model->release();
}

QWidget* DbGrid::footerWidget() const
{
    return m_footer;
}

void DbGrid::setDataSet(RecordSet* rs)
{
    m_rs = rs;
    m_model->attach(rs);
    // The reset connection of the previous record set is dropped, so only the current set can
    // clear the sort mark, and the new set starts with no sort column.
    disconnect(m_sortReset);
    m_sortCol = -1;
    if (rs != nullptr) {
        // A reset that the grid's own sort did not cause (m_sorting is false) means the rows may
        // no longer be in the marked order, so the mark is removed and the header repainted.
        m_sortReset = connect(rs, &RecordSet::reset, this, [this] {
            if (!m_sorting && m_sortCol >= 0) {
                m_sortCol = -1;
                horizontalHeader()->viewport()->update();
            }
        });
    }
}

void DbGrid::sortByColumn(int col)
{
    // Sorting needs an open record set that has the column's field; otherwise the call does
    // nothing.
    if (col < 0 || col >= columnCount() || m_rs == nullptr || !m_rs->isActive() ||
        !m_rs->hasField(column(col).fieldName())) {
        return;
    }
    // A second click on the sorted column sorts descending and a third goes back to ascending; a
    // different column always starts ascending.
    const bool desc = col == m_sortCol && !m_sortDesc;
    // m_sorting stays set while sortRows runs, so the reset it raises keeps the mark. On an
    // exception the flag is cleared before rethrowing, and the sort column and direction stay as
    // they were.
    m_sorting = true;
    try {
        m_rs->sortRows(column(col).fieldName(), desc);
    } catch (...) {
        m_sorting = false;
        throw;
    }
    m_sorting = false;
    m_sortCol = col;
    m_sortDesc = desc;
    horizontalHeader()->viewport()->update();
}

DbGridColumn& DbGrid::addColumn(const QString& field, const QString& title, int width)
{
    // The new column's index is the current column count, that is, its position at the end.
    auto col = std::unique_ptr<DbGridColumn>(new DbGridColumn(this, columnCount()));
    col->m_field = field;
    col->m_title = title;
    col->m_width = width;
    m_columns.push_back(std::move(col));
    // Grids of many columns are built one column at a time: no start-over per column.
    m_model->columnAppended();
    return *m_columns.back();
}

DbGridColumn* DbGrid::columnByField(const QString& field)
{
    for (auto& c : m_columns) {
        // Field names match case-insensitively and the first match wins; columnByTitle compares
        // titles exactly.
        if (c->fieldName().compare(field, Qt::CaseInsensitive) == 0) {
            return c.get();
        }
    }
    return nullptr;
}

DbGridColumn* DbGrid::columnByTitle(const QString& title)
{
    for (auto& c : m_columns) {
        if (c->title() == title) {
            return c.get();
        }
    }
    return nullptr;
}

void DbGrid::clearColumns()
{
    m_columns.clear();
    m_model->columnsChanged();
}

void DbGrid::columnChanged(int col, bool layout)
{
    // Any column change may alter texts or formats, so the cached figure texts and widths are
    // dropped.
    m_figuresDirty = true;
    if (layout) {
        // With layout false, only the cells and the footer repaint; the hidden state and the width
        // are left alone.
        applyColumn(col);
        horizontalHeader()->viewport()->update();
        updateGeometries();
    }
    m_model->columnChanged(col);
    m_footer->update();
}

void DbGrid::applyColumnLayout()
{
    for (int i = 0; i < columnCount(); ++i) {
        applyColumn(i);
    }
    updateGeometries();
}

void DbGrid::applyColumn(int col)
{
    // A column the model does not report yet is skipped.
    if (col < 0 || col >= columnCount() || col >= m_model->columnCount()) {
        return;
    }
    const DbGridColumn& c = column(col);
    setColumnHidden(col, !c.visible());
    // The width is set only for visible columns and only when it differs, so the sectionResized
    // handler does not run for nothing.
    if (c.visible() && horizontalHeader()->sectionSize(col) != c.m_width) {
        setColumnWidth(col, c.m_width);
    }
}

void DbGrid::probeFields()
{
    // There is one flag per column, and all are false without an open record set. Cell values and
    // sums read only columns whose field exists.
    m_known.assign(m_columns.size(), false);
    if (m_rs == nullptr || !m_rs->isActive()) {
        return;
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_known[i] = m_rs->hasField(m_columns[i]->fieldName());
    }
}

bool DbGrid::fieldKnown(int col) const
{
    // A column added after the last probe counts as unknown.
    return col >= 0 && static_cast<size_t>(col) < m_known.size() && m_known[col];
}

// ---------------------------------------------------------------- cells

QVariant DbGrid::cellValue(int row, int col) const
{
    // Only rows read so far: drawing never makes a list read the rest.
    if (m_rs == nullptr || !m_rs->isActive() || !fieldKnown(col) || row < 0 || row >= m_rs->loadedCount()) {
        return QVariant();
    }
    return m_rs->valueAt(row, column(col).fieldName());
}

QString DbGrid::cellText(int row, int col) const
{
    const QVariant v = cellValue(row, col);
    // A null or invalid value shows as empty text.
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    const DbGridColumn& c = column(col);
    // A value found in the key list shows the pick-list entry at the same position; for example,
    // keys {"C","K"} with picks {"Cash","Card"} show "K" as "Card". A value not in the list falls
    // through to the normal formatting.
    if (!c.keyList().isEmpty()) {
        const qsizetype i = c.keyList().indexOf(v.toString());
        if (i >= 0) {
            return c.pickList().value(i);
        }
    }
    const QString& f = c.displayFormat();
    if (isNumberValue(v)) {
        // A number in a column with a date format is shown unformatted.
        if (!f.isEmpty() && isDateFormat(f)) {
            return v.toString();
        }
        return FormatFloatText(v.toDouble(), f);
    }
    // A value that is not a number is turned into a date-time for a date format, and falls back to
    // its plain text when that fails.
    if (!f.isEmpty() && isDateFormat(f)) {
        const QDateTime dt = DateTimeText::toDateTime(v);
        return dt.isValid() ? dt.toString(f) : v.toString();
    }
    // Dates with no format use fixed forms.
    if (v.typeId() == QMetaType::QDateTime) {
        return DateTimeText::fromDateTime(v.toDateTime());
    }
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return v.toString();
}

int DbGrid::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void DbGrid::setCurrentColumn(int col)
{
    // The current column can only be set on the record set's current row.
    const int row = m_rs != nullptr ? m_rs->recNo() : -1;
    if (row >= 0 && row < m_model->rowCount() && col >= 0 && col < columnCount()) {
        setCurrentIndex(m_model->index(row, col));
    }
}

// ---------------------------------------------------------------- footer

void DbGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void DbGrid::setSumsActive(bool on)
{
    m_sumsActive = on;
    recalcFooters();
}

void DbGrid::recalcFooters()
{
    // Sums are worked out when they are next read or drawn, so appending many
    // rows costs one pass, not one per row.
    m_footerDirty = true;
    m_footer->update();
    if (m_figuresWhole) {
        // The columns of figures are measured again on the next layout pass.
        m_figuresDirty = true;
        scheduleDelayedItemsLayout();
    }
}

void DbGrid::computeFooters() const
{
    // Cached values stand while nothing is dirty, and also inside beginUpdate/endUpdate, where the
    // dirty flag stays set for the first read after the update.
    if (!m_footerDirty || updating()) {
        return;
    }
    // Columns without a Sum or Count footer stay at 0, and so does every column while sums are
    // off.
    std::vector<double> values(m_columns.size(), 0.0);
    if (m_rs != nullptr && m_rs->isActive() && m_sumsActive) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const DbGridColumn& c = *m_columns[i];
            if (c.footerKind() == FooterKind::Count) {
                // Count gives the record set's record count, not the number of rows loaded.
                values[i] = m_rs->recordCount();
            } else if (c.footerKind() == FooterKind::Sum && fieldKnown(static_cast<int>(i))) {
                double sum = 0.0;
                const QString field = c.fieldName();
                // Adds sumValue of the field for every row that forEachRow visits.
                m_rs->forEachRow([&](int row) { sum += dbgrid::sumValue(m_rs->valueAt(row, field)); });
                values[i] = sum;
            }
        }
    }
    m_footerValues = std::move(values);
    m_footerDirty = false;
}

double DbGrid::footerValue(int col) const
{
    computeFooters();
    // An out-of-range column gives 0.
    return col >= 0 && static_cast<size_t>(col) < m_footerValues.size() ? m_footerValues[col] : 0.0;
}

QString DbGrid::footerShownText(int col) const
{
    const QString text = footerText(col);
    if (col < 0 || col >= columnCount()) {
        return text;
    }
    // Like a cell, a total cut by the grid's edge ends in "…" where it is cut.
    const int room = shownSpan(col).second - 2 * kFooterPad;
    return m_footer->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

QString DbGrid::footerToolTip(int col) const
{
    const QString text = footerText(col);
    // There is a tooltip only when the shown text was cut.
    return footerShownText(col) == text ? QString() : text;
}

QString DbGrid::footerText(int col) const
{
    if (col < 0 || col >= columnCount()) {
        return QString();
    }
    const DbGridColumn& c = column(col);
    switch (c.footerKind()) {
        case FooterKind::Text:
            return c.footerValueText();
        case FooterKind::Sum:
        case FooterKind::Count: {
            // Sum and Count show nothing without an open record set or while sums are off; Text
            // footers show regardless.
            if (m_rs == nullptr || !m_rs->isActive() || !m_sumsActive) {
                return QString();
            }
            if (c.footerKind() == FooterKind::Count) {
                return QString::number(static_cast<qint64>(footerValue(col)));
            }
            // footerFormat wins over displayFormat, and a date format falls back to the default
            // number formatting.
            const QString f = c.footerFormat().isEmpty() ? c.displayFormat() : c.footerFormat();
            return FormatFloatText(footerValue(col), isDateFormat(f) ? QString() : f);
        }
        case FooterKind::None:
        default:
            return QString();
    }
}

// ---------------------------------------------------------------- look

void DbGrid::setRowHeight(int h)
{
    m_rowHeight = h;
    // The minimum section size is lowered when h is smaller, so the header accepts the height; it
    // is never raised here.
    verticalHeader()->setMinimumSectionSize(qMin(h, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(h);
    updateGeometries();
}

void DbGrid::setReadOnly(bool ro)
{
    m_readOnly = ro;
    updateEditTriggers();
    // An editor open at the switch to read-only is closed without a commit, so its typed text is
    // dropped.
    if (ro && state() == EditingState) {
        if (QWidget* ed = m_delegate->currentEditor()) {
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
}

void DbGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    // The current cell is selected again, so the selection matches the new behaviour: the whole
    // row or the cell alone.
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && selectionModel() != nullptr) {
        selectionModel()->select(cur, QItemSelectionModel::ClearAndSelect |
                                          (on ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    }
}

void DbGrid::setAlwaysShowEditor(bool on)
{
    m_alwaysShowEditor = on;
}

void DbGrid::updateEditTriggers()
{
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed));
}

void DbGrid::beginUpdate()
{
    ++m_suspend;
}

void DbGrid::endUpdate()
{
    // The counter never drops below zero, and only the outermost endUpdate resets the model. For
    // example, begin, begin, end leaves 1 and does nothing; the next end reaches 0 and resets.
    if (m_suspend > 0 && --m_suspend == 0) {
        m_model->resetAll();
    }
}

void DbGrid::setFillColumn(int col, int minWidth)
{
    // A negative column clears the fill columns.
    setFillColumns(col < 0 ? QList<int>() : QList<int>{col}, minWidth);
}

void DbGrid::setFillColumns(const QList<int>& cols, int minWidth)
{
    m_fillColumns = cols;
    m_fillWeights.clear();
    for (int col : cols) {
        // Each weight is the column's width at the time of the call, at least 1; widths of 100 and
        // 300 share the spare room 1:3. A column that does not exist gets weight 1.
        m_fillWeights << (col >= 0 && col < columnCount() ? qMax(1, column(col).width()) : 1);
    }
    m_fillMin = minWidth;
    fitFillColumn();
}

void DbGrid::setFiguresWhole(int minTextWidth)
{
    m_figuresWhole = true;
    // Every column becomes a fill column. fitFillColumn then fixes each figure column at its
    // figure width, and the other columns share what is left.
    m_fillColumns.clear();
    m_fillWeights.clear();
    for (int col = 0; col < columnCount(); ++col) {
        m_fillColumns << col;
        m_fillWeights << qMax(1, column(col).width());
    }
    m_fillMin = minTextWidth;
    // The header would otherwise keep a column wider than that.
    if (horizontalHeader()->minimumSectionSize() > minTextWidth) {
        horizontalHeader()->setMinimumSectionSize(minTextWidth);
    }
    m_figuresDirty = true;
    fitFillColumn();
}

int DbGrid::ellipsisWidth() const
{
    // The width of "…" plus the cell padding on both sides.
    return fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * dbgrid::kCellPad;
}

bool DbGrid::showsFigures(int col) const
{
    if (col < 0 || col >= columnCount()) {
        return false;
    }
    const DbGridColumn& c = column(col);
    // Sum and Count footers make a column a figure column, whatever its data.
    if (c.footerKind() == FooterKind::Sum || c.footerKind() == FooterKind::Count) {
        return true;
    }
    // Columns with a key list or a date format never count as figure columns.
    if (!c.keyList().isEmpty() || (!c.displayFormat().isEmpty() && isDateFormat(c.displayFormat()))) {
        return false;
    }
    if (m_rs == nullptr || !m_rs->isActive() || !fieldKnown(col)) {
        return false;
    }
    const int field = m_rs->fieldIndex(c.fieldName());
    if (isNumberType(m_rs->fieldType(c.fieldName()))) {
        return true;
    }
    // A field whose type the statement does not declare: its first value tells.
    for (int row = 0; row < m_rs->recordCount(); ++row) {
        // The field index is used when it is known; otherwise the value is looked up by name.
        const QVariant v = field >= 0 ? m_rs->valueAt(row, field) : m_rs->valueAt(row, c.fieldName());
        if (!v.isNull()) {
            // The first non-null value decides; a column of nulls only is not a figure column.
            return isNumberValue(v);
        }
    }
    return false;
}

const DbGrid::FigureTexts& DbGrid::figureTexts(int col) const
{
    static const FigureTexts none;
    // The dirty flag drops every cached text and width at once, and each column is filled in again
    // on demand.
    if (m_figuresDirty) {
        m_figureTexts.assign(m_columns.size(), std::nullopt);
        m_figureWidths.clear();
        m_figuresDirty = false;
    }
    // An out-of-range column gets the static empty entry, whose figures flag is false.
    if (col < 0 || static_cast<size_t>(col) >= m_figureTexts.size()) {
        return none;
    }
    if (m_figureTexts[col]) {
        return *m_figureTexts[col];
    }
    FigureTexts t;
    if (showsFigures(col)) {
        t.figures = true;
        const DbGridColumn& c = column(col);
        // A column sorted by a click on its title has room for the sort mark.
        t.title = lowerTitle(c.title()) + (c.titleButton ? QStringLiteral(" ▼") : QString());
        t.footer = footerText(col);
        if (m_rs != nullptr && m_rs->isActive() && fieldKnown(col)) {
            // With a fixed number of decimals the widest figure is the largest or
            // the smallest value (digits are all as wide); any other text is measured,
            // as are figures whose format drops trailing zero decimals ("0.00##").
            QFont cellFont = givenFont();
            cellFont.setBold(c.bold);
            const QFontMetrics cells(cellFont);
            const int field = m_rs->fieldIndex(c.fieldName());
            auto valueAt = [&](int row) {
                return field >= 0 ? m_rs->valueAt(row, field) : m_rs->valueAt(row, c.fieldName());
            };
            const QString& format = c.displayFormat();
            const qsizetype point = format.indexOf(QLatin1Char('.'));
            // A format is fixed when it is not empty and has no '#' after the point, or has no
            // point at all. For example, "0.00" and "#,##0" are fixed and "0.00##" is not.
            const bool fixed = !format.isEmpty() && (point < 0 || !format.mid(point).contains(QLatin1Char('#')));
            std::optional<double> low;
            std::optional<double> high;
            int widest = -1;
            auto consider = [&](const QString& text) {
                const int w = cells.horizontalAdvance(text);
                if (w > widest) {
                    widest = w;
                    t.widest = text;
                }
            };
            for (int row = 0; row < m_rs->recordCount(); ++row) {
                const QVariant v = valueAt(row);
                if (v.isNull()) {
                    continue;
                }
                if (isNumberValue(v)) {
                    const double d = v.toDouble();
                    // Whole finite values below 1e15 in size are handled like values with a fixed
                    // format: only their extremes are kept. Other numbers, and every value that is
                    // not a number, are measured one by one through cellText.
                    if (fixed || (std::isfinite(d) && std::floor(d) == d && std::abs(d) < 1e15)) {
                        low = low ? qMin(*low, d) : d;
                        high = high ? qMax(*high, d) : d;
                        continue;
                    }
                }
                consider(cellText(row, col));
            }
            // The extremes are formatted at the end and measured like the rest. For example,
            // values -5 and 1234 with "0.00" compare "-5.00" against "1234.00".
            for (const auto& v : {low, high}) {
                if (v) {
                    consider(FormatFloatText(*v, c.displayFormat()));
                }
            }
        }
    }
    m_figureTexts[col] = t;
    return *m_figureTexts[col];
}

int DbGrid::figureWidthIn(int col, const QFont& font) const
{
    const FigureTexts& t = figureTexts(col);
    if (!t.figures) {
        return -1;
    }
    // The header and the footer show the grid's font, as the cells do.
    QFont f = font;
    f.setBold(column(col).bold);
    const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // The title gets the header margins on both sides plus 2 pixels. The footer is measured in the
    // plain font with its padding, and the widest cell in the column's bold setting with the cell
    // padding; the largest of the three wins.
    int width = QFontMetrics(f).horizontalAdvance(t.title) + 2 * headerMargin + 2;
    width = qMax(width, QFontMetrics(font).horizontalAdvance(t.footer) + 2 * dbgrid::kFooterPad + 1);
    if (!t.widest.isEmpty()) {
        width = qMax(width, QFontMetrics(f).horizontalAdvance(t.widest) + 2 * dbgrid::kCellPad + 1);
    }
    return width;
}

int DbGrid::figureWidth(int col) const
{
    figureTexts(col);  // reads the texts again after the rows changed
    if (col < 0 || col >= columnCount()) {
        return 0;
    }
    if (m_figureWidths.size() != m_columns.size()) {
        m_figureWidths.assign(m_columns.size(), 0);
    }
    // A 0 means not measured yet. Columns that are not figure columns store -1, so they are not
    // measured again.
    if (m_figureWidths[col] == 0) {
        m_figureWidths[col] = figureWidthIn(col, font());
    }
    return m_figureWidths[col];
}

void DbGrid::fitFiguresFont()
{
    // m_settingFont stops the FontChange and layout caused by this method's own setFont from
    // starting it again.
    if (!m_figuresWhole || m_settingFont || !isVisible()) {
        return;
    }
    QList<int> figures;
    int texts = 0;
    for (const int col : std::as_const(m_fillColumns)) {
        if (col < 0 || col >= columnCount() || col >= m_model->columnCount() || isColumnHidden(col)) {
            continue;
        }
        // figureWidth gives -1 for text columns, and each one is counted as a text column.
        if (figureWidth(col) > 0) {
            figures << col;
        } else {
            ++texts;
        }
    }
    // The room is taken as if a vertical scroll bar showed, whether it shows or
    // not: the font chosen then never makes the bar come and go.
    const QScrollBar* bar = verticalScrollBar();
    // For example, a 600-pixel viewport with a visible 15-pixel bar, or a 615-pixel viewport with
    // no bar, both give 600 when the scroll-bar extent is 15.
    const int room = viewport()->width() + (bar->isVisible() ? bar->width() : 0) -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    auto fits = [&](const QFont& f) {
        // Each text column is counted at the minimum fill width.
        qint64 need = qint64(texts) * m_fillMin;
        for (const int col : std::as_const(figures)) {
            need += figureWidthIn(col, f);
        }
        return need <= room;
    };
    const QFont given = givenFont();
    QFont chosen = given;
    if (!figures.isEmpty() && !fits(given)) {
        // A font set in pixels shrinks in pixels, one set in points in points.
        const bool pixels = given.pixelSize() > 0;
        const qreal full = pixels ? given.pixelSize() : given.pointSizeF();
        const qreal step = pixels ? 1.0 : 0.5;
        // Steps down to 70% of the full size: a 10pt font tries 9.5, 9.0 and so on down to 7.0.
        // When no size fits, the smallest size tried is kept.
        for (qreal size = full - step; size >= full * 0.7; size -= step) {
            if (pixels) {
                chosen.setPixelSize(qRound(size));
            } else {
                chosen.setPointSizeF(size);
            }
            if (fits(chosen)) {
                break;
            }
        }
    }
    const bool shrink = chosen != given;
    // Nothing changes when the shrink state is the same and the font is already the right one.
    if (shrink == m_fontShrunk && (!shrink || chosen == font())) {
        return;
    }
    // The grid's font, and whether it was set explicitly, are remembered only before the first
    // shrink, so later shrinks keep the original.
    if (!m_fontShrunk) {
        m_givenFont = font();
        m_givenExplicit = testAttribute(Qt::WA_SetFont);
    }
    m_settingFont = true;
    if (shrink) {
        setFont(chosen);
    } else {
        // The grid's own font again, inherited as before if it was.
        setFont(m_givenExplicit ? m_givenFont : QFont());
    }
    m_settingFont = false;
    m_fontShrunk = shrink;
}

void DbGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    if (e->type() != QEvent::FontChange) {
        return;
    }
    if (!m_settingFont) {
        // A font given from outside is the grid's own; the fit starts from it.
        m_fontShrunk = false;
    }
    m_figureWidths.clear();  // measured again in the new font
    if (m_figuresWhole) {
        scheduleDelayedItemsLayout();
    }
}

void DbGrid::setFittedWidth(int col, int width)
{
    // m_fitting tells the sectionResized handler not to record this width as the column's own.
    m_fitting = true;
    setColumnWidth(col, width);
    m_fitting = false;
}

void DbGrid::fitFillColumn()
{
    // The font is fitted first because the figure widths depend on it.
    fitFiguresFont();
    QList<int> fill;
    QList<int> weight;
    int weights = 0;
    for (int i = 0; i < m_fillColumns.size(); ++i) {
        const int col = m_fillColumns[i];
        if (col >= 0 && col < columnCount() && col < m_model->columnCount() && !isColumnHidden(col)) {
            if (m_figuresWhole) {
                const int figures = figureWidth(col);
                if (figures > 0) {
                    // A figure column gets exactly its figure width and takes no share of the
                    // spare room.
                    if (columnWidth(col) != figures) {
                        setFittedWidth(col, figures);
                    }
                    continue;
                }
            }
            fill << col;
            weight << m_fillWeights[i];
            weights += m_fillWeights[i];
        }
    }
    if (fill.isEmpty()) {
        return;
    }
    const QHeaderView* hh = horizontalHeader();
    // The spare room is the viewport width minus every visible column that is not a fill column.
    int spare = viewport()->width();
    for (int i = 0; i < hh->count(); ++i) {
        if (!fill.contains(i) && !hh->isSectionHidden(i)) {
            spare -= hh->sectionSize(i);
        }
    }
    // A column whose part would be below the minimum keeps the minimum, and the
    // others share what is left after it, so together they fill the room
    // whenever it holds every minimum.
    QList<bool> atMinimum(fill.size(), false);
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < fill.size(); ++i) {
            // For example, with spare 300, weights 1 and 9 and a minimum of 50: 300×1 < 50×10, so
            // the first column stays at 50, leaving spare 250 and weight 9. The second column
            // passes the test and later gets all 250.
            if (!atMinimum[i] && qint64(spare) * weight[i] < qint64(m_fillMin) * weights) {
                atMinimum[i] = true;
                spare -= m_fillMin;
                weights -= weight[i];
                again = true;
            }
        }
    }
    // Each takes its part of what is still left, so the last one gets the rest.
    for (int i = 0; i < fill.size(); ++i) {
        const int col = fill[i];
        int width = m_fillMin;
        if (!atMinimum[i]) {
            // Integer division carries the remainder to the last column: spare 100 over three
            // weights of 1 gives 33, 33 and 34.
            const int share = static_cast<int>(qint64(spare) * weight[i] / weights);
            spare -= share;
            weights -= weight[i];
            // qMax keeps the minimum even when the spare room is negative.
            width = qMax(m_fillMin, share);
        }
        if (hh->sectionSize(col) != width) {
            setFittedWidth(col, width);
        }
    }
}

void DbGrid::doItemsLayout()
{
    // The flag lets updateGeometries do its work during the view's own layout pass even while the
    // grid is hidden.
    m_inLayoutPass = true;
    QTableView::doItemsLayout();
    m_inLayoutPass = false;
}

void DbGrid::updateGeometries()
{
    // Once destruction has begun, nothing is laid out again.
    if (m_closing) {
        return;
    }
    if (!isVisible() && !m_inLayoutPass) {
        // A grid being built or filled off screen is laid out once, when shown
        // or on the next pass of the event loop, not after every step.
        scheduleDelayedItemsLayout();
        return;
    }
    QTableView::updateGeometries();
    // The fill columns are fitted again after every geometry update, such as a viewport resize.
    fitFillColumn();
    if (m_footer == nullptr) {
        return;
    }
    const QMargins vm = viewportMargins();
    const int fh = m_footerVisible ? m_footer->rowHeight() : 0;
    // The footer's height is reserved as the viewport's bottom margin, and the footer is placed
    // directly below the viewport.
    if (vm.bottom() != fh) {
        setViewportMargins(vm.left(), vm.top(), vm.right(), fh);
    }
    if (m_footerVisible) {
        const QRect vg = viewport()->geometry();
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
        m_footer->raise();
        m_footer->update();
    }
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        // The view moves the pixels it has, but a cell cut by the viewport's edge
        // was drawn in the part that showed: moved, it would keep that cut text
        // beside the rest ("179.10 10"). Everything is drawn again instead.
        viewport()->update();
        m_footer->update();
    }
}

// ---------------------------------------------------------------- current row

void DbGrid::reportError(const std::exception& e)
{
    // Passes the error to the application-wide handler instead of letting it leave the event
    // handler.
    HandleUncaughtError(e);
}

void DbGrid::syncFromDataSet(int row)
{
    // Ignored during the grid's own moves (m_syncing) and inside beginUpdate/endUpdate.
    if (m_syncing > 0 || updating()) {
        return;
    }
    ++m_syncing;
    // The record set moved on its own: a half-typed cell of the old row is dropped.
    if (state() == EditingState) {
        if (QWidget* ed = m_delegate->currentEditor()) {
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
    if (row >= 0 && row < m_model->rowCount()) {
        int col = currentColumn();
        // Keeps the current column if it is still visible; otherwise it uses the first visible
        // column.
        if (col < 0 || isColumnHidden(col)) {
            col = firstCellColumn();
        }
        if (col >= 0) {
            setCurrentIndex(m_model->index(row, col));
        }
    } else if (selectionModel() != nullptr) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    }
    --m_syncing;
    m_footer->update();
}

bool DbGrid::moveDataSetTo(int row)
{
    if (m_rs == nullptr || !m_rs->isActive()) {
        return false;
    }
    // Already on the row: returns true without touching a pending insert.
    if (m_rs->recNo() == row) {
        return true;
    }
    // m_syncing stops syncFromDataSet and currentChanged from reacting to the record set's signals
    // during the move.
    ++m_syncing;
    bool ok = true;
    try {
        // A new row the user left without typing anything is dropped, not posted.
        if (m_rs->state() == RecordSet::State::Insert && !m_rs->modified()) {
            const int at = m_rs->recNo();
            m_rs->cancel();
            // Removing the unposted row above the target moves the target up by one; for example,
            // an insert at 3 with a target of 5 goes to 4.
            if (row > at) {
                --row;
            }
        }
        m_rs->moveTo(row);
    } catch (const std::exception& e) {
        ok = false;
        --m_syncing;
        // On failure the grid moves back to wherever the record set stayed, and the error is
        // reported rather than passed on.
        syncFromDataSet(m_rs->recNo());
        reportError(e);
        return false;
    }
    --m_syncing;
    // The record set may have landed elsewhere, for example after a cancel; the grid then follows
    // it.
    if (m_rs->recNo() != currentIndex().row()) {
        syncFromDataSet(m_rs->recNo());
    }
    // True only when the record set ended on the row asked for, after any shift.
    return ok && m_rs->recNo() == row;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    m_footer->update();
    // Changes made by a sync are not sent back to the record set.
    if (m_syncing > 0 || !current.isValid() || m_rs == nullptr) {
        return;
    }
    if (m_rs->recNo() != current.row()) {
        // When the move fails, the grid has already been synced back and no editor opens.
        if (!moveDataSetTo(current.row())) {
            return;
        }
    }
    // With always-show-editor, each new cell opens its editor while the grid has the focus.
    if (m_alwaysShowEditor && !m_readOnly && hasFocus() && (m_model->flags(current) & Qt::ItemIsEditable)) {
        QTableView::edit(current);
    }
}

void DbGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    const QModelIndex cur = currentIndex();
    // The same happens when the grid gets the focus back onto an editable cell.
    if (m_alwaysShowEditor && !m_readOnly && cur.isValid() && state() != EditingState &&
        (m_model->flags(cur) & Qt::ItemIsEditable)) {
        QTableView::edit(cur);
    }
}

// ---------------------------------------------------------------- editing

bool DbGrid::commitEdit()
{
    QWidget* ed = m_delegate->currentEditor();
    if (ed == nullptr || state() != EditingState) {
        // No open editor means there is nothing to commit, which counts as success.
        return true;
    }
    // Cleared before commitData, so only a failure in this commit counts.
    m_commitFailed = false;
    commitData(ed);
    closeEditor(ed, QAbstractItemDelegate::NoHint);
    return !m_commitFailed;
}

int DbGrid::firstCellColumn() const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (!isColumnHidden(i)) {
            return i;
        }
    }
    return -1;
}

int DbGrid::nextCellColumn(int from) const
{
    for (int i = from + 1; i < columnCount(); ++i) {
        if (!isColumnHidden(i)) {
            return i;
        }
    }
    return -1;
}

void DbGrid::moveToNextCell()
{
    // A failed commit keeps the cursor on the cell.
    if (m_rs == nullptr || !m_rs->isActive() || !commitEdit()) {
        return;
    }
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        // With no current cell, the cursor goes to the first visible column of the record set's
        // row, or row 0.
        const int c = firstCellColumn();
        if (c >= 0 && m_model->rowCount() > 0) {
            setCurrentIndex(m_model->index(qMax(0, m_rs->recNo()), c));
        }
        return;
    }
    const int next = nextCellColumn(cur.column());
    if (next >= 0) {
        setCurrentIndex(m_model->index(cur.row(), next));
        return;
    }
    const int first = firstCellColumn();
    if (cur.row() + 1 >= m_model->rowCount() && m_model->canFetchMore(QModelIndex())) {
        m_model->fetchMore(QModelIndex());  // the last row read is not the last row
    }
    if (cur.row() + 1 < m_model->rowCount()) {
        setCurrentIndex(m_model->index(cur.row() + 1, first));
    } else if (m_allowAppend && !m_readOnly &&
               !(m_rs->state() == RecordSet::State::Insert && !m_rs->modified())) {
        try {
            m_rs->append();
        } catch (const std::exception& e) {
            syncFromDataSet(m_rs->recNo());
            reportError(e);
            return;
        }
        // append moves the record set; the cursor then goes to the new row's first visible column.
        setCurrentColumn(first);
    }
}

bool DbGrid::editorEnter(QWidget* editor)
{
    const int col = currentColumn();
    if (col < 0) {
        return false;
    }
    const DbGridColumn& c = column(col);
    // QPointer because the callback may destroy the editor.
    QPointer<QWidget> ed(editor);
    if (c.onEditorEnter) {
        QString text;
        // The editor's text is read before the callback, which may change or destroy the editor.
        if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            text = le->text();
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            text = cb->currentText();
        }
        bool handled = false;
        try {
            // The record set is moved to the editor's row first, so the callback works on that
            // record. A failed move still consumes the Enter.
            if (!moveDataSetTo(currentIndex().row())) {
                return true;
            }
            m_inEditorEnter = true;
            handled = c.onEditorEnter(text);
            m_inEditorEnter = false;
        } catch (const std::exception& e) {
            m_inEditorEnter = false;
            reportError(e);
            return true;
        }
        // When the callback handled the text, the editor closes without a commit; otherwise the
        // typed value is committed normally.
        if (handled) {
            if (ed != nullptr) {
                closeEditor(ed, QAbstractItemDelegate::NoHint);
            }
        } else if (!commitEdit()) {
            return true;
        }
    } else if (!commitEdit()) {
        return true;
    }
    if (m_enterMoves) {
        moveToNextCell();
    }
    // Enter counts as consumed here even when nothing moved; false comes only when there is no
    // current column.
    return true;
}

void DbGrid::clickEditButton()
{
    const int col = currentColumn();
    if (col < 0 || !column(col).onEditButton || m_rs == nullptr || !m_rs->isActive()) {
        return;
    }
    if (!moveDataSetTo(currentIndex().row())) {
        return;
    }
    const QModelIndex cur = currentIndex();
    // The value before the button is kept to tell whether the picker changed it.
    const QVariant before = cellValue(cur.row(), col);
    try {
        column(col).onEditButton();
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    // The picker may have changed the field: the open editor shows the new value.
    QWidget* ed = m_delegate->currentEditor();
    const QModelIndex now = currentIndex();
    // The editor is refreshed only when the cursor is still on the same cell and the value
    // differs, so the text being typed is otherwise left alone.
    if (ed != nullptr && state() == EditingState && now.isValid() && now == cur) {
        const QVariant after = cellValue(now.row(), col);
        if (after != before) {
            m_delegate->setEditorData(ed, now);
        }
    }
}

int DbGrid::findText(const QString& text, int col, int fromRow)
{
    if (m_rs != nullptr && m_rs->isActive()) {
        m_rs->fetchAll();  // the search sees every row, read or not
    }
    const int rows = m_model->rowCount();
    if (text.isEmpty() || rows == 0) {
        return -1;
    }
    for (int i = 0; i < rows; ++i) {
        // Wraps around, starting at fromRow: with 10 rows and fromRow 8, rows 8, 9, 0 … 7 are
        // searched.
        const int row = (std::max(fromRow, 0) + i) % rows;
        for (int c = 0; c < columnCount(); ++c) {
            // Searches one given column, or every visible column when col is negative.
            if ((col >= 0 && c != col) || (col < 0 && isColumnHidden(c))) {
                continue;
            }
            if (cellText(row, c).contains(text, Qt::CaseInsensitive)) {
                setCurrentIndex(m_model->index(row, c));
                // Returns -1 when the cursor could not move to the row, for example when the
                // record set refused the move.
                return currentRow() == row ? row : -1;
            }
        }
    }
    return -1;
}

void DbGrid::showFindDialog()
{
    GridFindDialog dlg(this, this);
    dlg.exec();
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Ctrl+F opens the modal find dialog.
    if (key == Qt::Key_F && e->modifiers() == Qt::ControlModifier) {
        showFindDialog();
        e->accept();
        return;
    }
    const int col = currentColumn();
    // A column's own shortcut presses its edit button.
    if (col >= 0 && column(col).onEditButton && !column(col).editButtonShortcut.isEmpty() &&
        QKeySequence(e->keyCombination()) == column(col).editButtonShortcut) {
        clickEditButton();
        e->accept();
        return;
    }
    // Enter without modifiers moves to the next cell; when m_enterMoves is off, the event is
    // ignored and so goes on to the parent widget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (m_enterMoves) {
            moveToNextCell();
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    if (key == Qt::Key_Down && currentIndex().row() == m_model->rowCount() - 1 &&
        m_model->canFetchMore(QModelIndex())) {
        m_model->fetchMore(QModelIndex());  // the rows below come before any append
    }
    // Down on the last row, with no modifiers, appends a new row; a pending insert just swallows
    // the key.
    if (key == Qt::Key_Down && e->modifiers() == Qt::NoModifier && m_allowAppend && !m_readOnly &&
        m_rs != nullptr && m_rs->isActive() && currentIndex().row() == m_model->rowCount() - 1) {
        if (m_rs->state() == RecordSet::State::Insert) {
            e->accept();  // a new row is already waiting at the end
            return;
        }
        if (commitEdit()) {
            const int c = currentColumn();
            try {
                m_rs->append();
            } catch (const std::exception& ex) {
                syncFromDataSet(m_rs->recNo());
                reportError(ex);
            }
            // After the append, the cursor stays in the same column of the new row.
            setCurrentColumn(c);
        }
        e->accept();
        return;
    }
    // Escape cancels a pending edit or insert of the record set and consumes the key; otherwise it
    // gets the view's default handling.
    if (key == Qt::Key_Escape && m_rs != nullptr && m_rs->isActive() &&
        (m_rs->state() == RecordSet::State::Edit || m_rs->state() == RecordSet::State::Insert)) {
        try {
            m_rs->cancel();
        } catch (const std::exception& ex) {
            reportError(ex);
        }
        e->accept();
        return;
    }
    // Every other key gets the table view's default handling.
    QTableView::keyPressEvent(e);
}
