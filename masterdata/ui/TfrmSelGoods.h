#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a goods item (one stock-keeping unit): from the goods of a category or
// a brand chosen on the tabs, or from those whose code, name, style number,
// search code or barcode contains the search text. Setting edt's text searches
// at once, as typing does.
class TfrmSelGoods : public ListPickerBase<TfrmModalBase> {
    Q_OBJECT
public:
    explicit TfrmSelGoods(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    CodeTree* tvType = nullptr;
    CodeTree* tvBrand = nullptr;

    // Results.
    QString SpNo;
    QString SpName;

public Q_SLOTS:
    void btnOkClick() override;
};
