#include "DjListDialog.h"

#include "widgets/DbGrid.h"
#include "widgets/ShopApplication.h"

#include <QKeyEvent>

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

DjListDialog::DjListDialog(Connection& conn, LinesOpener openLines, QWidget* parent)
    : TfrmModalBase(parent), qryM(&conn), qryD(&conn), m_conn(&conn), m_openLines(openLines)
{
    qryM.afterScroll = [this](RecordSet&) { qryMAfterScroll(); };
}

void DjListDialog::watchKeys()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

bool DjListDialog::hasCurrent() const
{
    return qryM.isActive() && !qryM.isEmpty();
}

int DjListDialog::currentPid() const
{
    return static_cast<int>(qryM.asInteger(QStringLiteral("pid")));
}

void DjListDialog::chooseCurrent()
{
    if (!hasCurrent()) {
        return;
    }
    FPid = currentPid();
    accept();
}

void DjListDialog::qryMAfterScroll()
{
    if (qryM.isEmpty()) {
        qryD.close();
        return;
    }
    m_openLines(qryD, currentPid());
}

void DjListDialog::showEvent(QShowEvent* ev)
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

bool DjListDialog::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && formKey(static_cast<QKeyEvent*>(ev))) {
        return true;
    }
    return TfrmModalBase::eventFilter(obj, ev);
}

void DjListDialog::keyPressEvent(QKeyEvent* ev)
{
    if (!formKey(ev)) {
        TfrmModalBase::keyPressEvent(ev);
    }
}

void DjListDialog::done(int r)
{
    TfrmModalBase::done(r);
    qryM.close();
    qryD.close();
}
