/*
 * Exposes a RecordSet as a Qt table model for a DbGrid. The row count follows the records loaded
 * so far and the column count follows the grid's columns. Both are cached in m_rows and m_cols and
 * change only between Qt's begin and end notifications. Texts, values and styling come from the
 * grid, while edits go to the record set after moving it to the edited row. attach wires the
 * record set's signals to incremental row updates, each skipped while the grid reports updating(),
 * and every row change recomputes the grid's footers.
 */
#include "DbGridModel.h"

#include "DbGrid.h"

#include <QFont>

using dbgrid::kCellPad;

DbGridModel::DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int DbGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against the cached m_rows, but columns are checked against the grid's
    // current count.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_grid->columnCount()) {
        return QVariant();
    }
    // Painting must not throw: a value that cannot be had shows as empty.
    try {
        return cellData(index, role);
    } catch (const std::exception&) {
        return QVariant();
    }
}

QVariant DbGridModel::cellData(const QModelIndex& index, int role) const
{
    switch (role) {
        case Qt::DisplayRole:
            return m_grid->cellText(index.row(), index.column());
        case Qt::EditRole:
            return m_grid->cellValue(index.row(), index.column());
        case Qt::FontRole: {
            if (!m_grid->column(index.column()).bold) {
                return QVariant();
            }
            QFont f = m_grid->font();
            f.setBold(true);
            return f;
        }
        case Qt::ToolTipRole: {
            // A value too wide for its cell is drawn with "…"; the tooltip shows it whole.
            const QString text = m_grid->cellText(index.row(), index.column());
            // The room is the shown width less kCellPad on each side, so a text wider than span −
            // 2·kCellPad gets itself as its tooltip.
            const int room = m_grid->shownSpan(index.column()).second - 2 * kCellPad;
            if (!text.isEmpty() && m_grid->fontMetrics().horizontalAdvance(text) > room) {
                return text;
            }
            const QString& hint = m_grid->column(index.column()).hint;
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        case Qt::TextAlignmentRole: {
            const DbGridColumn& col = m_grid->column(index.column());
            if (col.hasAlignment()) {
                return QVariant::fromValue(col.alignment() | Qt::AlignVCenter);
            }
            const QVariant v = m_grid->cellValue(index.row(), index.column());
            // Columns without an alignment of their own align by value: numbers go right, anything
            // else goes left.
            return QVariant::fromValue(isNumberValue(v) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                        : (Qt::AlignLeft | Qt::AlignVCenter));
        }
        default:
            return QVariant();
    }
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refused outright for other roles, for a missing or inactive record set, and for a cell that
    // flags() does not mark editable.
    if (role != Qt::EditRole || !index.isValid() || m_rs == nullptr || !m_rs->isActive() ||
        !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const DbGridColumn& col = m_grid->column(index.column());
    try {
        // An editor of another row handing back what it showed (it lost the focus
        // because the record set moved on) must not move the record set back: that
        // would post, or drop, the row the user has just gone to.
        const QVariant old = m_rs->valueAt(index.row(), col.fieldName());
        // A null and an empty string count as equal; e.g. an untouched empty cell committing ""
        // writes nothing. On the new side, only a null or an empty QString counts as empty.
        const bool bothEmpty =
            (old.isNull() || old.toString().isEmpty()) &&
            (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()));
        bool same = bothEmpty;
        if (!same && !old.isNull() && !value.isNull()) {
            // Numbers compare by value, so 5 and 5.0 match; other values need both the same text
            // and the same type.
            if (isNumberValue(old) && isNumberValue(value)) {
                same = old.toDouble() == value.toDouble();
            } else {
                same = old.toString() == value.toString() && old.typeId() == value.typeId();
            }
        }
        if (same) {
            return true;  // nothing typed: the row stays as it was
        }
        // The record set is moved only when it sits on another row, and a failed move stops the
        // write.
        if (m_rs->recNo() != index.row() && !m_grid->moveDataSetTo(index.row())) {
            return false;
        }
        // A record in Browse state is put into edit first; in any other state the value is written
        // directly.
        if (m_rs->state() == RecordSet::State::Browse) {
            m_rs->edit();
        }
        m_rs->setValue(col.fieldName(), value);
    } catch (const std::exception& e) {
        m_grid->reportError(e);
        return false;
    }
    return true;
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < m_grid->columnCount()) {
        const DbGridColumn& col = m_grid->column(index.column());
        // Only stored fields take typing; calculated ones are shown.
        if (!m_grid->readOnly() && !col.readOnly() && m_rs != nullptr && m_rs->isActive() &&
            m_rs->fieldIndex(col.fieldName()) >= 0) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_grid->columnCount()) {
        return m_grid->column(section).title();
    }
    return QVariant();
}

void DbGridModel::attach(RecordSet* rs)
{
    // Old connections are dropped first, so attaching again never doubles the handlers.
    for (const auto& c : m_conns) {
        disconnect(c);
    }
    m_conns.clear();
    m_rs = rs;
    if (rs != nullptr) {
        m_conns.push_back(connect(rs, &RecordSet::reset, this, [this] {
            // While the grid is updating(), these signals are dropped rather than queued.
            if (!m_grid->updating()) {
                resetAll();
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowInserted, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowInserted(row);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowRemoved, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowRemoved(row);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowsFetched, this, [this](int first, int last) {
            if (!m_grid->updating()) {
                onRowsFetched(first, last);
            }
        }));
        m_conns.push_back(connect(rs, &RecordSet::rowChanged, this, [this](int row) {
            if (!m_grid->updating()) {
                onRowChanged(row);
            }
        }));
        // currentRowChanged is not gated by updating() and runs with the grid as its context, so
        // the grid's current cell keeps following the record.
        m_conns.push_back(connect(rs, &RecordSet::currentRowChanged, m_grid,
                                  [this](int row) { m_grid->syncFromDataSet(row); }));
        // When the record set is destroyed, the model empties itself at once.
        m_conns.push_back(connect(rs, &QObject::destroyed, this, [this] {
            m_rs = nullptr;
            resetAll();
        }));
    }
    // attach always ends in a full reset, even with a null set, which leaves zero rows.
    resetAll();
}

void DbGridModel::resetAll()
{
    beginResetModel();
    // Only records already loaded become rows; further records arrive through fetchMore.
    m_rows = (m_rs != nullptr && m_rs->isActive()) ? m_rs->loadedCount() : 0;
    m_cols = m_grid->columnCount();
    endResetModel();
    // The grid's field probe, footers and layout are redone after the view has taken the new
    // shape, then the current cell is put back on the record set's row.
    m_grid->probeFields();
    m_grid->recalcFooters();
    m_grid->applyColumnLayout();
    if (m_rs != nullptr && m_rs->isActive()) {
        m_grid->syncFromDataSet(m_rs->recNo());
    }
}

void DbGridModel::release()
{
    for (const auto& c : m_conns) {
        disconnect(c);
    }
    m_conns.clear();
    // Unlike resetAll, release calls none of the grid's hooks.
    beginResetModel();
    m_rs = nullptr;
    m_rows = 0;
    m_cols = 0;
    endResetModel();
}

void DbGridModel::columnsChanged()
{
    resetAll();
}

void DbGridModel::columnAppended()
{
    const int n = m_grid->columnCount();
    // Inserts columns from the cached count to the new last one; e.g. 5 cached and 6 in the grid
    // inserts column 5 alone.
    beginInsertColumns(QModelIndex(), m_cols, n - 1);
    m_cols = n;
    endInsertColumns();
    m_grid->probeFields();
    m_grid->recalcFooters();
    m_grid->applyColumn(n - 1);
    // The first column gives the current row a cell to stand on.
    if (m_rs != nullptr && m_rs->isActive() && !m_grid->currentIndex().isValid()) {
        m_grid->syncFromDataSet(m_rs->recNo());
    }
}

void DbGridModel::columnChanged(int col)
{
    // dataChanged covers the whole column only when there are rows and the model already knows the
    // column; the header is refreshed regardless.
    if (m_rows > 0 && col < m_cols) {
        Q_EMIT dataChanged(index(0, col), index(m_rows - 1, col));
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

void DbGridModel::onRowInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
    m_grid->recalcFooters();
}

void DbGridModel::onRowRemoved(int row)
{
    // A removal the model cannot place falls back to a full reset.
    if (row < 0 || row >= m_rows) {
        resetAll();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
    m_grid->recalcFooters();
}

bool DbGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rs != nullptr && m_rs->isActive() && !m_rs->allFetched();
}

void DbGridModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) {
        try {
            // Asks for fetchOnDemand rows, at least 1 when that is 0 or less; errors are reported
            // rather than thrown into the view.
            m_rs->fetchMore(qMax(m_rs->fetchOnDemand(), 1));
        } catch (const std::exception& e) {
            m_grid->reportError(e);
        }
    }
}

void DbGridModel::onRowsFetched(int first, int last)
{
    // Only a batch that continues right after the last known row is inserted in place; e.g. with
    // 50 rows, a fetch of 50..99 makes 100. Any gap or overlap resets.
    if (first != m_rows || last < first) {
        resetAll();
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
    m_grid->recalcFooters();
}

void DbGridModel::onRowChanged(int row)
{
    // The whole row is repainted, and footers are recomputed even for a row outside the model.
    if (row >= 0 && row < m_rows && m_cols > 0) {
        Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1));
    }
    m_grid->recalcFooters();
}
