#pragma once

#include "core/Db.h"

#include <QHash>
#include <QString>

#include <memory>

// The stock on hand of a bala row under the alias, as an SQL expression (empty
// columns and a missing row count 0).
QString StockQtySql(const QString& alias);

// What a document line shows and takes of its goods item: the texts the grid
// shows, the prices the line is priced from, and the stock on hand.
struct LineGoods {
    bool found = false;  // the goods row exists
    QString spname;
    QString spmodal;
    QString spdw;
    QString colorname;
    QString sizename;
    double inprice = 0;
    double lsprice = 0;
    double vipprice = 0;
    double xsprice = 0;
    double score = 0;
    double kc = 0;  // stock on hand in bala (0 without a row)
};

// The statement reading LineGoods for the goods rows the where clause picks
// (goods g, colours c, sizes s, bala b), one row per goods item.
QString lineGoodsSql(const QString& where);
// The current row of such a statement.
LineGoods lineGoodsOf(const Query& q);

// What the lines of a document show of their goods items, by goods code (codes
// compare without letter case): kept, so nothing is queried when a grid
// repaints.
using ShownGoods = QHash<QString, LineGoods>;
QString shownGoodsKey(const QString& spno);
// What the lines show of the item; an empty one (not found) when never read.
const LineGoods& shownGoodsOf(const ShownGoods& shown, const QString& spno);

// Reads one goods item by its code each time a line takes the code, so that a
// price changed or a goods item deleted meanwhile (at another workstation, in
// the goods dialog) is what the next line sees: one keyed statement, prepared
// once. The receipt, the count and the sale screen read their lines' goods
// this way.
class LineGoodsReader {
public:
    explicit LineGoodsReader(Connection& conn);
    ~LineGoodsReader();

    // The goods item as it stands now; found is false when it is gone (the
    // stock on hand is still read).
    LineGoods read(const QString& spno);
    // Whether the goods row exists now: one key look-up.
    bool exists(const QString& spno);

    // Reads the item for a line that takes it, into what the lines show: its
    // stock, whether it exists and (while it does) its prices as they stand
    // now; the texts stay as the document first showed them, so every line of
    // an item shows the same. An item never shown before is taken whole.
    const LineGoods& readInto(ShownGoods& shown, const QString& spno);

private:
    Connection* m_conn;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<Query> m_exists;
};
