#include "TfrmUpDj.h"

#include "core/DjStore.h"
#include "core/MainDM.h"
#include "documents/HeldBills.h"
#include "widgets/ShopApplication.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

QList<BillGridColumn> DjMasterColumns()
{
    const QString money = QStringLiteral("0.00");
    return {
        {QStringLiteral("djdate"), QStringLiteral("单据时间"), QString(), false, 170},
        {QStringLiteral("djno"), QStringLiteral("单据编号"), QString(), false},
        {QStringLiteral("hjje"), QStringLiteral("合计金额"), money, true},
        {QStringLiteral("skje"), QStringLiteral("实收金额"), money, true},
        {QStringLiteral("zlje"), QStringLiteral("找零"), money, true},
        {QStringLiteral("psn_dj"), QStringLiteral("操作员"), QString(), false},
        {QStringLiteral("membercode"), QStringLiteral("会员卡号"), QString(), false},
        {QStringLiteral("score"), QStringLiteral("本单积分"), QString(), false},
    };
}

QList<BillGridColumn> DjLineColumns(bool aliased)
{
    const QString money = QStringLiteral("0.00");
    const QString prefix = aliased ? QStringLiteral("_") : QString();
    return {
        {QStringLiteral("spno"), QStringLiteral("商品编码"), QString(), false},
        {prefix + QStringLiteral("spname"), QStringLiteral("商品名称"), QString(), false},
        {prefix + QStringLiteral("spmodal"), QStringLiteral("款号"), QString(), false},
        {QStringLiteral("colorname"), QStringLiteral("颜色"), QString(), false},
        {QStringLiteral("sizename"), QStringLiteral("尺码"), QString(), false},
        {prefix + QStringLiteral("spdw"), QStringLiteral("商品单位"), QString(), false},
        {QStringLiteral("sl"), QStringLiteral("数量"), QString(), false},
        {QStringLiteral("price1"), QStringLiteral("原价"), money, false},
        {QStringLiteral("zkd"), QStringLiteral("折扣"), money, false},
        {QStringLiteral("price"), QStringLiteral("单价"), money, false},
        {QStringLiteral("je"), QStringLiteral("金额"), money, false},
        {QStringLiteral("opertype"), QStringLiteral("类型"), QString(), false},
    };
}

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

TfrmUpDj::TfrmUpDj(QWidget* parent) : TfrmUpDj(dmMain->conn, parent) {}

TfrmUpDj::TfrmUpDj(Connection& conn, QWidget* parent)
    : TfrmModalBase(parent), qryM(&conn), qryD(&conn), m_conn(&conn)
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
    grid = new BillGrid(QStringLiteral("grid"), qryM, DjMasterColumns(), top);
    topLay->addWidget(grid, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLay = new QVBoxLayout(bottom);
    bottomLay->setContentsMargins(0, 0, 0, 0);
    bottomLay->addWidget(gridCaption(QStringLiteral("商品列表"), bottom));
    gridD = new BillGrid(QStringLiteral("gridD"), qryD, DjLineColumns(false), bottom);
    bottomLay->addWidget(gridD, 1);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    splitter->setChildrenCollapsible(false);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(toolbar);
    lay->addWidget(splitter, 1);

    qryM.afterScroll = [this](RecordSet&) { qryMAfterScroll(); };
    connect(btnGet, &QPushButton::clicked, this, &TfrmUpDj::btnGetClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUpDj::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid->view(), &QTableView::doubleClicked, this, &TfrmUpDj::btnGetClick);

    // The form sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
    grid->view()->setFocus();
}

void TfrmUpDj::showEvent(QShowEvent* ev)
{
    TfrmModalBase::showEvent(ev);
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const std::exception& e) {
            HandleUncaughtError(e);
        }
    }
}

void TfrmUpDj::FormShow()
{
    OpenHeldBills(qryM);
    qryMAfterScroll();
}

void TfrmUpDj::qryMAfterScroll()
{
    if (qryM.isEmpty()) {
        qryD.close();
        return;
    }
    OpenHeldLines(qryD, static_cast<int>(qryM.asInteger(QStringLiteral("pid"))));
}

void TfrmUpDj::btnGetClick()
{
    if (!qryM.isActive() || qryM.isEmpty()) {
        return;
    }
    FPid = static_cast<int>(qryM.asInteger(QStringLiteral("pid")));
    accept();
}

void TfrmUpDj::btnDelClick()
{
    if (!qryM.isActive() || qryM.isEmpty()) {
        return;
    }
    try {
        Transaction tx(*m_conn);
        DeleteHeldDj(tx, static_cast<int>(qryM.asInteger(QStringLiteral("pid"))));
        tx.commit();
        FormShow();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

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

bool TfrmUpDj::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && formKey(static_cast<QKeyEvent*>(ev))) {
        return true;
    }
    return TfrmModalBase::eventFilter(obj, ev);
}

void TfrmUpDj::keyPressEvent(QKeyEvent* ev)
{
    if (!formKey(ev)) {
        TfrmModalBase::keyPressEvent(ev);
    }
}

void TfrmUpDj::done(int r)
{
    TfrmModalBase::done(r);
    qryM.close();
    qryD.close();
}
