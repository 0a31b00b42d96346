#include "TfrmSelColor.h"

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

TfrmSelColor::TfrmSelColor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelColor"));
    setWindowTitle(QStringLiteral("请选择颜色"));
    applyPickerLook(this);
    qry = new RecordSet(&dmMain->conn, this);

    QHBoxLayout* search = makeSearchRow(this, QStringLiteral("输入编码或名称"), edt);

    auto* listBox = new QGroupBox(QStringLiteral("颜色列表(F3)"), this);
    grid = makePickerGrid(listBox, qry);
    (new QVBoxLayout(listBox))->addWidget(grid);
    grid->addColumn(QStringLiteral("colorno"), QStringLiteral("颜色编码"), 120);
    grid->addColumn(QStringLiteral("colorname"), QStringLiteral("颜色名称"), 180);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(search);
    lay->addWidget(listBox, 1);
    lay->addLayout(makePickerButtons(this, btnOk, btnCancel));
    resize(420, 460);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelColor::btnOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelColor::btnOkClick);
    connect(edt, &QLineEdit::textChanged, this, &TfrmSelColor::LoadList);
    new KeyPreview(this, [this](QKeyEvent* e) { FormKeyDown(e); });
    edt->setFocus();
}

void TfrmSelColor::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        LoadList();
    }
    QDialog::showEvent(e);
}

void TfrmSelColor::LoadList()
{
    openPickerList(qry, PickerQueries::colorList(edt->text()));
}

void TfrmSelColor::FormKeyDown(QKeyEvent* e)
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

void TfrmSelColor::btnOkClick()
{
    if (!qry->isActive() || qry->recNo() < 0) {
        return;
    }
    ColorNo = qry->asString(QStringLiteral("colorno"));
    ColorName = qry->asString(QStringLiteral("colorname"));
    accept();
}

void TfrmSelColor::done(int r)
{
    QDialog::done(r);
    qry->close();
}
