#pragma once

#include "widgets/ModalBase.h"

#include <QString>

class CodeTree;
class DbGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class RecordSet;

// Chooses a supplier: from the suppliers of a category chosen in the tree, or
// from those whose code, name or search code contains the search text. Setting
// edt's text searches at once, as typing does.
class TfrmSelSeller : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelSeller(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    CodeTree* tv = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Results.
    QString SellerNo;
    QString SellerName;

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

private:
    void tvChange();
    void edtChange(const QString& text);
    void FormKeyDown(QKeyEvent* e);
};
