#pragma once

#include "stock/Qcye.h"
#include "widgets/InBase.h"

class DbGrid;
class QGroupBox;
class QLabel;
class QPushButton;

// The opening balances page ("期初余额"): the bala rows in an editable grid,
// each row checked and written as it is posted (see QcyeBook).
class TfrmQcye : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmQcye(QWidget* parent = nullptr);  // on the data module's connection
    explicit TfrmQcye(Connection& conn, QWidget* parent = nullptr);

    QcyeBook book;
    QLabel* Panel2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // With a row being edited or inserted, asks whether to save it; a save
    // that is refused or fails keeps the page open with the row in edit.
    bool CanClose() override;

public Q_SLOTS:
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();

private:
    void updateButtons();
    // The goods picker, with the typed text as its search when there is one;
    // OK makes the chosen item the row's code.
    void pickGoods(const QString& search);
    bool codeEntered(const QString& text);
};
