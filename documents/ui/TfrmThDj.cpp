/*
 * Lists saved retail bills between two dates: the master grid on qryM above the lines grid on
 * qryD. On show, both dates become today and the query runs. A query reopens the bills and calls
 * qryMAfterScroll for the current bill. Reprint builds a receipt from the current bill and prints
 * it. The whole-bill return button chooses the current bill, but only when the operator holds the
 * sale screen's BACK right. formKey maps F1 to F5, Escape and Enter onto these actions.
 */
#include "TfrmThDj.h"

#include "TicketPrint.h"

#include "core/Clock.h"
#include "core/MainDM.h"
#include "documents/HeldBills.h"
#include "documents/SaleRights.h"
#include "widgets/DbGrid.h"
#include "widgets/ShopApplication.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Delegates to the connection constructor with the data module's connection.
TfrmThDj::TfrmThDj(QWidget* parent) : TfrmThDj(dmMain->conn, parent) {}

TfrmThDj::TfrmThDj(Connection& conn, QWidget* parent) : DjListDialog(conn, OpenSavedLines, parent)
{
    setObjectName(QStringLiteral("frmThDj"));
    setWindowTitle(QStringLiteral("查询单据单据"));
    resize(900, 580);

    gbQuery = new QGroupBox(QStringLiteral("查询条件"), this);
    gbQuery->setObjectName(QStringLiteral("gbQuery"));
    auto* lblDate = new QLabel(QStringLiteral("日期[F1]"), gbQuery);
    edtSDT = new QDateEdit(gbQuery);
    edtSDT->setObjectName(QStringLiteral("edtSDT"));
    edtEDT = new QDateEdit(gbQuery);
    edtEDT->setObjectName(QStringLiteral("edtEDT"));
    for (QDateEdit* e : {edtSDT, edtEDT}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    auto* lblTo = new QLabel(QStringLiteral("至"), gbQuery);
    btnQuery = new QPushButton(QStringLiteral("查询[F2]"), gbQuery);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnPrint = new QPushButton(QStringLiteral("重新打印[F3]"), gbQuery);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnTh = new QPushButton(QStringLiteral("整单退货[F4]"), gbQuery);
    btnTh->setObjectName(QStringLiteral("btnTh"));
    // A whole-bill return is a return: it asks for the sale screen's return right.
    btnTh->setEnabled(HasFuncRight(conn, OperNo, kSaleMenuId, QStringLiteral("BACK")));
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), gbQuery);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* qLay = new QHBoxLayout(gbQuery);
    qLay->addWidget(lblDate);
    qLay->addWidget(edtSDT);
    qLay->addWidget(lblTo);
    qLay->addWidget(edtEDT);
    // None of the buttons is auto-default, so Enter is not taken by a focused button and reaches
    // formKey, which moves focus.
    for (QPushButton* b : {btnQuery, btnPrint, btnTh, btnClose}) {
        b->setAutoDefault(false);
        qLay->addWidget(b);
    }
    qLay->addStretch();

    gbDj = new QGroupBox(QStringLiteral("单据信息[F5]"), this);
    gbDj->setObjectName(QStringLiteral("gbDj"));
    // The master grid on qryM gets the bill columns; the lines grid below gets the line columns.
    grid = NewDjGrid(QStringLiteral("grid"), qryM, gbDj);
    AddDjMasterColumns(*grid);
    auto* djLay = new QVBoxLayout(gbDj);
    djLay->addWidget(grid);

    gbGoods = new QGroupBox(QStringLiteral("商品列表"), this);
    gbGoods->setObjectName(QStringLiteral("gbGoods"));
    gridD = NewDjGrid(QStringLiteral("gridD"), qryD, gbGoods);
    AddDjLineColumns(*gridD, true);
    auto* goodsLay = new QVBoxLayout(gbGoods);
    goodsLay->addWidget(gridD);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(gbQuery);
    lay->addWidget(gbDj, 1);
    lay->addWidget(gbGoods, 1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmThDj::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmThDj::btnPrintClick);
    connect(btnTh, &QPushButton::clicked, this, &TfrmThDj::btnThClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    watchKeys();
}

QDateTime TfrmThDj::startTime() const
{
    return DayStart(edtSDT->date());
}

QDateTime TfrmThDj::endTime() const
{
    return DayEnd(edtEDT->date());
}

void TfrmThDj::FormShow()
{
    // The date comes from Clock, and both ends are set to it, so the first list holds only today's
    // bills.
    const QDate today = Clock::now().date();
    edtSDT->setDate(today);
    edtEDT->setDate(today);
    btnQueryClick();
}

void TfrmThDj::btnQueryClick()
{
    try {
        // Any error from opening the bills or loading the current bill's lines is shown by
        // HandleUncaughtError, and the dialog stays open.
        OpenSavedBills(qryM, startTime(), endTime());
        qryMAfterScroll();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

void TfrmThDj::btnPrintClick()
{
    // With no current bill, nothing is printed.
    if (!hasCurrent()) {
        return;
    }
    try {
        // The receipt is built from the connection plus the current master and lines rows, then
        // printed with this dialog as parent. Errors are shown and the dialog stays open.
        PrintTicket(SavedBillTicket(*m_conn, qryM, qryD), this);
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

void TfrmThDj::btnThClick()
{
    // Guard so F4 cannot run a return the disabled button refuses.
    if (!btnTh->isEnabled()) {
        return;
    }
    chooseCurrent();
}

bool TfrmThDj::formKey(QKeyEvent* ev)
{
    // Enter and Return move focus to the next control, as in the input forms; Escape rejects. F1
    // and F5 only move focus, to the start date and the bill grid.
    return runKey(ev, {{Qt::Key_F1, [this] { edtSDT->setFocus(); }},
                       {Qt::Key_F2, [this] { btnQueryClick(); }},
                       {Qt::Key_F3, [this] { btnPrintClick(); }},
                       {Qt::Key_F4, [this] { btnThClick(); }},
                       {Qt::Key_F5, [this] { grid->setFocus(); }},
                       {Qt::Key_Escape, [this] { reject(); }},
                       {Qt::Key_Return, [this] { focusNextChild(); }},
                       {Qt::Key_Enter, [this] { focusNextChild(); }}});
}
