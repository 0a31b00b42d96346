/*
 * Builds the dialog that lists held bills so one can be retrieved or deleted. A toolbar of three
 * buttons sits above a vertical splitter. The upper grid is bound to qryM, which holds the held
 * bills, and the lower grid to qryD. FormShow reopens qryM and then runs qryMAfterScroll for the
 * row that is now current; deleting calls it again so the list matches the database. Retrieving
 * stores the current bill's reference in FRef before chooseCurrent, and the keyboard is handled by
 * formKey rather than by the buttons.
 */
#include "TfrmUpDj.h"

#include "core/DjStore.h"
#include "core/MainDM.h"
#include "documents/HeldBills.h"
#include "widgets/DbGrid.h"
#include "widgets/Prompter.h"
#include "widgets/ShopApplication.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A caption above a grid, as the form's panels show it.
QLabel* gridCaption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
}  // namespace

// Delegates to the other constructor with the data module's connection.
TfrmUpDj::TfrmUpDj(QWidget* parent) : TfrmUpDj(dmMain->conn, parent) {}

TfrmUpDj::TfrmUpDj(Connection& conn, QWidget* parent) : DjListDialog(conn, OpenHeldLines, parent)
{
    setObjectName(QStringLiteral("frmUpDj"));
    setWindowTitle(QStringLiteral("提取单据"));
    resize(900, 540);

    btnGet = new QPushButton(QStringLiteral("提取单据[Enter]"), this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnDel = new QPushButton(QStringLiteral("删除单据[Del]"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnClose = new QPushButton(QStringLiteral("关闭[ESC]"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The buttons never take focus and are never the dialog's automatic default, so focus stays on
    // the grid and Enter reaches formKey instead of pressing whichever button was last focused.
    for (QPushButton* b : {btnGet, btnDel, btnClose}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnGet);
    toolbar->addWidget(btnDel);
    toolbar->addWidget(btnClose);
    toolbar->addStretch();

    auto* top = new QWidget(this);
    auto* topLay = new QVBoxLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    topLay->addWidget(gridCaption(QStringLiteral("单据信息"), top));
    // The upper grid is built on qryM, so moving through it moves the held-bill list that
    // btnGetClick and btnDelClick read.
    grid = NewDjGrid(QStringLiteral("grid"), qryM, top);
    AddDjMasterColumns(*grid);
    topLay->addWidget(grid, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLay = new QVBoxLayout(bottom);
    bottomLay->setContentsMargins(0, 0, 0, 0);
    bottomLay->addWidget(gridCaption(QStringLiteral("商品列表"), bottom));
    // The lower grid is built on qryD, the lines shown beneath the held bills.
    gridD = NewDjGrid(QStringLiteral("gridD"), qryD, bottom);
    AddDjLineColumns(*gridD, false);
    bottomLay->addWidget(gridD, 1);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    // Neither pane can be dragged down to zero height, so both grids stay visible.
    splitter->setChildrenCollapsible(false);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(toolbar);
    lay->addWidget(splitter, 1);

    connect(btnGet, &QPushButton::clicked, this, &TfrmUpDj::btnGetClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUpDj::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a held bill does the same as the retrieve button.
    connect(grid, &QTableView::doubleClicked, this, &TfrmUpDj::btnGetClick);

    watchKeys();
    // Focus starts on the held-bill grid, where the arrow keys and Enter are meant to act.
    grid->setFocus();
}

void TfrmUpDj::FormShow()
{
    OpenHeldBills(qryM);
    // Runs only after qryM has been reopened, so it acts on the first row of the fresh list.
    qryMAfterScroll();
}

void TfrmUpDj::btnGetClick()
{
    // FRef is set only when there is a current row; chooseCurrent runs either way, and with an
    // empty list FRef keeps whatever it held before.
    if (hasCurrent()) {
        FRef = HeldBillRefOf(qryM);
    }
    chooseCurrent();
}

void TfrmUpDj::btnDelClick()
{
    // With no current held bill, Del does nothing.
    if (!hasCurrent()) {
        return;
    }
    try {
        // Deletes the bill that is current in the list, then reloads it, so the deleted row
        // disappears and the line grid follows the new current row.
        DeleteListedHeldDj(*m_conn, HeldBillRefOf(qryM));
        FormShow();
    } catch (const Refused& r) {
        // Taken or deleted by another counter meanwhile: say so and show the list as it is now.
        prompter().message(MsgIcon::Information, QStringLiteral("提示"), r.text());
        FormShow();
    } catch (const std::exception& e) {
        // Any other failure goes to the general handler, and the list is not reloaded.
        HandleUncaughtError(e);
    }
}

// Returns true for the keys it handles so they go no further. Up and Down move qryM itself, and
// the key is consumed even when qryM is closed.
bool TfrmUpDj::formKey(QKeyEvent* ev)
{
    switch (ev->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnGetClick();
            return true;
        case Qt::Key_Delete:
            btnDelClick();
            return true;
        case Qt::Key_Up:
            if (qryM.isActive()) {
                qryM.prior();
            }
            return true;
        case Qt::Key_Down:
            if (qryM.isActive()) {
                qryM.next();
            }
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            return false;
    }
}
