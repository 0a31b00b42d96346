#pragma once

#include <QDialog>

class DbGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// The grid's search dialog (Ctrl+F on any DbGrid): the text is looked for in
// the shown text of one column or of every visible column, from the row after
// the current one on, going round to the first row; a hit becomes the current
// row and cell.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DbGrid* grid, QWidget* parent = nullptr);

    QLineEdit* edtText = nullptr;
    QComboBox* cboColumn = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnClose = nullptr;

    // Finds the next hit; false (after telling the user) when there is none.
    bool findNext();

private:
    DbGrid* m_grid;
};
