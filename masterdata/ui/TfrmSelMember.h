#pragma once

#include "widgets/ModalBase.h"

#include <QString>

class CodeTree;
class DbGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class RecordSet;

// Chooses a member: from the members of a type chosen in the tree (the root lists
// every member), or from those whose card number, name or phone contains the
// search text. Members of every state are listed. Setting edt's text searches at
// once, as typing does.
class TfrmSelMember : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelMember(QWidget* parent = nullptr);

    QLineEdit* edt = nullptr;
    CodeTree* tv = nullptr;
    DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The list shown in grid.
    RecordSet* qry = nullptr;

    // Results.
    QString MemberCode;
    QString MemberName;
    QString TypeNo;
    QString TypeName;
    double Score = 0;  // the member's points, qcscore + hjscore

public Q_SLOTS:
    void btnOkClick();
    void done(int r) override;

private:
    void tvChange();
    void edtChange(const QString& text);
    void FormKeyDown(QKeyEvent* e);
};
