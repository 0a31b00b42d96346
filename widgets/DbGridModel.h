#pragma once

#include "core/RecordSet.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

class DbGrid;

// The Qt model over a RecordSet: one row per record, one column per grid column.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbGridModel(DbGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // A record set read on demand grows as the view scrolls to its end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void attach(RecordSet* rs);
    void resetAll();
    void columnsChanged();
    // One column added at the end: the model grows by it without starting over.
    void columnAppended();
    void columnChanged(int col);
    // Lets go of the record set and of every row and column, so that the view
    // asks for nothing more (the grid is going away).
    void release();

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onRowsFetched(int first, int last);

    DbGrid* m_grid;
    QPointer<RecordSet> m_rs;
    std::vector<QMetaObject::Connection> m_conns;
    int m_rows = 0;
    int m_cols = 0;
};
