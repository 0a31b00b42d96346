/*
 * The stock cost analysis page, built on CostReportPage. It adds a progress bar to the filter row
 * and, for each stage of the period, a quantity column and an amount column, most with a footer
 * sum. btnQueryClick keeps the grid still while buildKcSumCb fills `tmp` from filter(). The
 * builder's progress reports go to the bar through the lambda.
 */
#include "TfrmKcSumCb.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"

#include <QProgressBar>

TfrmKcSumCb::TfrmKcSumCb(QWidget* parent)
    : CostReportPage(parent, QStringLiteral("库存成本分析"), QStringLiteral("KcSumCb"),
                     QStringLiteral("库存成本汇总表"))
{
    setObjectName(QStringLiteral("TfrmKcSumCb"));
    prg = new QProgressBar(this);
    prg->setObjectName(QStringLiteral("prg"));
    prg->setTextVisible(false);
    prg->setValue(0);
    addFilter(QStringLiteral("进度指示："), prg);

    // A two-decimal display format for the amount and price columns; quantity columns pass {} and
    // keep the grid's default.
    const QString k000 = QStringLiteral("0.00");
    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 120);
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 50);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 50);
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 60);
    // This column's footer carries the label of the totals row that the columns after it fill with
    // sums.
    addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 80, {}, FooterKind::Text,
              QStringLiteral("合计："));
    addColumn(QStringLiteral("qcsl"), QStringLiteral("期初|数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("qcje"), QStringLiteral("期初|成本金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("grsl"), QStringLiteral("进货|数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("grje"), QStringLiteral("进货|金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("pdsl"), QStringLiteral("盘点|数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("pdje"), QStringLiteral("盘点|金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("lssl"), QStringLiteral("销售|数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("lsje"), QStringLiteral("销售|成本金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("qmsl"), QStringLiteral("期末|数量"), 70, {}, FooterKind::Sum);
    // The unit price gets no footer sum: added over rows it would not be the price of the total.
    addColumn(QStringLiteral("qmprice"), QStringLiteral("期末|成本单价"), 90, k000);
    addColumn(QStringLiteral("qmje"), QStringLiteral("期末|成本金额"), 100, k000, FooterKind::Sum);
    finishControls();
}

void TfrmKcSumCb::btnQueryClick()
{
    // The destructor ends the update, so the grid follows `tmp` again even if buildKcSumCb throws.
    GridSuspend suspend(grid);
    buildKcSumCb(dmMain->conn, *tmp, filter(), [this](int pos, int max) {
        // An empty pass still ends full.
        prg->setMaximum(qMax(1, max));
        prg->setValue(pos >= max ? prg->maximum() : pos);
        // repaint() paints at once instead of queuing a paint as update() would, so the bar moves
        // while the build runs.
        if (prg->isVisible()) {
            prg->repaint();
        }
    });
}
