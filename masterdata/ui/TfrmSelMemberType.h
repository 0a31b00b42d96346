#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a member type from the list of member types.
class TfrmSelMemberType : public TreePickerBase {
    Q_OBJECT
public:
    explicit TfrmSelMemberType(QWidget* parent = nullptr);

    // Results.
    QString TypeNo;
    QString TypeName;

public Q_SLOTS:
    void btnOkClick() override;
};
