#include "TfrmSelModal.h"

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

TfrmSelModal::TfrmSelModal(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSelModal"));
    setWindowTitle(QStringLiteral("选择商品"));
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入商品名称或款号"), edt);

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
    grid->addColumn(QStringLiteral("spmodal"), QStringLiteral("款号"), 120);
    grid->addColumn(QStringLiteral("spname"), QStringLiteral("商品名称"), 200);
    grid->addColumn(QStringLiteral("typename"), QStringLiteral("商品类别"), 120);
    grid->addColumn(QStringLiteral("brandname"), QStringLiteral("品牌"), 120);

    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1);
    middle->addWidget(grid, 1);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addLayout(middle, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(820, 520);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelModal::btnOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelModal::btnOkClick);
    connect(tvType, &QTreeWidget::itemSelectionChanged, this, &TfrmSelModal::tvTypeChange);
    connect(tvBrand, &QTreeWidget::itemSelectionChanged, this, &TfrmSelModal::tvBrandChange);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelModal::edtChange);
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

void TfrmSelModal::tvTypeChange()
{
    QTreeWidgetItem* node = tvType->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::modalByType(CodeTree::nodeCode(node)));
    }
}

void TfrmSelModal::tvBrandChange()
{
    QTreeWidgetItem* node = tvBrand->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::modalByBrand(CodeTree::nodeCode(node)));
    }
}

void TfrmSelModal::edtChange(const QString& text)
{
    if (text.isEmpty()) {
        qry->close();
        return;
    }
    openPickerList(qry, PickerQueries::modalSearch(text));
}

void TfrmSelModal::FormKeyDown(QKeyEvent* e)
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

void TfrmSelModal::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    SpModal = qry->asString(QStringLiteral("spmodal"));
    accept();
}

void TfrmSelModal::done(int r)
{
    TfrmModalBase::done(r);
    qry->close();
}
