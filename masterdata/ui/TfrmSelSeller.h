#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a supplier: from the suppliers of a category chosen in the tree, or
// from those whose code, name or search code contains the search text. Setting
// edt's text searches at once, as typing does.
class TfrmSelSeller : public ListPickerBase<TfrmModalBase> {
    Q_OBJECT
public:
    explicit TfrmSelSeller(QWidget* parent = nullptr);

    CodeTree* tv = nullptr;

    // Results.
    QString SellerNo;
    QString SellerName;

public Q_SLOTS:
    void btnOkClick() override;
};
