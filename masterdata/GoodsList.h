#pragma once

// The goods of a category and all categories below it, one row per goods item in
// style and code order, with the names of their category, brand, colour and size,
// and the two drawing flags that let a list show a style's rows as one cell.

#include "core/Db.h"
#include "core/RecordSet.h"
#include "masterdata/PickerQueries.h"

#include <QHash>
#include <QString>

#include <memory>

// The statement of the list: goods whose typeno starts with the code as typed
// (every goods item with a category for the root's empty code).
ListQuery goodsOfCategory(const QString& typeno);

// fontflag 1: the row has the style of the row above it (its style is not
// drawn); lineflag 1: it has the style of the row below it (no line between).
struct StyleFlags {
    QVector<int> fontflag;
    QVector<int> lineflag;
};
// Styles compared as exact texts, in the order of the rows.
StyleFlags ComputeStyleFlags(const RecordSet& rows);

class GoodsList {
public:
    explicit GoodsList(Connection& conn);
    ~GoodsList();

    Connection& connection() const { return m_conn; }

    // The goods query, with the calculated _typename, _brandname, _colorname and
    // _sizename (exact code match, else empty).
    RecordSet qry;

    // Lists a category: the category and brand names are read again, colours and
    // sizes once; the flags are brought up to date. Returns how many rows'
    // flags were written.
    int open(const QString& typeno);
    void close();

    // Computes the flags of every row and stores those that differ from what
    // the database holds (Null differs from 0), in one transaction. Returns how
    // many rows were written.
    int UpdateStyleFlags();

    // After the rows were read again: the row with that goods code, else the
    // first row of that style, else the same position (kept in range).
    void returnTo(const QString& spno, const QString& spmodal, int position);

private:
    Connection& m_conn;
    QHash<QString, QString> m_types;
    QHash<QString, QString> m_brands;
    QHash<QString, QString> m_colors;
    QHash<QString, QString> m_sizes;
    bool m_colorsRead = false;
    // The category listed (its condition also bounds the flag writes).
    QString m_typeno;
    struct FlagWork;
    std::unique_ptr<FlagWork> m_flagWork;
};
