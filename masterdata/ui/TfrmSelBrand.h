#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a brand from the list of brands.
class TfrmSelBrand : public TreePickerBase {
    Q_OBJECT
public:
    explicit TfrmSelBrand(QWidget* parent = nullptr);

    // Results.
    QString BrandNo;
    QString BrandName;

public Q_SLOTS:
    void btnOkClick() override;
};
