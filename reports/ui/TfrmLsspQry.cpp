/*
 * Sold-lines page: the bill number, category, goods and brand pickers join the period in a
 * RetailFilter. setLsspQry then fills qryM with one row per sold line of the period's retail
 * bills, with the goods details and category name.
 */
#include "TfrmLsspQry.h"

#include "core/Clock.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "widgets/PickEdit.h"

#include <QLineEdit>

TfrmLsspQry::TfrmLsspQry(QWidget* parent)
    : RetailReportPage(parent, QStringLiteral("商品销售明细表"), QStringLiteral("LsspQry"),
                       QStringLiteral("单据列表"), QStringLiteral("商品零售明细表"), Clock::today())
{
    setObjectName(QStringLiteral("TfrmLsspQry"));
    edtDjno = new QLineEdit(this);
    edtDjno->setObjectName(QStringLiteral("edtDjno"));
    addFilter(QStringLiteral("单号"), edtDjno);
    edtType = makePickField(this, QStringLiteral("edtType"), PickKind::GoodsType);
    addFilter(QStringLiteral("类别"), edtType);
    edtSp = makePickField(this, QStringLiteral("edtSp"), PickKind::Goods);
    addFilter(QStringLiteral("商品"), edtSp);
    edtBrand = makePickField(this, QStringLiteral("edtBrand"), PickKind::Brand);
    addFilter(QStringLiteral("品牌"), edtBrand);

    // Two-decimal display for the price and amount columns; the discount column keeps its raw
    // value.
    const QString k000 = QStringLiteral("0.00");
    addColumn(QStringLiteral("djdate"), QStringLiteral("单据时间"), 170);
    addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), 110);
    addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 70);
    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 120);
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 60);
    // The category column carries the footer label, left of the summed quantity and amount.
    addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 80, {}, FooterKind::Text,
              QStringLiteral("合计："));
    addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, {}, FooterKind::Sum);
    addColumn(QStringLiteral("price1"), QStringLiteral("原价"), 80, k000);
    addColumn(QStringLiteral("zkd"), QStringLiteral("折扣"), 50);
    addColumn(QStringLiteral("price"), QStringLiteral("单价"), 80, k000);
    addColumn(QStringLiteral("je"), QStringLiteral("金额"), 100, k000, FooterKind::Sum);
    addColumn(QStringLiteral("opertype"), QStringLiteral("销售类型"), 70);
    finishControls();
}

void TfrmLsspQry::btnQueryClick()
{
    RetailFilter f = periodFilter();
    // The category matches its own code and every code that starts with it. Goods and brand match
    // their codes exactly, and the bill number matches as typed.
    f.typeNo = pickFilter(edtType);
    f.brandNo = pickFilter(edtBrand);
    f.spNo = pickFilter(edtSp);
    f.djno = edtDjno->text();
    // Empty pickers and an empty bill number add no condition, so with nothing entered every sold
    // line of the period is listed.
    setLsspQry(*qryM, f);
    qryM->open();
}
