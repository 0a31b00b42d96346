#pragma once

#include "ListEditUi.h"

class DbGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "零售收款方式": the payment kinds in a list, edited on "基本信息". The three
// flag boxes are not bound: a click writes its flag into the row, and showing
// a row sets them without editing it. The cash kind keeps its hotkey, its
// change and stays in use.
class TfrmSkType : public TfrmListEditDialog {
    Q_OBJECT
public:
    explicit TfrmSkType(QWidget* parent = nullptr);

    DbGrid* DBGridEh1 = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtXh = nullptr;
    QComboBox* cboShift = nullptr;
    QComboBox* cboKey = nullptr;
    QCheckBox* chkStop = nullptr;
    QCheckBox* chkJf = nullptr;
    QCheckBox* chkZl = nullptr;

    // True while the boxes are set from a row.
    bool FLoading = false;

protected:
    void focusNewRow() override;
    void focusEditRow() override;

private:
    void ShowRow();
    void flagClicked(QCheckBox* box, const QString& field);

    FieldBinder* m_binder = nullptr;
};
