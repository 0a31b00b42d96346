#pragma once

#include "documents/RetailBill.h"
#include "documents/ui/FuncItemObject.h"
#include "widgets/InBase.h"

#include <QList>

class ButtonList;
class DbGrid;
class PickEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;

// The shop counter's sale screen: the open retail bill (goods typed or scanned
// into lines, an optional member setting the price rule) and the column of
// function buttons that runs everything else. The bill itself is a RetailBill;
// this page shows it and turns keys and buttons into its functions.
class TfrmDjLs : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmDjLs(QWidget* parent = nullptr);
    ~TfrmDjLs() override;

    RetailBill bill;

    // ---- controls
    QLabel* pnlTitle = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* pnlTip = nullptr;
    PickEdit* edtInput = nullptr;
    DbGrid* grid = nullptr;
    QGroupBox* gbDj = nullptr;
    QLineEdit* edtDjNo = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QGroupBox* gbMember = nullptr;
    QLineEdit* edtMCode = nullptr;
    QLineEdit* edtMName = nullptr;
    QLineEdit* edtMType = nullptr;
    QLineEdit* edtMScore = nullptr;
    ButtonList* menu = nullptr;

    // ---- the screen's operations
    // The function buttons of the form's menu id (Tag) that the operator may use.
    void LoadFuncButtons();
    // Drops the open bill and starts an empty one.
    void NewDj();
    // The tip line and the title from the bill's totals.
    void UpdateTotals();
    // Enter in the goods input: look the text up and add its goods item.
    void InputEntered();
    // The goods input's button: the goods picker without a search text.
    void edtInputButtonClick();
    // Lets the operator choose the bill's member; true when a member was chosen.
    bool SelectMember();
    // What the buttons of `menu` stand for, by button index.
    QList<TFuncItemObject> FFuncItems;
    // The first button (in list order, on any page) whose hotkey is vkey; -1 when none.
    int FindFuncByKey(int vkey) const;
    // Runs the function of a button of `menu`.
    void DoFuncItem(int index);
    // Runs a function by its code, as its button would (the code compared exactly).
    void DoFuncCode(const QString& code);

    // Shows the tip line (and, when titleSet, the title) in red after a sale,
    // until the lines change again.
    void ShowSaleResult(const QString& tip, bool titleSet, const QString& title);

    bool CanClose() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    QWidget* CreateGrid();
    QWidget* CreateInfoBoxes();
    void ShowMember();
    void ShowBillInfo();
    // The form's look at every key before the focused control; true when used.
    bool FormKeyDown(QKeyEvent* e);
    void AddGoodsFromPicker(const QString& search, bool preset);

    bool m_shown = false;
};
