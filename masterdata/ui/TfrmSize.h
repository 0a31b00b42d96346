#pragma once

#include "TfrmCodeNameList.h"

#include "masterdata/SizeGroups.h"

#include <memory>

class QPushButton;
class QTabWidget;

// "尺码设置": the sizes edited in place on the first page; the size groups on
// the second, shown with the sizes' names and composed through the size list
// with tick boxes.
class TfrmSize : public TfrmCodeNameList {
    Q_OBJECT
public:
    explicit TfrmSize(QWidget* parent = nullptr);

    QTabWidget* tabs = nullptr;
    // The group page's controls: null until that page is first shown.
    DbGrid* grid2 = nullptr;
    QPushButton* btnAppend2 = nullptr;
    QPushButton* btnMdy2 = nullptr;
    QPushButton* btnDel2 = nullptr;
    QPushButton* btnClose2 = nullptr;
    // The groups as shown: size codes replaced by names.
    RecordSet* tmp = nullptr;

private:
    void buildGroupPage();

    QWidget* m_page2 = nullptr;
    std::unique_ptr<SizeGroupCopy> m_groups;

public:

    void RefreshGroups();
    void AddGroup();
    void AdjustGroup();
    void DeleteGroup();
};
