#pragma once

// A read-only grid over a record set for the held-bill list and the receipt
// look-up: fixed columns with titles and display formats, whole-row selection
// that follows (and moves) the record set's current row, and an optional footer
// row of column sums.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QWidget>

class QTableView;
class RecordSet;

struct BillGridColumn {
    QString field;
    QString title;
    QString format;  // "0.00" or empty (numbers in general format, texts as stored)
    bool footerSum = false;
    int width = 0;  // pixels; 0 keeps the view's default
};

// The record set's rows through the columns, formatted for display.
class BillGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BillGridModel(RecordSet& rs, QList<BillGridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<BillGridColumn>& columns() const { return m_columns; }
    // A value as the column shows it.
    QString text(int row, int column) const;
    // The footer of a column: its sum in the column's format; empty without a sum.
    QString footerText(int column) const;

private:
    void rebuild();

    RecordSet* m_rs;
    QList<BillGridColumn> m_columns;
};

// The grid: a table view named as the form's control, with the footer row under
// it when a column sums.
class BillGrid : public QWidget {
    Q_OBJECT
public:
    BillGrid(const QString& name, RecordSet& rs, QList<BillGridColumn> columns, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    BillGridModel* model() const { return m_model; }
    QString footerText(int column) const { return m_model->footerText(column); }

private:
    class Footer;
    void followRecordSet();

    RecordSet* m_rs;
    BillGridModel* m_model;
    QTableView* m_view;
    Footer* m_footer = nullptr;
};

// Display text of a value by a column format.
QString BillGridText(const QVariant& v, const QString& format);
