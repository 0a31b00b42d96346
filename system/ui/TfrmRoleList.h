#pragma once

#include "system/Rights.h"
#include "widgets/InBase.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

// The rights page: which navigation items and function buttons an operator may
// use. Operator "001" needs no rights and is not listed. "保存" writes only the
// items whose tick differs from what the database holds.
class TfrmRoleList : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmRoleList(QWidget* parent = nullptr);

    QComboBox* cboName = nullptr;  // item data: the operator's code
    QPushButton* btnSelect = nullptr;
    QPushButton* btnEmpty = nullptr;
    QPushButton* btnSave = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QListWidget* list = nullptr;
    QListWidget* list2 = nullptr;

    // Parallel to list and list2: each item and its stored state.
    QList<RightItem> FMenus;
    QList<RightItem> FFuncs;

    // The code of the operator chosen; "" when none.
    QString currentOperNo() const;

public Q_SLOTS:
    void LoadRights();
    void btnSelectClick();
    void btnEmptyClick();
    void btnSaveClick();

private:
    void tickAll(bool on);
};
