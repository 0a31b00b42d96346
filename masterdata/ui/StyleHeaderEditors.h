#pragma once

#include "core/NumberLimits.h"
#include "masterdata/GoodsStyle.h"

#include <QString>

#include <vector>

class PickEdit;
class QComboBox;
class QLineEdit;

// The editors of a style's descriptive columns (the same columns go to every
// goods row of a style): read into a header, shown from one, cleared, and the
// numbers held to their limits (the purchase price is a unit price with four
// decimals, the points take four decimals too, the other prices are money).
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
    // Makes the five number editors number boxes of their kinds.
    void setNumberInputs() const;
    // The first number that cannot be read or is outside its limits is refused
    // (message naming it, focus): true.
    bool refusedByLimits() const;

private:
    struct Number {
        QLineEdit* edit;
        NumberKind kind;
        QString what;
    };
    std::vector<Number> numbers() const;
};
