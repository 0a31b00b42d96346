#include "TfrmUpDj.h"

#include "core/DjStore.h"
#include "core/MainDM.h"
#include "documents/HeldBills.h"
#include "widgets/DbGrid.h"
#include "widgets/ShopApplication.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

void AddDjMasterColumns(DbGrid& grid)
{
    const QString money = QStringLiteral("0.00");
    grid.addColumn(QStringLiteral("djdate"), QStringLiteral("单据时间"), 170);
    grid.addColumn(QStringLiteral("djno"), QStringLiteral("单据编号"), 100);
    for (const auto& [field, title] :
         {std::pair{"hjje", "合计金额"}, {"skje", "实收金额"}, {"zlje", "找零"}}) {
        DbGridColumn& c = grid.addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 90);
        c.setDisplayFormat(money);
        c.setFooter(FooterKind::Sum, money);
    }
    grid.addColumn(QStringLiteral("psn_dj"), QStringLiteral("操作员"), 80);
    grid.addColumn(QStringLiteral("membercode"), QStringLiteral("会员卡号"), 100);
    grid.addColumn(QStringLiteral("score"), QStringLiteral("本单积分"), 80);
    grid.setFooterVisible(true);
}

void AddDjLineColumns(DbGrid& grid, bool aliased)
{
    const QString money = QStringLiteral("0.00");
    const QString prefix = aliased ? QStringLiteral("_") : QString();
    grid.addColumn(QStringLiteral("spno"), QStringLiteral("商品编码"), 100);
    grid.addColumn(prefix + QStringLiteral("spname"), QStringLiteral("商品名称"), 120);
    grid.addColumn(prefix + QStringLiteral("spmodal"), QStringLiteral("款号"), 80);
    grid.addColumn(QStringLiteral("colorname"), QStringLiteral("颜色"), 60);
    grid.addColumn(QStringLiteral("sizename"), QStringLiteral("尺码"), 60);
    grid.addColumn(prefix + QStringLiteral("spdw"), QStringLiteral("商品单位"), 70);
    grid.addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60);
    for (const auto& [field, title] :
         {std::pair{"price1", "原价"}, {"zkd", "折扣"}, {"price", "单价"}, {"je", "金额"}}) {
        grid.addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 70).setDisplayFormat(money);
    }
    grid.addColumn(QStringLiteral("opertype"), QStringLiteral("类型"), 60);
}

DbGrid* NewDjGrid(const QString& name, RecordSet& rs, QWidget* parent)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(&rs);
    return grid;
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
    grid = NewDjGrid(QStringLiteral("grid"), qryM, top);
    AddDjMasterColumns(*grid);
    topLay->addWidget(grid, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLay = new QVBoxLayout(bottom);
    bottomLay->setContentsMargins(0, 0, 0, 0);
    bottomLay->addWidget(gridCaption(QStringLiteral("商品列表"), bottom));
    gridD = NewDjGrid(QStringLiteral("gridD"), qryD, bottom);
    AddDjLineColumns(*gridD, false);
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
    connect(grid, &QTableView::doubleClicked, this, &TfrmUpDj::btnGetClick);

    // The form sees every key before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
    grid->setFocus();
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
