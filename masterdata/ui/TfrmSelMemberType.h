#pragma once

#include <QDialog>
#include <QString>

class CodeTree;
class QPushButton;

// Chooses a member type from the list of member types.
class TfrmSelMemberType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelMemberType(QWidget* parent = nullptr);

    CodeTree* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Results.
    QString TypeNo;
    QString TypeName;

public Q_SLOTS:
    void btnOkClick();
};
