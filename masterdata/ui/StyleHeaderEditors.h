#pragma once

#include "masterdata/GoodsStyle.h"

#include <QString>

class PickEdit;
class QComboBox;
class QLineEdit;

// The editors of a style's descriptive columns (the same columns go to every
// goods row of a style): read into a header, shown from one, cleared, and the
// prices held to the limits of money.
struct StyleHeaderEditors {
    QLineEdit* name;
    QLineEdit* spdw;
    QLineEdit* hlpcode;
    PickEdit* type;
    PickEdit* brand;
    QComboBox* season;
    QLineEdit* markprice;
    QLineEdit* inprice;
    QLineEdit* lsprice;
    QLineEdit* vipprice;
    QLineEdit* score;
    QString lspriceTitle;  // how the form names the retail price

    // Everything but the style number; an empty number editor reads 0.
    void read(GoodsStyleHeader& h) const;
    void show(const GoodsStyleHeader& h, const QString& typeName, const QString& brandName) const;
    // Texts emptied, the first season (none) chosen, the numbers 0.
    void clear() const;
    // The first price outside the limits is refused (message, focus): true.
    bool refusedByLimits() const;
};
