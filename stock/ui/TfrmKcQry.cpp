/*
 * A stock quantity page whose rows come from a query on the connection, not from a set built in
 * memory. The constructor adds pickers for category, brand and goods item, then the columns.
 * btnQueryClick closes qryM and has setKcQry set the query from the three pickers. It then reopens
 * qryM, so the grid shows the new result.
 */
#include "TfrmKcQry.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "masterdata/ui/PickFields.h"
#include "stock/StockQuery.h"
#include "widgets/GridPrinter.h"
#include "widgets/PickEdit.h"

TfrmKcQry::TfrmKcQry(QWidget* parent)
    : ReportPage(parent, QStringLiteral("KcQry"), QStringLiteral("库存列表"), QStringLiteral("库存数量汇总表"))
{
    setObjectName(QStringLiteral("TfrmKcQry"));
    setWindowTitle(QStringLiteral("库存数量查询"));
    // Unlike the cost reports' `tmp`, this set runs on dmMain->conn and is refilled by opening it
    // again.
    qryM = new RecordSet(&dmMain->conn, this);
    qryM->setObjectName(QStringLiteral("qryM"));
    grid->setDataSet(qryM);
    // Stock has no period: the balance holds every document ever posted.
    prt->textBefore.clear();

    edtType = makePickField(this, QStringLiteral("edtType"), PickKind::GoodsType);
    addFilter(QStringLiteral("类别"), edtType);
    edtBrand = makePickField(this, QStringLiteral("edtBrand"), PickKind::Brand);
    addFilter(QStringLiteral("品牌"), edtBrand);
    edtSp = makePickField(this, QStringLiteral("edtSp"), PickKind::Goods);
    addFilter(QStringLiteral("商品"), edtSp);

    // Columns are bound by field name, so each name must match a column that setKcQry's query
    // returns.
    addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 130);
    addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    addColumn(QStringLiteral("spdw"), QStringLiteral("商品单位"), 60);
    addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 80);
    addColumn(QStringLiteral("qcsl"), QStringLiteral("期初数量"), 70);
    addColumn(QStringLiteral("grsl"), QStringLiteral("进货数量"), 70);
    addColumn(QStringLiteral("pdsl"), QStringLiteral("盘点数量"), 70);
    addColumn(QStringLiteral("lssl"), QStringLiteral("销售数量"), 70);
    addColumn(QStringLiteral("qmsl"), QStringLiteral("库存数量"), 70);
    // Called once, after every filter and column has been added.
    finishControls();
}

void TfrmKcQry::btnQueryClick()
{
    // The set is closed before setKcQry changes its query, and opened again afterwards so the new
    // query runs.
    qryM->close();
    setKcQry(*qryM, pickFilter(edtType), pickFilter(edtBrand), pickFilter(edtSp));
    qryM->open();
}
