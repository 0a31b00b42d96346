#pragma once

#include "core/Db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Goods, opening balances and documents for the cost and stock balance tests,
// written straight into the tables.
class StockDocs {
public:
    struct Line {
        QString spno;
        QVariant sl;
        QVariant je = {};
        QVariant cbje = {};
        QVariant inprice = {};
        QVariant zkd = {};
        QVariant pccode = {};
        QVariant outsl = {};
    };

    StockDocs() = default;
    explicit StockDocs(Connection& conn) : m_conn(&conn) {}
    // For fixtures whose connection opens after construction.
    void attach(Connection& conn) { m_conn = &conn; }

    void goods(const QString& spno) const;
    // A bala row with the opening quantity and value (and batch code).
    void opening(const QString& spno, const QVariant& qcsl, const QVariant& qcje,
                 const QVariant& pccode = {}) const;
    // A current document (djm/djd) dated "yyyy-MM-dd[ HH:mm:ss]"; returns its pid
    // (one past the largest in djm, djm2 and djm3). Lines are numbered from 1.
    int doc(const QString& djtype, const QString& date, const std::vector<Line>& lines) const;
    // The same into the voided (djm2/djd2) or held (djm3/djd3) tables.
    int docIn(const QString& suffix, const QString& djtype, const QString& date,
              const std::vector<Line>& lines) const;

    // A column of one line, one goods row or one bala row (invalid without a row).
    QVariant line(int pid, int xh, const QString& column) const;
    QVariant goodsValue(const QString& spno, const QString& column) const;
    QVariant balaValue(const QString& spno, const QString& column) const;
    double cbje(int pid, int xh = 1) const { return line(pid, xh, QStringLiteral("cbje")).toDouble(); }

    // Every row of a table as text, in key order, to compare before and after.
    QStringList snapshot(const QString& table) const;
    int count(const QString& table) const;

private:
    Connection* m_conn = nullptr;
};
