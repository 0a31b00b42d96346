#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a colour from the colours whose code or name contains the search text
// (every colour while it is empty). The list is filled when the picker is shown
// and again whenever edt's text changes, also when a caller sets it.
class TfrmSelColor : public ListPickerBase<QDialog> {
    Q_OBJECT
public:
    explicit TfrmSelColor(QWidget* parent = nullptr);

    // Results.
    QString ColorNo;
    QString ColorName;

public Q_SLOTS:
    void btnOkClick() override;
};
