#pragma once

// The pick fields of the report pages: an edit with a button that takes no
// typing; the button, or Enter while the field is empty, opens the picker, and
// OK keeps the chosen code and shows the name; Backspace or Delete empty the
// field and its code.

#include <QString>

class PickEdit;
class QWidget;

enum class PickKind {
    Member,     // TfrmSelMember
    GoodsType,  // TfrmSelGoodsType, parent categories allowed
    Goods,      // TfrmSelGoods
    Brand,      // TfrmSelBrand
    Seller,     // TfrmSelSeller
};

PickEdit* makePickField(QWidget* parent, const QString& objectName, PickKind kind);

// The code a filter uses: the chosen code while the field shows a text, else "".
QString pickFilter(const PickEdit* field);
