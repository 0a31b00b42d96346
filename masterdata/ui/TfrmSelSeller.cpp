#include "TfrmSelSeller.h"

#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>

TfrmSelSeller::TfrmSelSeller(QWidget* parent) : ListPickerBase(parent, QStringLiteral("输入编码、姓名或简码"))
{
    setObjectName(QStringLiteral("frmSelSeller"));
    setWindowTitle(QStringLiteral("选择厂商"));

    tv = new CodeTree;
    tv->setObjectName(QStringLiteral("tv"));
    QGroupBox* typeBox = makeGroupBox(this, QStringLiteral("厂商类别(F2)"), tv);
    typeBox->setFixedWidth(210);

    grid = makePickerGrid(this, qry);
    grid->addColumn(QStringLiteral("sellerno"), QStringLiteral("厂商编码"), 80);
    grid->addColumn(QStringLiteral("sellername"), QStringLiteral("厂商名称"), 160);
    grid->addColumn(QStringLiteral("hlpcode"), QStringLiteral("拼音简码"), 70);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("厂商类别"), 90);
    grid->addColumn(QStringLiteral("qcje"), QStringLiteral("期初预付"), 80)
        .setDisplayFormat(QStringLiteral("0.00"));
    grid->addColumn(QStringLiteral("addr"), QStringLiteral("地址"), 160);
    grid->addColumn(QStringLiteral("phone"), QStringLiteral("电话"), 100);
    grid->addColumn(QStringLiteral("psn"), QStringLiteral("联系人"), 70);
    grid->addColumn(QStringLiteral("postno"), QStringLiteral("邮编"), 60);
    grid->addColumn(QStringLiteral("bank"), QStringLiteral("开户行"), 120);
    grid->addColumn(QStringLiteral("accno"), QStringLiteral("帐号"), 120);
    grid->addColumn(QStringLiteral("taxno"), QStringLiteral("税号"), 120);
    grid->addColumn(QStringLiteral("mm"), QStringLiteral("备注"), 120);

    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox);
    middle->addWidget(makeGroupBox(this, QStringLiteral("厂商列表(F3)"), grid), 1);
    layOut(middle, {{Qt::Key_F2, tv}, {Qt::Key_F3, grid}});
    chooseOnDoubleClick();
    resize(860, 520);

    listByNode(tv, PickerQueries::sellerByType);
    searchAsTyped(PickerQueries::sellerSearch);
    buildCategoryTree(tv, CategoryKind::Seller);
}

void TfrmSelSeller::btnOkClick()
{
    if (!hasCurrentRow()) {
        return;
    }
    SellerNo = qry->asString(QStringLiteral("sellerno"));
    SellerName = qry->asString(QStringLiteral("sellername"));
    accept();
}
