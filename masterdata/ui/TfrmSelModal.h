#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a style (a style number with its name, category and brand): from the
// styles of a category or a brand chosen on the tabs, or from those whose name or
// style number contains the search text. Setting edt's text searches at once, as
// typing does.
class TfrmSelModal : public ListPickerBase<TfrmModalBase> {
    Q_OBJECT
public:
    explicit TfrmSelModal(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    CodeTree* tvType = nullptr;
    CodeTree* tvBrand = nullptr;

    // Result: the chosen style number.
    QString SpModal;

public Q_SLOTS:
    void btnOkClick() override;
};
