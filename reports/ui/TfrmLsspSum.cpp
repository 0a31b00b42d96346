/*
 * Builds the goods sales summary page: the constructor adds category and brand pick filters and
 * the result columns, with the period starting by default on the first day of the current month.
 * The query slot gathers the period and both picks into one filter, has setLsspSum prepare qryM
 * from it, then opens qryM.
 */
#include "TfrmLsspSum.h"

#include "core/Clock.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "widgets/PickEdit.h"

TfrmLsspSum::TfrmLsspSum(QWidget* parent)
    : RetailReportPage(parent, QStringLiteral("商品销售汇总表"), QStringLiteral("LsspSum"),
                       QStringLiteral("单据列表"), QStringLiteral("商品零售汇总表"), firstDayOfMonth(Clock::today()))
{
    setObjectName(QStringLiteral("TfrmLsspSum"));
    edtType = makePickField(this, QStringLiteral("edtType"), PickKind::GoodsType);
    addFilter(QStringLiteral("类别"), edtType);
    edtBrand = makePickField(this, QStringLiteral("edtBrand"), PickKind::Brand);
    addFilter(QStringLiteral("品牌"), edtBrand);

    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 130);
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 90);
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 60);
    // The category column's footer carries the totals label, so the quantity and amount sums
    // beside it read as totals.
    addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 90, {}, FooterKind::Text,
              QStringLiteral("合计："));
    addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70, {}, FooterKind::Sum);
    addColumn(QStringLiteral("je"), QStringLiteral("金额"), 110, QStringLiteral("0.00"), FooterKind::Sum);
    finishControls();
}

void TfrmLsspSum::btnQueryClick()
{
    RetailFilter f = periodFilter();
    f.typeNo = pickFilter(edtType);
    f.brandNo = pickFilter(edtBrand);
    // The statement is set before opening, so each click reruns with the current filters.
    setLsspSum(*qryM, f);
    qryM->open();
}
