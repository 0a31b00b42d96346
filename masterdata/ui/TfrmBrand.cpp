/*
 * Makes the brand page from the shared code-and-name list editor over table brand, keyed by
 * brandno and named by brandname, with BrandInUse deciding deletes. The title, toolbar and grid
 * are stacked, and the grid takes the spare height.
 */
#include "TfrmBrand.h"

#include "core/DbProc.h"
#include "widgets/DbGrid.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmBrand::TfrmBrand(QWidget* parent)
    : TfrmCodeNameList(parent, QStringLiteral("品牌设置"),
                       {QStringLiteral("brand"), QStringLiteral("brandno"), QStringLiteral("brandname"),
                        QStringLiteral("品牌编码"), QStringLiteral("品牌名称"), &BrandInUse})
{
    setObjectName(QStringLiteral("frmBrand"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(makeTitlePanel(this, QStringLiteral("品牌设置")));
    lay->addWidget(makeToolBar(this));
    lay->addWidget(makeGrid(this, QStringLiteral("DBGridEh1")), 1);
    resize(460, 520);
}
