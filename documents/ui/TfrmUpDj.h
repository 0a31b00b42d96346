#pragma once

#include "DjListDialog.h"
#include "documents/HeldBills.h"

class QPushButton;
class QSplitter;

// The held-bill list ("提取单据"): the held bills newest first with the lines of
// the current one. Retrieving closes with OK and the bill's id in FPid; deleting
// removes the held bill at once.
class TfrmUpDj : public DjListDialog {
    Q_OBJECT
public:
    explicit TfrmUpDj(QWidget* parent = nullptr);  // on the data module's connection
    explicit TfrmUpDj(Connection& conn, QWidget* parent = nullptr);

    QSplitter* splitter = nullptr;
    QPushButton* btnGet = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClose = nullptr;

    // The chosen held bill as listed, once closed with OK (its id is FPid too).
    HeldBillRef FRef;

public Q_SLOTS:
    void FormShow() override;
    void btnGetClick();
    void btnDelClick();

protected:
    bool formKey(QKeyEvent* ev) override;
};
