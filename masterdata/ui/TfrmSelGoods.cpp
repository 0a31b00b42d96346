#include "TfrmSelGoods.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QFontMetrics>
#include <QHBoxLayout>

TfrmSelGoods::TfrmSelGoods(QWidget* parent)
    : ListPickerBase(parent, QStringLiteral("输入编码、名称、款号、简码或条码"))
{
    setObjectName(QStringLiteral("frmSelGoods"));
    setWindowTitle(QStringLiteral("选择商品"));

    PageControl1 = makeTypeBrandTabs(this, tvType, tvBrand);
    grid = makePickerGrid(this, qry);
    // The columns that find an item, up to its barcode, are in view whole; the
    // rest follow to the right.
    const QFontMetrics fm(grid->font());
    const int title4 = fm.horizontalAdvance(QStringLiteral("计量单位")) + 10;
    grid->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 90);
    grid->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 140);
    grid->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 48);
    grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 48);
    grid->addColumn(QStringLiteral("spdw"), QStringLiteral("计量单位"), title4);
    grid->addColumn(QStringLiteral("hlpcode"), QStringLiteral("拼音简码"), title4);
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"),
                    fm.horizontalAdvance(QStringLiteral("6900000000000")) + 10);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 80);
    grid->addColumn(QStringLiteral("brandname"), QStringLiteral("品牌"), 80);
    grid->addColumn(QStringLiteral("mm"), QStringLiteral("备注"), 120);

    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1);
    middle->addWidget(grid, 1);
    layOut(middle,
           {{Qt::Key_F2, tvType, PageControl1}, {Qt::Key_F3, tvBrand, PageControl1}, {Qt::Key_F4, grid}});
    chooseOnDoubleClick();
    resize(1000, 540);

    listByNode(tvType, PickerQueries::goodsByType);
    listByNode(tvBrand, PickerQueries::goodsByBrand);
    searchAsTyped(PickerQueries::goodsSearch);
    buildCategoryTree(tvType, CategoryKind::Goods);
    tvBrand->buildFlat(PickerQueries::brandRows(dmMain->conn));
}

void TfrmSelGoods::btnOkClick()
{
    if (!hasCurrentRow()) {
        return;
    }
    SpNo = qry->asString(QStringLiteral("spno"));
    SpName = qry->asString(QStringLiteral("spname"));
    accept();
}
