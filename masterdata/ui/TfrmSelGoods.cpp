#include "TfrmSelGoods.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSelGoods::TfrmSelGoods(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSelGoods"));
    setWindowTitle(QStringLiteral("选择商品"));
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入编码、名称、款号、简码或条码"), edt);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tvType = new CodeTree;
    tvType->setObjectName(QStringLiteral("tvType"));
    tvBrand = new CodeTree;
    tvBrand->setObjectName(QStringLiteral("tvBrand"));
    PageControl1->addTab(tvType, QStringLiteral("按类别(F2) "));
    PageControl1->addTab(tvBrand, QStringLiteral("按品牌(F3) "));
    PageControl1->setFixedWidth(220);

    grid = makePickerGrid(this, qry);
    grid->addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 110);
    grid->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 150);
    grid->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 90);
    grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 50);
    grid->addColumn(QStringLiteral("spdw"), QStringLiteral("计量单位"), 60);
    grid->addColumn(QStringLiteral("hlpcode"), QStringLiteral("拼音简码"), 70);
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"), 110);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 80);
    grid->addColumn(QStringLiteral("brandname"), QStringLiteral("品牌"), 80);
    grid->addColumn(QStringLiteral("mm"), QStringLiteral("备注"), 120);

    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1);
    middle->addWidget(grid, 1);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addLayout(middle, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(900, 540);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelGoods::btnOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelGoods::btnOkClick);
    connect(tvType, &QTreeWidget::itemSelectionChanged, this, &TfrmSelGoods::tvTypeChange);
    connect(tvBrand, &QTreeWidget::itemSelectionChanged, this, &TfrmSelGoods::tvBrandChange);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelGoods::edtChange);
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });

    Connection& conn = dmMain->conn;
    tvType->buildLevelTree(PickerQueries::categoryRows(conn, CategoryKind::Goods),
                           PickerQueries::categoryLevels(conn, CategoryKind::Goods),
                           QStringLiteral("全部类别"));
    ExpandNodeFully(tvType->rootNode());
    tvBrand->buildFlat(PickerQueries::brandRows(conn));
    PageControl1->setCurrentIndex(0);
    edt->setFocus();
}

void TfrmSelGoods::tvTypeChange()
{
    QTreeWidgetItem* node = tvType->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::goodsByType(CodeTree::nodeCode(node)));
    }
}

void TfrmSelGoods::tvBrandChange()
{
    QTreeWidgetItem* node = tvBrand->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::goodsByBrand(CodeTree::nodeCode(node)));
    }
}

void TfrmSelGoods::edtChange(const QString& text)
{
    if (text.isEmpty()) {
        qry->close();
        return;
    }
    openPickerList(qry, PickerQueries::goodsSearch(text));
}

void TfrmSelGoods::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOkClick();
            break;
        case Qt::Key_F1:
            edt->setFocus();
            break;
        case Qt::Key_F2:
            PageControl1->setCurrentIndex(0);
            tvType->setFocus();
            break;
        case Qt::Key_F3:
            PageControl1->setCurrentIndex(1);
            tvBrand->setFocus();
            break;
        case Qt::Key_F4:
            grid->setFocus();
            break;
        case Qt::Key_Up:
            stepPickerList(qry, grid, -1);
            break;
        case Qt::Key_Down:
            stepPickerList(qry, grid, 1);
            break;
        default:
            break;
    }
}

void TfrmSelGoods::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    SpNo = qry->asString(QStringLiteral("spno"));
    SpName = qry->asString(QStringLiteral("spname"));
    accept();
}

void TfrmSelGoods::done(int r)
{
    TfrmModalBase::done(r);
    qry->close();
}
