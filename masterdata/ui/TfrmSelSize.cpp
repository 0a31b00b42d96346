#include "TfrmSelSize.h"

#include "PickerKit.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmSelSize::TfrmSelSize(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelSize"));
    setWindowTitle(QStringLiteral("请选择尺码"));
    applyPickerLook(this);
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入编码或名称"), edt);

    auto* listBox = new QGroupBox(QStringLiteral("尺码列表(F3)"), this);
    grid = makePickerGrid(listBox, qry);
    (new QVBoxLayout(listBox))->addWidget(grid);
    grid->addColumn(QStringLiteral("sizeno"), QStringLiteral("尺码编码"), 120);
    grid->addColumn(QStringLiteral("sizename"), QStringLiteral("尺码名称"), 180);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(listBox, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(420, 460);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelSize::btnOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelSize::btnOkClick);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelSize::LoadList);
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });
    edt->setFocus();
}

void TfrmSelSize::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        LoadList();
    }
    QDialog::showEvent(e);
}

void TfrmSelSize::LoadList()
{
    openPickerList(qry, PickerQueries::sizeList(dmMain->conn, edt->text(), SizeGroup));
}

void TfrmSelSize::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOkClick();
            break;
        case Qt::Key_F1:
            edt->setFocus();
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

void TfrmSelSize::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    SizeNo = qry->asString(QStringLiteral("sizeno"));
    SizeName = qry->asString(QStringLiteral("sizename"));
    accept();
}

void TfrmSelSize::done(int r)
{
    QDialog::done(r);
    qry->close();
}
