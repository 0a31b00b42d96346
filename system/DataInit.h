#pragma once

// Starting the books afresh: every document, the stock balances, the cost
// periods and the numbering go; the master data only by choice.

#include <QStringList>

class Connection;

// The optional parts; the documents are always deleted.
struct InitChoice {
    bool brands = false;     // "品牌信息"
    bool sellers = false;    // "厂商档案"
    bool colors = false;     // "颜色"
    bool sizes = false;      // "尺码"
    bool goods = false;      // "商品目录"
    bool members = false;    // "会员信息"
    bool operators = false;  // "操作员信息"
};

// The statements, in the order they run.
QStringList InitStatements(const InitChoice& choice);

// Runs them in one transaction: all or nothing. A failure throws (DbError).
void InitialiseData(Connection& conn, const InitChoice& choice);
