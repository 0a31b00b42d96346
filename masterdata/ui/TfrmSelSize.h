#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a size from the sizes whose code or name contains the search text
// (every size while it is empty), only those of SizeGroup when one is set. The
// list is filled when the picker is shown and again whenever edt's text changes,
// also when a caller sets it.
class TfrmSelSize : public ListPickerBase<QDialog> {
    Q_OBJECT
public:
    explicit TfrmSelSize(QWidget* parent = nullptr);

    // Input: the size group whose sizes are offered; 0 (or a group without sizes)
    // offers every size. Set it before the search text.
    int SizeGroup = 0;

    // Results.
    QString SizeNo;
    QString SizeName;

public Q_SLOTS:
    void btnOkClick() override;
};
