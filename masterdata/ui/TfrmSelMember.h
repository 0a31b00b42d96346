#pragma once

#include "PickerKit.h"

#include <QString>

// Chooses a member: from the members of a type chosen in the tree (the root lists
// every member), or from those whose card number, name or phone contains the
// search text. Members of every state are listed. Setting edt's text searches at
// once, as typing does.
class TfrmSelMember : public ListPickerBase<TfrmModalBase> {
    Q_OBJECT
public:
    explicit TfrmSelMember(QWidget* parent = nullptr);

    CodeTree* tv = nullptr;

    // Results.
    QString MemberCode;
    QString MemberName;
    QString TypeNo;
    QString TypeName;
    double Score = 0;  // the member's points, qcscore + hjscore

public Q_SLOTS:
    void btnOkClick() override;
};
