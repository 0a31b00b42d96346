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

// Chooses a style (a style number with its name, category and brand): from the
// styles of a category or a brand chosen on the tabs, or from those whose name or
// style number contains the search text. Setting edt's text searches at once, as
// typing does.
class TfrmSelModal : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelModal(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    QTabWidget* PageControl1 = nullptr;
    CodeTree* tvType = nullptr;
    CodeTree* tvBrand = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Result: the chosen style number.
    QString SpModal;

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

private:
    void tvTypeChange();
    void tvBrandChange();
    void edtChange(const QString& text);
    void FormKeyDown(QKeyEvent* e);
};
