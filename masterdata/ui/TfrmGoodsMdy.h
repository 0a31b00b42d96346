#pragma once

#include "masterdata/GoodsStyle.h"
#include "widgets/ModalBase.h"

#include <QString>

class Connection;
class DbGrid;
class PickEdit;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
struct StyleHeaderEditors;

// Edits one goods style: a header of descriptive columns that every row of the
// style gets, over a grid of its rows (colour, size, goods code, barcode).
// Adding (Mode 1) saves style after style and stays open, keeping category,
// brand and season; modifying (Mode 2) loads the rows of OldModal and closes
// with OK once saved. The caller sets Mode, OldModal, the caption and the header
// before showing it, and queries its list again afterwards.
class TfrmGoodsMdy : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGoodsMdy(QWidget* parent = nullptr);
    TfrmGoodsMdy(Connection& conn, QWidget* parent = nullptr);

    // Inputs.
    int Mode = 1;
    QString OldModal;

    // Header.
    QLineEdit* edtModal = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtSpdw = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    PickEdit* edtType = nullptr;
    PickEdit* edtBrand = nullptr;
    QComboBox* cboSeason = nullptr;
    QLineEdit* edtInprice = nullptr;
    QLineEdit* edtMarkprice = nullptr;
    QLineEdit* edtLsprice = nullptr;
    QLineEdit* edtVipprice = nullptr;
    QLineEdit* edtScore = nullptr;

    // Rows.
    DbGrid* grid = nullptr;
    QLabel* lblSpno = nullptr;
    QLabel* lblBarcode = nullptr;
    QPushButton* btnDAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    // The rules and the rows (tmp) behind the grid.
    GoodsStyle style;

    // True when the style was saved.
    bool SaveStyle();

public Q_SLOTS:
    void btnDAddClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pickType();
    void pickBrand();
    void pickColor();
    void pickSize();
    // A colour or size typed into the grid, resolved when its cell is left.
    void colorSetText(const QString& text);
    void sizeSetText(const QString& text);
    // The first header field left empty gets the message and the focus.
    bool headerComplete();
    bool numbersWithinLimits();
    GoodsStyleHeader header() const;
    StyleHeaderEditors editors() const;
    void clearForNextStyle();

    bool m_shown = false;
};
