#include "TfrmSelSeller.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelSeller::TfrmSelSeller(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSelSeller"));
    setWindowTitle(QStringLiteral("选择厂商"));
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入编码、姓名或简码"), edt);

    auto* typeBox = new QGroupBox(QStringLiteral("厂商类别(F2)"), this);
    tv = new CodeTree(typeBox);
    tv->setObjectName(QStringLiteral("tv"));
    (new QVBoxLayout(typeBox))->addWidget(tv);

    auto* listBox = new QGroupBox(QStringLiteral("厂商列表(F3)"), this);
    grid = makePickerGrid(listBox, qry);
    (new QVBoxLayout(listBox))->addWidget(grid);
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
    middle->addWidget(listBox, 1);
    typeBox->setFixedWidth(210);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addLayout(middle, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(860, 520);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelSeller::btnOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelSeller::btnOkClick);
    connect(tv, &QTreeWidget::itemSelectionChanged, this, &TfrmSelSeller::tvChange);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelSeller::edtChange);
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });

    Connection& conn = dmMain->conn;
    tv->buildLevelTree(PickerQueries::categoryRows(conn, CategoryKind::Seller),
                       PickerQueries::categoryLevels(conn, CategoryKind::Seller), QStringLiteral("全部类别"));
    ExpandNodeFully(tv->rootNode());
    edt->setFocus();
}

void TfrmSelSeller::tvChange()
{
    QTreeWidgetItem* node = tv->selectedNode();
    if (node != nullptr) {
        openPickerList(qry, PickerQueries::sellerByType(CodeTree::nodeCode(node)));
    }
}

void TfrmSelSeller::edtChange(const QString& text)
{
    if (text.isEmpty()) {
        qry->close();
        return;
    }
    openPickerList(qry, PickerQueries::sellerSearch(text));
}

void TfrmSelSeller::FormKeyDown(QKeyEvent* e)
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
            tv->setFocus();
            break;
        case Qt::Key_F3:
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

void TfrmSelSeller::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    SellerNo = qry->asString(QStringLiteral("sellerno"));
    SellerName = qry->asString(QStringLiteral("sellername"));
    accept();
}

void TfrmSelSeller::done(int r)
{
    TfrmModalBase::done(r);
    qry->close();
}
