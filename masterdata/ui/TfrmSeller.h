#pragma once

#include "widgets/InBase.h"

#include <QHash>

#include <memory>

class CodeTree;
class DbGrid;
class ListEdit;
class QPushButton;
class RecordSet;

// "厂商档案": the supplier categories as a tree, the suppliers of the selected
// category and everything below it in a list; adding and changing through the
// supplier dialog, deleting here.
class TfrmSeller : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmSeller(QWidget* parent = nullptr);
    ~TfrmSeller() override;

    QPushButton* btnType = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnDel = nullptr;
    CodeTree* tv = nullptr;
    DbGrid* grid = nullptr;
    RecordSet* ADOQuery1 = nullptr;

    void BuildTypeTree();
    void btnTypeClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    bool CanClose() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void tvChange();

    std::unique_ptr<ListEdit> m_list;
    QHash<QString, QString> m_typeNames;
};
