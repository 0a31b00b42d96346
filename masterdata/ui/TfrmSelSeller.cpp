/*
 * Builds the supplier picker: a category tree beside a grid of suppliers, reached with F2 and F3,
 * plus the search box the base supplies. Choosing a tree node lists that category's suppliers, and
 * typing lists the suppliers that match the text; both lists come from queries handed to the base.
 * A double click or OK closes the picker with the current row's code and name in SellerNo and
 * SellerName.
 */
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
    typeBox->setFixedWidth(160);

    grid = makePickerGrid(this, qry);
    // Every column in view: codes and numbers whole, the texts give way.
    QList<int> texts;
    // Adds a weighted text column and records its index, so texts holds exactly the columns that
    // setFillColumns below may shrink or grow. The code and number columns are instead sized to
    // fit a sample text.
    auto text = [&](const char* field, const char* title, int weight) {
        texts << grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), weight).index();
    };
    grid->addColumn(QStringLiteral("sellerno"), QStringLiteral("厂商编码"),
                    fitWidth(grid, QStringLiteral("厂商编码")));
    text("sellername", "厂商名称", 160);
    text("hlpcode", "拼音简码", 60);
    text("typename", "厂商类别", 60);
    grid->addColumn(QStringLiteral("qcje"), QStringLiteral("期初预付"),
                    fitWidth(grid, QStringLiteral("9999999.99")))
        .setDisplayFormat(QStringLiteral("0.00"));
    text("addr", "地址", 80);
    grid->addColumn(QStringLiteral("phone"), QStringLiteral("电话"),
                    fitWidth(grid, QStringLiteral("000-00000000")));
    text("psn", "联系人", 50);
    grid->addColumn(QStringLiteral("postno"), QStringLiteral("邮编"),
                    fitWidth(grid, QStringLiteral("000000")));
    text("bank", "开户行", 60);
    text("accno", "帐号", 60);
    text("taxno", "税号", 60);
    text("mm", "备注", 60);
    grid->setFillColumns(texts, 30);

    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox);
    middle->addWidget(makeGroupBox(this, QStringLiteral("厂商列表(F3)"), grid), 1);
    layOut(middle, {{Qt::Key_F2, tv}, {Qt::Key_F3, grid}});
    chooseOnDoubleClick();
    resize(1010, 520);

    listByNode(tv, PickerQueries::sellerByType);
    searchAsTyped(PickerQueries::sellerSearch);
    buildCategoryTree(tv, CategoryKind::Seller);
}

void TfrmSelSeller::btnOkClick()
{
    // With no current row, OK does nothing and the picker stays open.
    if (!hasCurrentRow()) {
        return;
    }
    SellerNo = qry->asString(QStringLiteral("sellerno"));
    SellerName = qry->asString(QStringLiteral("sellername"));
    accept();
}
