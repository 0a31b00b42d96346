#pragma once

#include "ListEditUi.h"

#include <functional>

class DbGrid;

// A flat list of code and name (colours, brands, sizes) edited in place in a
// grid: the code typed only in a new row, Enter moving to the next cell, the
// list in code order. Empty code or name and a new code already stored are
// refused ("提示", error icon); a code in use cannot be deleted.
struct CodeNameTable {
    QString table;
    QString codeField;
    QString nameField;
    QString codeTitle;
    QString nameTitle;
    std::function<bool(Connection&, const QString& code)> inUse;
};

class TfrmCodeNameList : public TfrmListEditDialog {
    Q_OBJECT
public:
    DbGrid* grid() const { return m_grid; }

protected:
    TfrmCodeNameList(QWidget* parent, const QString& caption, CodeNameTable table);

    // The grid over qry with the two columns; opens qry.
    DbGrid* makeGrid(QWidget* parent, const QString& objectName);

    void commitEditors() override;
    void focusNewRow() override;
    void focusEditRow() override;

    CodeNameTable m_table;
    DbGrid* m_grid = nullptr;
};
