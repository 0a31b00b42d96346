/*
 * Lets the user find a style by category tree, brand list or search text, all filling one grid of
 * style number, name, category and brand; OK or a double click returns only the style number. The
 * trees are filled last, after each has been hooked to its listing query.
 */
#include "TfrmSelModal.h"

#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QHBoxLayout>

TfrmSelModal::TfrmSelModal(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入商品名称或款号"))
{
    setObjectName(QStringLiteral("frmSelModal"));
    setWindowTitle(QStringLiteral("选择商品"));

    PageControl1 = makeTypeBrandTabs(this, tvType, tvBrand);
    grid = makePickerGrid(this, qry);
    // Every column in view: the style number whole, the texts give way.
    QList<int> texts;
    grid->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"),
                    fitWidth(grid, QStringLiteral("K00000-000")));
    // The three text columns share the space the style number leaves.
    texts << grid->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 200).index();
    texts << grid->addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 120).index();
    texts << grid->addColumn(QStringLiteral("brandname"), QStringLiteral("品牌"), 120).index();
    grid->setFillColumns(texts, 30);
    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1);
    middle->addWidget(grid, 1);
    // F2 and F3 focus the type and brand trees, F4 the grid.
    layOut(middle,
           {{Qt::Key_F2, tvType, PageControl1}, {Qt::Key_F3, tvBrand, PageControl1}, {Qt::Key_F4, grid}});
    chooseOnDoubleClick();
    resize(820, 520);

    listByNode(tvType, PickerQueries::modalByType);
    listByNode(tvBrand, PickerQueries::modalByBrand);
    searchAsTyped(PickerQueries::modalSearch);
    buildCategoryTree(tvType, CategoryKind::Goods);
    tvBrand->buildFlat(PickerQueries::brandRows(dmMain->conn));
}

void TfrmSelModal::btnOkClick()
{
    // Without a current row OK does nothing.
    if (!hasCurrentRow()) {
        return;
    }
    SpModal = qry->asString(QStringLiteral("spmodal"));
    accept();
}
