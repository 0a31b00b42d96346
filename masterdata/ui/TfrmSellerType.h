#pragma once

#include "widgets/ModalBase.h"

class CategoryEditor;
class Connection;
class QToolButton;

// The dialog of the supplier categories; the supplier page opens it with its
// button "类别设置" and rebuilds its own tree afterwards.
class TfrmSellerType : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSellerType(QWidget* parent = nullptr);
    TfrmSellerType(Connection& conn, QWidget* parent = nullptr);

    CategoryEditor* editor = nullptr;
    QToolButton* btnClose = nullptr;
};
