#pragma once

#include "widgets/InBase.h"

class CategoryEditor;
class Connection;

// The page of the goods categories (with the size group each is linked to).
class TfrmGoodsType : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGoodsType(QWidget* parent = nullptr);
    TfrmGoodsType(Connection& conn, QWidget* parent = nullptr);

    CategoryEditor* editor = nullptr;
};
