#pragma once

#include "masterdata/GoodsList.h"
#include "widgets/InBase.h"

#include <memory>

class CodeTree;
class Connection;
class DbGrid;
class ListEdit;
class QPushButton;
class QShowEvent;

// The goods page: the category tree beside the goods of the selected category
// and all below it, a style's rows drawn as one style cell. Adding and changing
// go through the style dialog a whole style at a time; deleting removes one row.
class TfrmGoods : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget* parent = nullptr);
    TfrmGoods(Connection& conn, QWidget* parent = nullptr);
    ~TfrmGoods() override;

    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnDel = nullptr;
    CodeTree* tv = nullptr;
    DbGrid* grid = nullptr;

    GoodsList list;

    bool CanClose() override;

public Q_SLOTS:
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void tvChange();
    QString selectedCode() const;
    // Reads the list again and returns to the goods code, style or position.
    void refresh();

    std::unique_ptr<ListEdit> m_edit;
    bool m_shown = false;
};
