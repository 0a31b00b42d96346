/*
 * Shows a record set read-only in a table view, with an optional row of column sums under it.
 * BillGridModel formats values through BillGridText and resets itself on every change signal of
 * the record set. The Footer widget asks the model for each column's sum at paint time and draws
 * the sums under the matching visible columns. BillGrid ties the view's current row and the record
 * set's current row together in both directions, and guards each direction so that a move does not
 * bounce back.
 */
#include "BillGrid.h"

#include "core/MyFun.h"
#include "core/RecordSet.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

QString BillGridText(const QVariant& v, const QString& format)
{
    // Null shows as empty, whatever the column format.
    if (v.isNull()) {
        return QString();
    }
    const int type = v.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
    // The money format wins over the value's type: any value is read as a number and shown with
    // two decimals, so 12.5 shows as "12.50".
    if (format == QLatin1String("0.00")) {
        return FloatToFixed(VarToFloatDef(v), 2);
    }
    if (number) {
        // Other numbers show up to 15 significant digits with no trailing zeros, so 2.0 shows as
        // "2" and 0.1 as "0.1".
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

// ---------------------------------------------------------------- model

BillGridModel::BillGridModel(RecordSet& rs, QList<BillGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_rs(&rs), m_columns(std::move(columns))
{
    // The lists are read-only; any change of the rows simply redraws them all.
    connect(m_rs, &RecordSet::reset, this, &BillGridModel::rebuild);
    connect(m_rs, &RecordSet::rowInserted, this, &BillGridModel::rebuild);
    connect(m_rs, &RecordSet::rowRemoved, this, &BillGridModel::rebuild);
    connect(m_rs, &RecordSet::rowChanged, this, &BillGridModel::rebuild);
}

void BillGridModel::rebuild()
{
    // The model keeps no copy of the rows, so a full reset makes the view re-read everything. The
    // grid's modelReset connections then repaint the footer and reselect the current row.
    beginResetModel();
    endResetModel();
}

int BillGridModel::rowCount(const QModelIndex& parent) const
{
    // A closed record set shows no rows and is never read.
    return parent.isValid() || !m_rs->isActive() ? 0 : m_rs->recordCount();
}

int BillGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString BillGridModel::text(int row, int column) const
{
    const BillGridColumn& c = m_columns.at(column);
    // A column whose field the record set lacks shows empty instead of failing.
    if (!m_rs->isActive() || !m_rs->hasField(c.field)) {
        return QString();
    }
    return BillGridText(m_rs->valueAt(row, c.field), c.format);
}

QVariant BillGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const BillGridColumn& c = m_columns.at(index.column());
        const QVariant v = m_rs->isActive() && m_rs->hasField(c.field) ? m_rs->valueAt(index.row(), c.field)
                                                                       : QVariant();
        // Right-aligned when the value is a Double, Int or LongLong, or whenever the column has a
        // format, even if that value is stored as text.
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                            v.typeId() == QMetaType::LongLong || !c.format.isEmpty();
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return QVariant();
}

QVariant BillGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        return m_columns.at(section).title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString BillGridModel::footerText(int column) const
{
    const BillGridColumn& c = m_columns.at(column);
    if (!c.footerSum) {
        return QString();
    }
    double sum = 0;
    if (m_rs->isActive() && m_rs->hasField(c.field)) {
        m_rs->forEachRow([&](int row) { sum += m_rs->valueAt(row, c.field).toDouble(); });
    }
    return BillGridText(sum, c.format);
}

// ---------------------------------------------------------------- footer

class BillGrid::Footer : public QWidget {
public:
    Footer(BillGrid* grid) : QWidget(grid), m_grid(grid)
    {
        // One grid row high: the view's default section size, which the grid has already set to 22
        // when it builds the footer.
        setFixedHeight(grid->m_view->verticalHeader()->defaultSectionSize());
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QTableView* v = m_grid->m_view;
        // Maps the left edge of the view's viewport into the footer's own coordinates: the
        // viewport within the view, plus the view within the grid, minus the footer within the
        // grid. Header section positions then line up with the columns above.
        const int x0 = v->viewport()->geometry().left() + v->geometry().left() - geometry().left();
        for (int c = 0; c < m_grid->m_model->columnCount(); ++c) {
            const QString t = m_grid->m_model->footerText(c);
            if (t.isEmpty() || v->isColumnHidden(c)) {
                continue;
            }
            // sectionViewportPosition already includes horizontal scrolling. The 3 pixels taken
            // off keep the right-aligned sum clear of the column's right edge.
            const QRect r(x0 + v->horizontalHeader()->sectionViewportPosition(c), 0,
                          v->horizontalHeader()->sectionSize(c) - 3, height());
            p.drawText(r, Qt::AlignVCenter | Qt::AlignRight, t);
        }
    }

private:
    BillGrid* m_grid;
};

// ---------------------------------------------------------------- grid

BillGrid::BillGrid(const QString& name, RecordSet& rs, QList<BillGridColumn> columns, QWidget* parent)
    : QWidget(parent), m_rs(&rs)
{
    // Read before the columns are moved into the model, since the moved-from list can no longer be
    // relied on.
    const bool sums = std::any_of(columns.begin(), columns.end(), [](const BillGridColumn& c) { return c.footerSum; });
    m_model = new BillGridModel(rs, std::move(columns), this);
    m_view = new QTableView(this);
    m_view->setObjectName(name);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (const int w = m_model->columns().at(c).width; w > 0) {
            m_view->setColumnWidth(c, w);
        }
    }

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    if (sums) {
        m_footer = new Footer(this);
        m_footer->setObjectName(name + QStringLiteral("Footer"));
        lay->addWidget(m_footer);
        // The footer draws from the header's geometry, so it repaints on any section resize,
        // header layout change, horizontal scroll or model reset.
        auto repaint = [this] { m_footer->update(); };
        connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer, repaint);
        connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, m_footer, repaint);
        connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaint);
        connect(m_model, &QAbstractItemModel::modelReset, m_footer, repaint);
    }

    // The view's current row is the record set's current row, both ways.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // The record set moves only in Browse state and only to a different row. A row
                // being edited is not left, and a move made by followRecordSet is not repeated
                // back.
                if (cur.isValid() && m_rs->isActive() && m_rs->recNo() != cur.row() &&
                    m_rs->state() == RecordSet::State::Browse) {
                    m_rs->moveTo(cur.row());
                }
            });
    connect(m_rs, &RecordSet::currentRowChanged, this, &BillGrid::followRecordSet);
    // A reset clears the view's current index, so the record set's row is selected again
    // afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, &BillGrid::followRecordSet);
}

void BillGrid::followRecordSet()
{
    const int row = m_rs->isActive() ? m_rs->recNo() : -1;
    // Nothing is selected for a closed set or a row the model does not show.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid() && cur.row() == row) {
        return;
    }
    // Keeps the column the user was in, falling back to the first column.
    const int col = cur.isValid() ? cur.column() : 0;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
