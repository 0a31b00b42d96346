#pragma once

#include "widgets/ModalBase.h"

#include <QString>

class CodeTree;
class DbGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RecordSet;

// Chooses a goods item (one stock-keeping unit): from the goods of a category or
// a brand chosen on the tabs, or from those whose code, name, style number,
// search code or barcode contains the search text. Setting edt's text searches
// at once, as typing does.
class TfrmSelGoods : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelGoods(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    QTabWidget* PageControl1 = nullptr;
    CodeTree* tvType = nullptr;
    CodeTree* tvBrand = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Results.
    QString SpNo;
    QString SpName;

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

private:
    void tvTypeChange();
    void tvBrandChange();
    void edtChange(const QString& text);
    void FormKeyDown(QKeyEvent* e);
};
