/*
 * Lets the user find a goods item by category tree, brand list or search text, all three filling
 * the same grid over qry; OK or a double click returns the current row's code and name. The trees
 * are filled last, after each has been hooked to its listing query.
 */
#include "TfrmSelGoods.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QHBoxLayout>

TfrmSelGoods::TfrmSelGoods(QWidget* parent)
    : ListPickerBase(parent, QStringLiteral("输入编码、名称、款号、简码或条码"))
{
    setObjectName(QStringLiteral("frmSelGoods"));
    setWindowTitle(QStringLiteral("选择商品"));

    PageControl1 = makeTypeBrandTabs(this, tvType, tvBrand);
    grid = makePickerGrid(this, qry);
    // Every column in view: codes whole, the texts give way.
    QList<int> texts;
    auto text = [&](const char* field, const char* title, int weight) {
        texts << grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), weight).index();
    };
    // One width shared by the unit and search code columns, both of which have four-character
    // titles.
    const int title4 = fitWidth(grid, QStringLiteral("计量单位"));
    // fitWidth sizes a column to its sample text, so values up to that length show whole.
    grid->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"),
                    fitWidth(grid, QStringLiteral("K00000-00-XL")));
    text("spname", "商品名称", 140);
    grid->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"),
                    fitWidth(grid, QStringLiteral("K00000-000")));
    grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"),
                    fitWidth(grid, QStringLiteral("藏青色")));
    grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"),
                    fitWidth(grid, QStringLiteral("特大号")));
    grid->addColumn(QStringLiteral("spdw"), QStringLiteral("计量单位"), title4);
    grid->addColumn(QStringLiteral("hlpcode"), QStringLiteral("拼音简码"), title4);
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"),
                    fitWidth(grid, QStringLiteral("6900000000000")));
    text("typename", "商品类别", 60);
    text("brandname", "品牌", 60);
    text("mm", "备注", 60);
    grid->setFillColumns(texts, 30);

    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1);
    middle->addWidget(grid, 1);
    // F2 and F3 focus the type and brand trees, each given with PageControl1 as its tab widget; F4
    // focuses the grid.
    layOut(middle,
           {{Qt::Key_F2, tvType, PageControl1}, {Qt::Key_F3, tvBrand, PageControl1}, {Qt::Key_F4, grid}});
    chooseOnDoubleClick();
    resize(1010, 540);

    // Choosing a node lists its goods through that tree's query; typing in edt runs the search.
    listByNode(tvType, PickerQueries::goodsByType);
    listByNode(tvBrand, PickerQueries::goodsByBrand);
    searchAsTyped(PickerQueries::goodsSearch);
    buildCategoryTree(tvType, CategoryKind::Goods);
    tvBrand->buildFlat(PickerQueries::brandRows(dmMain->conn));
}

void TfrmSelGoods::btnOkClick()
{
    // Without a current row OK does nothing.
    if (!hasCurrentRow()) {
        return;
    }
    SpNo = qry->asString(QStringLiteral("spno"));
    SpName = qry->asString(QStringLiteral("spname"));
    accept();
}
