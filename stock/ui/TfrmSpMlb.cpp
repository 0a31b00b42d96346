/*
 * The operating profit page, built on CostReportPage. It lists quantity sold, cost, sales, margin
 * and margin rate per goods item, with footer sums on all of these but the rate. btnQueryClick
 * keeps the grid still while buildSpMlb fills `tmp` from filter().
 */
#include "TfrmSpMlb.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "stock/MarginReport.h"

TfrmSpMlb::TfrmSpMlb(QWidget* parent)
    : CostReportPage(parent, QStringLiteral("经营利润分析"), QStringLiteral("SpMlb"), QStringLiteral("经营利润汇总表"))
{
    setObjectName(QStringLiteral("TfrmSpMlb"));
    const QString k000 = QStringLiteral("0.00");
    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 130);
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 70, {}, FooterKind::Text, QStringLiteral("合计："));
    addColumn(QStringLiteral("sl"), QStringLiteral("销售数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("cbje"), QStringLiteral("成本金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("xsje"), QStringLiteral("销售金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("mlje"), QStringLiteral("毛利金额"), 100, k000, FooterKind::Sum);
    // The rate has no footer sum: rows at 10% and 30% would add up to 40%, which is not the margin
    // rate of the total.
    addColumn(QStringLiteral("mlv"), QStringLiteral("毛利率(%)"), 80, k000);
    // Runs after all columns exist, so each title is centred; a column added later would keep its
    // default alignment.
    for (int i = 0; i < grid->columnCount(); ++i) {
        grid->column(i).setTitleAlignment(Qt::AlignCenter);
    }
    finishControls();
}

void TfrmSpMlb::btnQueryClick()
{
    // The grid follows `tmp` again when the guard is destroyed, whether buildSpMlb returns or
    // throws.
    GridSuspend suspend(grid);
    buildSpMlb(dmMain->conn, *tmp, filter());
}
